#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "engine/filters/filter_settling.h"

// The filters' control-rate set-up from the engine's parameters: each unit's
// block of controls read once per tick, and each voice's filter settled with
// the values the voice holds for it.

namespace corvalune {
namespace {

// Offsets inside a filter's block of 27 parameters.
enum FilterParam {
    kOn = 0,
    kType = 1,
    kCutoff = 2,
    kRes = 3,
    kKey = 4,
    kEnv = 5,
    kAttack = 6,
    kAttackCurve = 7,
    kDecay = 8,
    kDecayCurve = 9,
    kSustain = 10,
    kRelease = 11,
    kReleaseCurve = 12,
    kLfoA = 13,
    kLfoB = 20,
};
// Offsets inside one LFO's group of seven.
enum LfoParam { kLfoShape = 0, kLfoRate = 1, kLfoDepth = 2, kLfoReset = 3, kLfoSingle = 4, kLfoPolarity = 5, kLfoDest = 6 };

static_assert(param("filter1LfoAShape") == kSumFilterAIndex + kLfoA);
static_assert(param("filter1LfoBDest") == kSumFilterAIndex + kLfoB + kLfoDest);
static_assert(param("filter2ReleaseCurve") == kSumFilterBIndex + kReleaseCurve);
static_assert(param("osc1Filter1On") == sourceParam(0, kSourceFilterAOffset));
static_assert(param("osc8Filter2LfoBDest") == sourceParam(7, kSourceFilterBOffset) + kLfoB + kLfoDest);

}  // namespace

void Synth::updateFilterUnit(FilterUnit& unit, int base) {
    const float* p = params + base;
    // An off filter reads no more: it keeps its LFOs still and its rates as
    // they were.
    if (!isOn(p[kOn])) {
        FilterUnitControls off;
        off.type = static_cast<int32_t>(p[kType]);
        updateUnit(unit, off);
        return;
    }
    const auto lfo = [](const float* q) {
        return FilterLfoControls{static_cast<int32_t>(q[kLfoShape]), q[kLfoRate], q[kLfoDepth], isOn(q[kLfoSingle]),
                                 isOn(q[kLfoPolarity]), static_cast<int32_t>(q[kLfoDest])};
    };
    updateUnit(unit, {.on = true,
                      .type = static_cast<int32_t>(p[kType]),
                      .lfo = {lfo(p + kLfoA), lfo(p + kLfoB)},
                      .attack = p[kAttack],
                      .attackCurve = p[kAttackCurve],
                      .decay = p[kDecay],
                      .decayCurve = p[kDecayCurve],
                      .sustain = p[kSustain],
                      .release = p[kRelease],
                      .releaseCurve = p[kReleaseCurve],
                      .tickSamples = kControlInterval,
                      .sampleRate = sampleRate});
}

namespace {

// A voice's note from middle C with the tune and bend, as its filters track it.
float noteSemitones(const Voice& voice, float tune, float bend) {
    return static_cast<float>(voice.note) - 60 + tune + bend;
}

// What a voice's filter settles with: the unit's live parameters at p, each
// replaced by the voice's own value where its flag is set.
inline FilterSettings filterSettings(const float* p, const float* voiceMod, uint8_t flags, float note,
                                     float extraOctaves, float extraPosition, float maxCutoff, float sampleRate) {
    return {
        .cutoff = has(flags, FilterMod::kCutoff) ? voiceMod[0] : p[kCutoff],
        .resonance = has(flags, FilterMod::kResonance) ? voiceMod[1] : p[kRes],
        .keyTrack = has(flags, FilterMod::kKeyTrack) ? voiceMod[2] : p[kKey],
        .envelopeAmount = has(flags, FilterMod::kEnvelope) ? voiceMod[3] : p[kEnv],
        .noteSemitones = note,
        .extraOctaves = extraOctaves,
        .extraPosition = extraPosition,
        .maxCutoff = maxCutoff,
        .sampleRate = sampleRate,
    };
}

// Each filter of a voice in the order it settles in: per slot the source's
// two filters, then the slot's Air set-up where it has one; last the sum
// filters. visit takes the filter, its unit, its parameter block, and the
// voice's values and flags for it.
template <class Visit, class Air>
inline void eachVoiceFilter(Voice& v, FilterUnit* units, const SlotSetup& setup, Visit&& visit, Air&& air) {
    for (int i = 0; i < setup.activeSlotCount; ++i) {
        const int s = setup.slotSource[i];
        for (int ab = 0; ab < 2; ++ab)
            visit(v.filters[2 * s + ab], units[2 * s + ab],
                  sourceParam(s, ab == 0 ? kSourceFilterAOffset : kSourceFilterBOffset), v.sourceFilterMod[s][ab],
                  v.sourceFilterFlags[s][ab]);
        if (setup.slotIsAir[i]) air(i);
    }
    visit(v.filters[kSumFilterA], units[kSumFilterA], kSumFilterAIndex, v.sumFilterMod[0], v.sumFilterFlags[0]);
    visit(v.filters[kSumFilterB], units[kSumFilterB], kSumFilterBIndex, v.sumFilterMod[1], v.sumFilterFlags[1]);
}

}  // namespace

void Synth::settleFilter(const Voice& voice, FilterVoice& filter, const FilterUnit& unit, int base,
                         const float* voiceMod, uint8_t flags, float extraOctaves, float extraPosition) const {
    settleVoiceFilter(filter, unit,
                      filterSettings(params + base, voiceMod, flags, noteSemitones(voice, smoothedTune, pitchBend),
                                     extraOctaves, extraPosition, maxCutoff, sampleRate));
}

// Each filter settled as settleFilter settles it, here where the voice's note
// and the engine's limits are read once for all eighteen, and the Vox
// formants the voice's filters miss are worked out together at the end.
void Synth::settleEachFilterPlain(Voice& v, float extraOctaves, float extraPosition) {
    const float note = noteSemitones(v, smoothedTune, pitchBend);
    const float top = maxCutoff;
    const float rate = sampleRate;
    VoxSetUps later;
    const auto settle = [&](FilterVoice& filter, const FilterUnit& unit, int base, const float* voiceMod,
                            uint8_t flags) {
        settleVoiceFilterInline(
            filter, unit, filterSettings(params + base, voiceMod, flags, note, extraOctaves, extraPosition, top, rate),
            &later);
    };
    eachVoiceFilter(v, filterUnits, setup, settle, [&](int slot) { setupAir(v, slot); });
    if (later.count > 0) settleVoxSetUps(later);
}

// The same, with the low-pass filters gathered into the tick's lanes, to be
// settled side by side with every voice's once the last voice has updated
// (settleGatheredLowPass): each touches nothing but its own voice's filter,
// so the order they settle in changes nothing. With fewer low-pass filters
// in the tick than kLowPassLanesFrom the gathering would only cost, and the
// plain pass serves.
void Synth::settleEachFilter(Voice& v, float extraOctaves, float extraPosition) {
    if (!lowPassTogether) {
        settleEachFilterPlain(v, extraOctaves, extraPosition);
        return;
    }
    const float note = noteSemitones(v, smoothedTune, pitchBend);
    const float top = maxCutoff;
    const float rate = sampleRate;
    struct Entry {
        FilterVoice* filter;
        const FilterUnit* unit;
        int base;
        const float* voiceMod;
        uint8_t flags;
    };
    // The low-pass filters join the lanes as they come; the others wait for
    // one loop that settles them, where their settling is inlined once.
    Entry others[kFilterUnitCount];
    int otherCount = 0;
    LowPassLanes& lanes = lowPassLanes;
    const auto gather = [&](FilterVoice& filter, const FilterUnit& unit, int base, const float* voiceMod,
                            uint8_t flags) {
        if (!settlesAsLowPass(unit)) {
            others[otherCount++] = {&filter, &unit, base, voiceMod, flags};
            return;
        }
        const FilterSettings settings =
            filterSettings(params + base, voiceMod, flags, note, extraOctaves, extraPosition, top, rate);
        lanes.add(filter, unit, settings.cutoff, settings.resonance, settings.keyTrack, settings.envelopeAmount,
                  note);
    };
    eachVoiceFilter(v, filterUnits, setup, gather, [&](int slot) { setupAir(v, slot); });
    VoxSetUps later;
    for (int i = 0; i < otherCount; ++i) {
        const Entry& e = others[i];
        settleVoiceFilterInline(
            *e.filter, *e.unit,
            filterSettings(params + e.base, e.voiceMod, e.flags, note, extraOctaves, extraPosition, top, rate),
            &later);
    }
    if (later.count > 0) settleVoxSetUps(later);
}

static_assert(kVoiceCount * kFilterUnitCount <= LowPassLanes::kCapacity, "every voice's filters fit the lanes");

}  // namespace corvalune
