#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/dsp_math.h"
#include "engine/filters/filter.h"
#include "engine/filters/vox_set_ups.h"

// The filters at a control tick: a unit updated and a voice's filter settled,
// inline where the engine runs them for its eighteen units and every voice's
// filters, so that the controls and settings it hands over never leave
// registers.

namespace corvalune {
namespace filter_math {

inline float clampf(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

inline constexpr float kSqrt2 = 1.4142f;

// Position 0..1 of a frequency on the cutoff control (20-20000 Hz, skew 4).
inline float cutoffPosition(float hz) {
    const float x = (clampf(hz, 20, 20000) - 20) / 19980;
    return std::pow(x, 0.25f);
}

}  // namespace filter_math

// The state-variable coefficients of a low-pass, from which the other
// state-variable types go on to their own mixes and gains. Inline so that the
// low-pass, the type a voice settles most, needs no call but the tangent's.
inline void setLowPassCoefficients(FilterVoice& filter, float cutoff, float resonance, float maxCutoff,
                                   float sampleRate) {
    const float r = filter_math::clampf(resonance, 0, 1);
    filter.k = (1 - r) * filter_math::kSqrt2 + 0.04f;
    // Written so that a cutoff that is not a number settles at the bottom too.
    const float fc = !(cutoff >= 20) ? 20.0f : std::min(cutoff, maxCutoff);
    filter.g = std::tan(kPi * fc / sampleRate);
    filter.m0 = 0;
    filter.m1 = 0;
    filter.m2 = 1;
}

// The control-rate update of a unit: its LFOs step and its offsets and
// envelope rates follow. An off unit keeps its LFOs still and its rates.
inline void updateUnit(FilterUnit& unit, const FilterUnitControls& c) {
    unit.on = c.on;
    unit.type = c.type;
    unit.cutoffOffset = unit.resonanceOffset = unit.keyOffset = unit.envelopeOffset = 0;
    unit.resonanceModulated = false;
    if (!unit.on) return;

    FilterLfo* lfo[2] = {&unit.lfo1, &unit.lfo2};
    for (int n = 0; n < 2; ++n) {
        const FilterLfoControls& q = c.lfo[n];
        const float depth = q.depth;
        if (!(depth > 0)) continue;
        const float v = depth * lfo[n]->step(q.rate, q.shape, q.single, q.unipolar, c.tickSamples, c.sampleRate);
        switch (q.destination) {
            case 1:
                unit.resonanceOffset += v;
                unit.resonanceModulated = true;
                break;
            case 2: unit.keyOffset += v; break;
            case 3: unit.envelopeOffset += v; break;
            default: unit.cutoffOffset += 4 * v; break;
        }
    }

    const float dt = c.tickSamples / c.sampleRate;
    const float from[8] = {c.attack, c.attackCurve, c.decay, c.decayCurve, c.sustain, c.release, c.releaseCurve, dt};
    bool same = unit.ratesValid;
    for (int i = 0; i < 8; ++i) same = same && sameBits(unit.ratesFrom[i], from[i]);
    if (same) return;
    unit.rates = EnvelopeRates::compute(c.attack, c.attackCurve, c.decay, c.decayCurve, c.sustain, c.release,
                                        c.releaseCurve, dt);
    for (int i = 0; i < 8; ++i) unit.ratesFrom[i] = from[i];
    unit.ratesValid = true;
}

// The resonance a unit's filter hears: the set one, or with the unit's LFOs'
// offset where they move it.
inline float heardResonance(const FilterUnit& unit, float resonance) {
    return unit.resonanceModulated ? filter_math::clampf(resonance + unit.resonanceOffset, 0, 1) : resonance;
}

// A Vox filter's settling once its key tracking, exponent and resonance are
// known. The voices of a unit share its memo: the cutoff's scale, its
// position and the formants are worked out afresh only where their inputs
// differ from the last filter's that set them. Formants to be worked out
// wait in `later`, where given, for settleVoxSetUps; until then the unit's
// memo holds none.
[[gnu::always_inline]] inline void settleVoxFilter(FilterVoice& filter, const FilterUnit& unit, float c0, float key,
                                                   float exponent, float res, float extraPosition, float maxCutoff,
                                                   float sampleRate, VoxSetUps* later) {
    using filter_types::kVox;
    VoxMemo& memo = unit.voxMemo;
    const float offset = unit.cutoffOffset;
    filter.bypass = false;
    // A Vox never stands open; one that was a low-pass standing open comes
    // back at rest on what it hears.
    const bool wasOpen = filter.stoodOpen;
    filter.stoodOpen = false;
    if (wasOpen) filter.channel[0].fromRest = filter.channel[1].fromRest = 1;
    filter.type = kVox;
    // The key tracking is within 0..1 already, where the wet amount's clamp
    // leaves it as it is.
    filter.wet = key;
    // The voices of a held chord mostly hear just what the last one heard:
    // then its formants stand as they are.
    if (memo.formantValid && sameBits(memo.exponent, exponent) && sameBits(memo.setCutoff, c0) &&
        sameBits(memo.cutoffOffset, offset) && sameBits(memo.extraPosition, extraPosition) &&
        sameBits(memo.resonance, res) && sameBits(memo.sampleRate, sampleRate)) {
        for (int j = 0; j < 3; ++j) filter.formant[j] = memo.formant[j];
        return;
    }
    memo.setCutoff = c0;
    memo.cutoffOffset = offset;
    memo.extraPosition = extraPosition;
    VoxOwnMemo& own = filter.voxOwn;
    if (!(memo.cutoffValid && sameBits(memo.exponent, exponent))) {
        memo.exponent = exponent;
        memo.cutoffScale = own.scaleValid && sameBits(own.exponent, exponent) ? own.cutoffScale : std::exp2(exponent);
        memo.cutoffValid = true;
    }
    own.exponent = exponent;
    own.cutoffScale = memo.cutoffScale;
    own.scaleValid = true;
    const float cutoff = c0 * memo.cutoffScale;
    if (!(memo.positionValid && sameBits(memo.cutoff, cutoff))) {
        memo.cutoff = cutoff;
        memo.cutoffPosition = own.positionValid && sameBits(own.cutoff, cutoff) ? own.cutoffPosition
                                                                               : filter_math::cutoffPosition(cutoff);
        memo.positionValid = true;
    }
    own.cutoff = cutoff;
    own.cutoffPosition = memo.cutoffPosition;
    own.positionValid = true;
    const float position = memo.cutoffPosition + offset / 8 + extraPosition;
    if (memo.formantValid && sameBits(memo.position, position) && sameBits(memo.resonance, res) &&
        sameBits(memo.sampleRate, sampleRate)) {
        for (int j = 0; j < 3; ++j) filter.formant[j] = memo.formant[j];
        return;
    }
    if (later != nullptr) {
        memo.formantValid = false;
        later->add(filter, unit, res, position, sampleRate);
        return;
    }
    filter.setCoefficients(kVox, cutoff, res, position, maxCutoff, sampleRate, key);
    memo.position = position;
    memo.resonance = res;
    memo.sampleRate = sampleRate;
    for (int j = 0; j < 3; ++j) memo.formant[j] = filter.formant[j];
    memo.formantValid = true;
}

// One voice's filter at a control tick: its envelope steps, and its bypass
// and coefficients follow the unit and the voice's settings (a Vox's
// formants, where they are to be worked out, waiting in `later` if given).
// Always inline: the engine's one loop over a voice's other filters pays no
// call for it.
[[gnu::always_inline]] inline void settleVoiceFilterInline(FilterVoice& filter, const FilterUnit& unit,
                                                          const FilterSettings& settings,
                                                          VoxSetUps* later = nullptr) {
    using filter_math::clampf;
    using filter_math::cutoffPosition;
    using namespace filter_types;
    if (!unit.on) {
        filter.bypass = true;
        return;
    }
    const float maxCutoff = settings.maxCutoff;
    const float sampleRate = settings.sampleRate;
    const float extraOctaves = settings.extraOctaves;
    filter.envelope.advance(unit.rates);

    const int32_t type = unit.type;
    const float key = clampf(settings.keyTrack + unit.keyOffset, 0, 1);
    const float env = clampf(settings.envelopeAmount + unit.envelopeOffset, -1, 1) * 8;
    const float c0 = settings.cutoff;
    if (type == kVox) {
        // A Vox hears neither the keys nor the unit's offset in its cutoff:
        // zeros in their places.
        const float exponent = env * filter.envelope.level + 0.0f + 0.0f + extraOctaves;
        settleVoxFilter(filter, unit, c0, key, exponent, heardResonance(unit, settings.resonance),
                        settings.extraPosition, maxCutoff, sampleRate, later);
        return;
    }
    const float keyOctaves = settings.noteSemitones * key / 12;
    const float exponent = env * filter.envelope.level + keyOctaves + unit.cutoffOffset + extraOctaves;
    AllPassMemo& turn = unit.allPassMemo;
    // The phase of an All-pass never hears the cutoff the envelope and keys move.
    const bool allPass = type == kAllPass;
    const float cutoff = allPass ? 0.0f : c0 * std::exp2(exponent);
    const float res = heardResonance(unit, settings.resonance);

    float position = 0;
    switch (type) {
        case kLp24:
        case kLp12:
            // An open low-pass costs nothing and adds no colour.
            filter.bypass = cutoff >= 0.995f * maxCutoff;
            break;
        case kAllPass:
            // The phase follows the set cutoff and its modulation only.
            filter.bypass = false;
            if (!(turn.positionValid && sameBits(turn.cutoff, c0))) {
                turn.cutoff = c0;
                turn.cutoffPosition = cutoffPosition(c0);
                turn.positionValid = true;
            }
            position = turn.cutoffPosition + (unit.cutoffOffset + extraOctaves) / 4;
            break;
        default: filter.bypass = false; break;
    }
    // A low-pass that stood open comes back at rest on what it hears.
    const bool wasOpen = filter.stoodOpen;
    filter.stoodOpen = filter.bypass;
    if (wasOpen && !filter.bypass) filter.channel[0].fromRest = filter.channel[1].fromRest = 1;
    // A bypassed low-pass is not heard, and the next tick that opens it sets
    // its coefficients afresh.
    if (filter.bypass) return;
    if (allPass && turn.turnValid && sameBits(turn.position, position)) {
        filter.type = type;
        filter.cosTheta = turn.cosTheta;
        filter.sinTheta = turn.sinTheta;
        return;
    }
    if (type == kLp24 || type == kLp12) {
        filter.type = type;
        setLowPassCoefficients(filter, cutoff, res, maxCutoff, sampleRate);
        return;
    }
    filter.setCoefficients(type, cutoff, res, position, maxCutoff, sampleRate, key);
    if (allPass) {
        turn.position = position;
        turn.cosTheta = filter.cosTheta;
        turn.sinTheta = filter.sinTheta;
        turn.turnValid = true;
    }
}

// The same, where the compiler weighs whether to inline it.
inline void settleVoiceFilter(FilterVoice& filter, const FilterUnit& unit, const FilterSettings& settings) {
    settleVoiceFilterInline(filter, unit, settings);
}

// True when a voice's filter of this unit settles as a low-pass: the type a
// voice settles most, whose settling has no memo and no branch but its bypass.
inline bool settlesAsLowPass(const FilterUnit& unit) {
    using namespace filter_types;
    return unit.on && (unit.type == kLp24 || unit.type == kLp12);
}

// The fewest low-pass filters of a tick, every voice's together, that the
// lanes settle faster than one by one (BM_LowPassSettleForm times both):
// below it the lanes' fixed cost, the tangents and powers of a whole
// register of lanes among it, outweighs what they save on each filter.
inline constexpr int kLowPassLanesFrom = 6;

}  // namespace corvalune
