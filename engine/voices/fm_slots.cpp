#include <algorithm>
#include <string_view>

#include "engine/core/synth.h"
#include "engine/voices/velocity_choice.h"
#include "engine/sources/fm_source.h"
#include "engine/sources/wavetable_bank.h"

// The engine's FM slots: each source's operator set-up from its parameters and
// the mod wheel at every control tick, the tuning of a voice's FM slots, and
// the operators of every sounding voice's FM slots rendered together, eight
// voices to a run of lanes (or one slot's for one voice).

namespace corvalune {
namespace {

constexpr int kFmAlgorithm = sourceOffset("osc1FmAlgorithm");
constexpr int kFmRatioMode = sourceOffset("osc1FmRatioMode");
constexpr int kFmVelocity = sourceOffset("osc1FmVelocity");
constexpr int kFmCarrierEnv = sourceOffset("osc1FmCarrierEnv");
// The eight continuous controls follow one another in the block, in the order
// setupFm takes them.
constexpr int kFmControls = sourceOffset("osc1FmCarrier");
static_assert(sourceOffset("osc1FmModulator") == kFmControls + 1 && sourceOffset("osc1FmIndex") == kFmControls + 2 &&
              sourceOffset("osc1FmHarmonics") == kFmControls + 3 && sourceOffset("osc1FmFeedback") == kFmControls + 4 &&
              sourceOffset("osc1FmDetune") == kFmControls + 5 && sourceOffset("osc1FmMix") == kFmControls + 6 &&
              sourceOffset("osc1FmModEnv") == kFmControls + 7);
static_assert(param("osc8FmModEnv") == sourceParam(7, kFmControls + 7));

constexpr int kModDest = param("modDest");
// The wheel destinations "FM carrier ratio" .. "FM mod env", in control order.
constexpr int kWheelFirstFm = 4;
constexpr int kControlCount = 8;

static_assert(kFmMaxBlock >= kControlInterval, "the operator pass renders a whole sub-block");

}  // namespace

void Synth::setupFm(FmSettings& settings, int algorithm, int ratioMode, bool ownCarrierEnv, const float controls[8],
                    float velocitySens, float rate) {
    setupFmSettings(settings,
                    FmControls{.algorithm = algorithm,
                               .ratioMode = ratioMode,
                               .ownCarrierEnv = ownCarrierEnv,
                               .carrierRatio = controls[0],
                               .modulatorRatio = controls[1],
                               .index = controls[2],
                               .harmonics = controls[3],
                               .feedback = controls[4],
                               .detune = controls[5],
                               .mix = controls[6],
                               .modEnv = controls[7],
                               .velocitySens = velocitySens},
                    rate);
}

void Synth::setupFmSource(int slot) {
    const int s = setup.slotSource[slot];
    const float* p = &params[sourceParam(s, 0)];
    const int wheelControl = static_cast<int>(params[kModDest]) - kWheelFirstFm;
    float controls[kControlCount];
    for (int c = 0; c < kControlCount; ++c) {
        const float x = p[kFmControls + c] + (c == wheelControl ? modWheelSmoothed : 0.0f);
        controls[c] = std::min(1.0f, x);
    }
    setupFm(fmSettings[s], static_cast<int>(p[kFmAlgorithm]), static_cast<int>(p[kFmRatioMode]),
            static_cast<int>(p[kFmCarrierEnv]) == 1, controls, velocitySensitivity(p[kFmVelocity]), sampleRate);
}

void Synth::tuneFmVoice(FmVoice& fm, const FmSettings& settings, float increment, float pitch, float velocity,
                        float rate) {
    tuneFmOperators(fm, settings, increment, pitch, velocity, rate);
}

void Synth::tuneFm(Voice& voice) {
    const float pitch = voice.pitch + smoothedTune + pitchBend;
    for (int i = 0; i < setup.activeSlotCount; ++i) {
        if (!setup.slotIsFm[i]) continue;
        const int s = setup.slotSource[i];
        tuneFmOperators(voice.fm[s], fmSettings[s], voice.increment[i], pitch, voice.velocity, sampleRate);
    }
}

void Synth::renderFmSlots(int n) {
    const int slots = std::clamp(setup.activeSlotCount, 0, kSlotCount);
    const float* sine = bank->sine.data();
    for (int i = 0; i < slots; ++i) {
        // The voice render plays a slot as FM wherever it is not a Resonator.
        if (!setup.slotIsFm[i] || setup.slotIsResonator[i]) continue;
        const int s = setup.slotSource[i];
        FmLane lanes[kFmLaneCount];
        int count = 0;
        for (int k = 0; k < kVoiceCount; ++k) {
            Voice& v = voices[k];
            if (v.state == VoiceState::kIdle) continue;
            lanes[count++] = FmLane{&v.fm[s], v.state == VoiceState::kReleased, fmRendered[k][i]};
            if (count == kFmLaneCount) {
                renderFmLanes(fmSettings[s], sine, lanes, count, n);
                count = 0;
            }
        }
        if (count > 0) renderFmLanes(fmSettings[s], sine, lanes, count, n);
    }
}

void Synth::renderFm(Voice& voice, int slot, float* out, int n) {
    const int s = setup.slotSource[slot];
    renderFmOperators(voice.fm[s], fmSettings[s], bank->sine.data(), voice.state == VoiceState::kReleased, out, n);
}

}  // namespace corvalune
