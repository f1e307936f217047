#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/synth.h"
#include "engine/sources/air_source.h"
#include "engine/sources/wave_source.h"
#include "engine/modulation/glide.h"

// The control-rate set-up that feeds the voice render: which sources play in
// which slot with what gains, pans and positions, the slot pitch ratios, and per
// voice the slot increments, band-limit levels and Air coefficients.

namespace corvalune {
namespace {


constexpr int kOn = sourceOffset("osc1On");
constexpr int kWave = sourceOffset("osc1Wave");
constexpr int kPos = sourceOffset("osc1Pos");
constexpr int kLevel = sourceOffset("osc1Level");
constexpr int kPitch = sourceOffset("osc1Pitch");
constexpr int kPan = sourceOffset("osc1Pan");
constexpr int kSub = sourceOffset("osc1Sub");
constexpr int kType = sourceOffset("osc1Type");
constexpr int kFold = sourceOffset("osc1Fold");
constexpr int kSymmetry = sourceOffset("osc1Symmetry");
constexpr int kAirType = sourceOffset("osc1AirType");
constexpr int kAirColour = sourceOffset("osc1AirColour");
constexpr int kAirTrack = sourceOffset("osc1AirTrack");
constexpr int kAmpAttack = sourceOffset("osc1AmpAttack");
constexpr int kAmpAttackCurve = sourceOffset("osc1AmpAttackCurve");
constexpr int kAmpDecay = sourceOffset("osc1AmpDecay");
constexpr int kAmpDecayCurve = sourceOffset("osc1AmpDecayCurve");
constexpr int kAmpSustain = sourceOffset("osc1AmpSustain");
constexpr int kAmpRelease = sourceOffset("osc1AmpRelease");
constexpr int kAmpReleaseCurve = sourceOffset("osc1AmpReleaseCurve");
constexpr int kRouting = sourceOffset("osc1Routing");
static_assert(param("osc8Routing") == sourceParam(7, kRouting));

constexpr int kOscCount = param("oscCount");

constexpr int kTypeResonator = 1;
constexpr int kTypeFm = 2;
constexpr int kTypePd = 3;
constexpr int kTypeAir = 4;

constexpr float kMaxIncrement = 0.45f;

}  // namespace

void Synth::setupSources(float positionPart) {
    // The 20 ms smoothing of the position at the tick rate.
    const float k = 1 - std::exp(-16.0f / (0.02f * sampleRate));
    const int sourcesWanted = static_cast<int>(params[kOscCount]);
    const float dt = 1 / sampleRate;
    int count = 0;
    for (int s = 0; s < kSourceCount; ++s) {
        const float* p = &params[sourceParam(s, 0)];
        Glide::step(smoothedFrame[s], std::min(1.0f, p[kPos] + positionPart) * 7, k);
        setup.sourceSlot[s] = -1;
        if (s > sourcesWanted || !(p[kOn] >= 0.5f)) continue;

        const int i = count++;
        const int type = static_cast<int>(p[kType]);
        setup.slotWave[i] = static_cast<int>(p[kWave]);
        setup.slotLevel[i] = p[kLevel];
        setup.slotSubGain[i] = p[kSub] * p[kLevel];
        setup.slotSub[i] = p[kSub];
        setup.slotFoldDrive[i] = foldDrive(p[kFold]);
        setup.slotFoldMix[i] = foldMix(p[kFold]);
        setup.slotSymmetry[i] = p[kSymmetry];
        setup.slotIsResonator[i] = type == kTypeResonator;
        setup.slotIsFm[i] = type == kTypeFm;
        setup.slotIsPd[i] = type == kTypePd;
        setup.slotIsAir[i] = type == kTypeAir;
        setup.slotAirType[i] = static_cast<int>(p[kAirType]);
        if (type != 0) setup.slotSubGain[i] = setup.slotSub[i] = 0;

        // Published by the engine instance; acquire makes the finished object visible.
        setup.slotTable[i] = oscTables[s].load(std::memory_order_acquire);
        setup.slotSample[i] = oscSamples[s].load(std::memory_order_acquire);
        setup.slotStereo[i] = 0;
        if (type == 0 && setup.slotWave[i] == kWaveSample) {
            setup.slotSubGain[i] = setup.slotSub[i] = 0;
            setupSampleSettings(i, s);
        }

        const float pan = p[kPan];
        setup.slotPanL[i] = pan > 0 ? std::sqrt(1 - pan) : 1.0f;
        setup.slotPanR[i] = pan < 0 ? std::sqrt(1 + pan) : 1.0f;

        setup.slotFrame[i] = smoothedFrame[s];
        setup.slotSampleSettings[i].position = smoothedFrame[s] / 7;
        if (type == 0 && setup.slotWave[i] == kWaveSample && setup.slotSample[i])
            setupSampleLoop(setup.slotSampleSettings[i], *setup.slotSample[i], sampleLoopCache[s]);

        ampRates[s] = EnvelopeRates::compute(p[kAmpAttack], p[kAmpAttackCurve], p[kAmpDecay], p[kAmpDecayCurve],
                                             p[kAmpSustain], p[kAmpRelease], p[kAmpReleaseCurve], dt);
        sourceRouting[s] = static_cast<int>(p[kRouting]);
        // Only a source in play moves its filter LFOs and renews their rates.
        updateFilterUnit(filterUnits[2 * s], sourceParam(s, kSourceFilterAOffset));
        updateFilterUnit(filterUnits[2 * s + 1], sourceParam(s, kSourceFilterBOffset));
        sourceFilterOn[s] = filterUnits[2 * s].on || filterUnits[2 * s + 1].on;

        setup.slotSource[i] = s;
        setup.sourceSlot[s] = i;
    }
    setup.activeSlotCount = count;
}

void Synth::setupSlotRatios() {
    const int n = setup.activeSlotCount;
    for (int i = 0; i < n; ++i) {
        // Spread the slots symmetrically, the outermost pair at +- the full spread.
        float x = 0;
        if (n > 1) {
            const int k = n % 2 == 0 ? (i | 1) : ((i + 1) & ~1);
            x = static_cast<float>(k) / static_cast<float>(n - 1);
            if (n % 2 == i % 2) x = -x;
        }
        const float pitch = params[sourceParam(setup.slotSource[i], kPitch)];
        setup.slotRatio[i] = std::exp2(x * smoothedSpread / 1200) * std::exp2(pitch / 12);
    }
}

void Synth::setupVoicePitch(Voice& voice, float frequency) {
    // Two caps: a slot below the base ratio on a voice near the top still plays
    // lower than the capped base.
    const float base = std::min(kMaxIncrement, frequency / sampleRate);
    for (int i = 0; i < setup.activeSlotCount; ++i) {
        float inc = std::min(kMaxIncrement, setup.slotRatio[i] * base);
        if (has(voice.voiceModFlags[i], VoiceMod::kPitch))
            inc = std::min(kMaxIncrement, inc * std::exp2(voice.voicePitch[i] / 12));
        voice.increment[i] = inc;
        voice.bandLevel[i] = bandLevelFor(inc);
    }
}

void Synth::setupAir(Voice& voice, int slot) {
    const int s = setup.slotSource[slot];
    const float* p = &params[sourceParam(s, 0)];
    // The note without glide: the colour follows the key, not the slide.
    const float semitones = static_cast<float>(voice.note - 60) + smoothedTune + pitchBend;
    tuneAir(voice.air[s], AirControls{.colour = p[kAirColour], .track = p[kAirTrack]}, semitones, sampleRate);
}

}  // namespace corvalune
