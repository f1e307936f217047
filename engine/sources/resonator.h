#pragma once

#include <cstdint>

namespace corvalune {

inline constexpr int kResonatorPartials = 32;

// One source's Resonator controls as the control tick reads them; choices and
// toggles already decided (the exciter and model are clamped where they are used).
struct ResonatorControls {
    int exciter = 0;
    int inputSlot = -1;  // the slot heard, or below 0 for none
    bool gated = false;
    int model = 0;
    bool bbd = false;
    float exAttack = 0;
    float exDecay = 0;
    float exSustain = 0;
    float colour = 0;
    float structure = 0;
    float brightness = 0;
    float damping = 0;
    float strike = 0;
    float sampleRate = 0;
    bool invert = false;
};

// The Resonator set-up of one source, renewed at every control tick and shared
// by all voices. The partial set is recomputed only when one of its inputs
// moves; `changeCount` tells the voices to retune.
struct ResonatorSettings {
    int32_t exciter = 0;    // 0 Impulse, 1 Noise, 2 Mallet, 3 Pluck, 4 Blow, 5 Particle, 6 Bow
    int32_t model = 0;      // 0 Modal, 1 String
    int32_t inputSlot = -1; // -1 internal exciter, -2 an input that cannot be heard, else the slot heard
    uint8_t gated = 0;      // an external input follows the exciter envelope
    uint8_t sustained = 0;  // the excitation lasts while the key is held
    uint8_t bowed = 0;      // the internal Bow exciter
    float friction = 1;
    float exAttackStep = 0;
    float exDecayCoef = 0;
    float exSustain = 0;
    float exReleaseCoef = 0;
    float colour = 0;
    float exciterCoef = 0;  // one-pole low-pass of the exciter's noise and impulse
    float malletLength = 2; // samples
    float particleRate = 0; // particles per sample
    float partialRatio[kResonatorPartials] = {};
    float partialAmp[kResonatorPartials] = {};
    float partialDecay[kResonatorPartials] = {};  // 60 dB times in samples
    float baseDecay = 0;                          // 60 dB time in samples
    float brightness = 0;
    float structure = 0;
    float strikePos = 0;
    float drivenGain = 1;
    float stringScale = 1;  // the string exciter gain's share for the rate
    uint8_t bbd = 0;
    uint8_t invert = 0;
    float sampleRate = 0;
    int32_t changeCount = 0;
    // The inputs of the last partial set; a model of -1 forces the first one.
    float cachedStructure = 0;
    float cachedBrightness = 0;
    float cachedDamping = 0;
    float cachedStrike = 0;
    float cachedSampleRate = 0;
    uint8_t cachedDriven = 0;
    int32_t cachedModel = -1;
    // A string's length depends on whether it is bowed, so a change of that
    // must retune the voices as well.
    uint8_t cachedBowed = 0;
};

// Resonator state of one source in one voice, with its two string delay lines
// inside the engine's shared string storage.
struct ResonatorVoice {
    int32_t lineA = 0;  // float offsets of the two lines in the string storage
    int32_t lineB = 0;
    int32_t mask = 0;   // line length - 1; 0 while no storage is assigned

    uint32_t rng = 0x3C6EF35Fu;
    int32_t exStage = 0;  // 0 attack, 1 decay/sustain, 2 release
    float exLevel = 0;
    float exFiltered = 0;
    float particleSmooth = 0;
    int32_t sampleCount = 0;  // samples since the start, stops at 2^30
    float blowTarget = 0;
    float blowPressure = 0;
    float bowFeedback = 0;
    int32_t blowCountdown = 0;
    alignas(16) float bpS1[kResonatorPartials] = {};
    alignas(16) float bpS2[kResonatorPartials] = {};
    alignas(16) float bpA1[kResonatorPartials] = {};
    alignas(16) float bpA2[kResonatorPartials] = {};
    alignas(16) float bpA3[kResonatorPartials] = {};
    alignas(16) float inGain[kResonatorPartials] = {};
    int32_t partialCount = 0;
    // The two lines resolved from lineA/lineB before every use; null while the
    // engine has no storage for them.
    float* line1 = nullptr;
    float* line2 = nullptr;
    int32_t bowOffset = 1;
    int32_t writeIndex = 0;
    int32_t pickOffset = 1;
    float bbdCoef = 0;
    float bbdLp1 = 0;
    float bbdLp2 = 0;
    float bbdNoise = 0;
    uint32_t bbdRng = 0x2545F491u;
    uint8_t bbdOn = 0;
    float sign = 1;
    float dcCoef = 0;
    float dcGain = 1;
    float dcIn = 0;
    float dcOut = 0;
    uint8_t lineUsed = 0;
    int32_t delay = 1;
    float tuneCoef = 0;
    float tuneIn = 0;
    float tuneOut = 0;
    float lossCoef = 1;
    float dispersion = 0;
    float loopGain = 0;
    float lossState = 0;
    float energy = 0;
    float dispIn[4] = {};
    float dispOut[4] = {};
    float tunedIncrement = 0;
    int32_t tunedCount = 0;
    uint8_t silent = 0;
};

}  // namespace corvalune
