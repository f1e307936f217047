#pragma once

#include <cstdint>
#include <limits>

#include "engine/sources/fm_algorithms.h"

namespace corvalune {

// The longest sub-block the operator pass renders at once.
inline constexpr int kFmMaxBlock = 16;

// "osc1FmRatioMode" choices.
inline constexpr int kFmRatioHarmonic = 0;
inline constexpr int kFmRatioFree = 1;
inline constexpr int kFmRatioFixed = 2;

// What one FM source is set up from at a control tick. The eight continuous
// controls come with the mod wheel's share added and held at most 1.
struct FmControls {
    int32_t algorithm = 0;  // index into fmAlgorithms
    int32_t ratioMode = kFmRatioHarmonic;
    bool ownCarrierEnv = false;
    float carrierRatio = 0;
    float modulatorRatio = 0;
    float index = 0;
    float harmonics = 0;
    float feedback = 0;
    float detune = 0;
    float mix = 0;
    float modEnv = 0;
    // How far the velocity scales the modulators' output, 0..1.
    float velocitySens = 0;
};

// The FM set-up of one source, rebuilt at every control tick and shared by all
// voices.
struct FmSettings {
    int32_t algorithm = 0;  // index into fmAlgorithms
    uint8_t fixed = 0;      // operator factors are frequencies in Hz
    uint8_t ownCarrierEnv = 0;
    // Frequency multiple of the voice, or in Fixed mode a frequency in Hz.
    float factor[kFmOperatorCount] = {};
    // Output scale before key and velocity scaling: a modulator's index, a
    // carrier's normalised mix level.
    float level[kFmOperatorCount] = {};
    // Octaves above middle C scale the gain by 2^-keyScale each.
    float keyScale[kFmOperatorCount] = {};
    float velocitySens[kFmOperatorCount] = {};
    float feedback = 0;
    float modAttackStep = 0;
    float modDecayCoef = 0;
    float modSustain = 0;
    float carAttackStep = 0;
    float carDecayCoef = 0;
    float releaseCoef = 0;
    // The controls and rate of the last set-up: a tick whose controls did
    // not move keeps it as it is.
    bool setUp = false;
    FmControls from;
    float fromRate = 0;
};

// Where an operator's envelope is. The lanes keep it as int32_t: the vector path
// moves a lane on from attack to decay by subtracting its all-ones "peaked" mask.
enum class FmStage : int32_t { kAttack = 0, kDecay = 1, kRelease = 2 };

constexpr int32_t lane(FmStage s) { return static_cast<int32_t>(s); }

// The six operators of one FM source in one voice.
struct FmVoice {
    float phase[kFmOperatorCount] = {};  // cycles, 0..1
    float env[kFmOperatorCount] = {};    // operator envelope level
    float step[kFmOperatorCount] = {};   // phase increment, at most 0.45
    float gain[kFmOperatorCount] = {};   // output scale in this voice
    int32_t stage[kFmOperatorCount] = {};  // FmStage values
    // The feedback operator's last two raw sine values; averaging two samples
    // keeps high feedback from flipping into a period-two oscillation.
    float feedbackPrev1 = 0;
    float feedbackPrev2 = 0;
    // The key scaling 2^-(keyScale x octaves) last worked out per operator,
    // and for which inputs: a held pitch needs no new power (NaN: none yet).
    float keyGain[kFmOperatorCount] = {};
    float keyGainScale[kFmOperatorCount] = {};
    float keyGainOctaves = std::numeric_limits<float>::quiet_NaN();
};

// One operator's sub-block without feedback: the phases x[0..n) (modulation
// added) become sin(2 pi x) from the sine table x gain x level[t]. Vector
// builds chosen at run time give exactly the plain build's results.
void fmOperatorBlock(const float* sine, float* x, const float* level, float gain, int n);
// Its two forms, callable by name so that they can be compared: one sample at
// a time, and eight samples in AVX2 lanes (only where the processor has AVX2).
void fmOperatorBlockPlain(const float* sine, float* x, const float* level, float gain, int n);
__attribute__((target("avx2"))) void fmOperatorBlockLanes(const float* sine, float* x, const float* level, float gain,
                                                          int n);

// The most voices of one FM source rendered side by side.
inline constexpr int kFmLaneCount = 8;

// One voice's part in a run of voices of one FM source: its operators, whether
// it is released, and where its n output samples go.
struct FmLane {
    FmVoice* fm = nullptr;
    bool released = false;
    float* out = nullptr;
};

// renderFmOperators for up to kFmLaneCount voices of one source (the voices
// share its settings). Where the processor has AVX2 and three voices or more
// play, they run side by side, one voice per lane; every lane does the one-voice
// form's operations in its order, so the output is the same bit for bit.
void renderFmLanes(const FmSettings& settings, const float* sine, const FmLane* lanes, int count, int n);
// Its two forms, callable by name so that they can be compared: one voice after
// another, and the voices in AVX2 lanes (only where the processor has AVX2).
void renderFmVoices(const FmSettings& settings, const float* sine, const FmLane* lanes, int count, int n);
__attribute__((target("avx2"))) void renderFmVoiceLanes(const FmSettings& settings, const float* sine,
                                                        const FmLane* lanes, int count, int n);

// One source's operator set-up from its controls.
void setupFmSettings(FmSettings& settings, const FmControls& controls, float sampleRate);

// One voice's operator steps and gains: increment is the slot's phase step,
// pitch the voice's pitch in semitones with tune and bend, velocity 0..1.
void tuneFmOperators(FmVoice& fm, const FmSettings& settings, float increment, float pitch, float velocity,
                     float sampleRate);
// The same one operator at a time, callable by name so that the two can be
// compared (the one above runs four operators side by side in SSE lanes).
void tuneFmOperatorsPlain(FmVoice& fm, const FmSettings& settings, float increment, float pitch, float velocity,
                          float sampleRate);

// One voice's operators for n <= kFmMaxBlock samples, the carriers summed into
// out; `voiceReleased` lets the enveloped operators go (sine: the 2049-point table).
void renderFmOperators(FmVoice& fm, const FmSettings& settings, const float* sine, bool voiceReleased, float* out,
                       int n);

// A voice start: every operator envelope attacks again from its level. A voice
// that was silent also forgets its levels and its feedback history (its phases
// are set by the caller, which knows the note).
inline void restartFm(FmVoice& fm, bool fresh) {
    for (int j = 0; j < kFmOperatorCount; ++j) {
        fm.stage[j] = lane(FmStage::kAttack);
        if (fresh) fm.env[j] = 0;
    }
    if (fresh) fm.feedbackPrev1 = fm.feedbackPrev2 = 0;
}

// A carrier fed back into itself leans towards a saw, whose mean is not 0; a
// fed-back modulator only bends the phase of what it modulates.
inline bool fmFeedbackHeard(const FmSettings& s) {
    const FmAlgorithm& a = fmAlgorithms[s.algorithm >= 0 && s.algorithm < kFmAlgorithmCount ? s.algorithm : 0];
    return s.feedback > 0 && a.feedback >= 0 && ((a.carriers >> a.feedback) & 1) != 0;
}

}  // namespace corvalune
