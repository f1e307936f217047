#pragma once

#include <cstdint>

// The Resonator's string: a waveguide loop of two delay lines in the engine's
// shared string storage, with a fractional tuning all-pass, a loss low-pass,
// four dispersion all-passes and, optionally, a bucket-brigade line's filters,
// saturation and hiss. It is plucked or struck through its excitation, or
// bowed at a point along it.

namespace corvalune {

// The string's part of a Resonator source's settings.
struct StringLoopSettings {
    float baseDecay = 0;  // 60 dB time in samples
    float brightness = 0;
    float structure = 0;
    float strikePos = 0;
    float drivenGain = 1;
    uint8_t bbd = 0;
    uint8_t invert = 0;
    float sampleRate = 0;
};

// The string in one voice, with its two delay lines inside the engine's
// shared string storage.
struct StringLoopState {
    int32_t lineA = 0;  // float offsets of the two lines in the string storage
    int32_t lineB = 0;
    int32_t mask = 0;  // line length - 1; 0 while no storage is assigned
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
};

// The loop tuned to a note of `increment` cycles per sample: its filters, the
// whole and fractional delay that hold one period with them, the loop gain
// for the decay and the pick and bow points. A bowed string is split at the
// bow; an inverted reflection (not for a bow) plays the period from half a line.
void tuneStringLoop(StringLoopState& string, const StringLoopSettings& settings, bool bowed, float increment);

// The filters' and the bucket-brigade's state at rest (the lines aside).
void clearStringLoop(StringLoopState& string);

// The lines emptied, if anything was written to them.
void clearStringLines(StringLoopState& string);

// One sample of a struck or blown string: `excitation` times the settings'
// driven gain and `excitationGain` is added to what the loop brings back.
float tickStringLoop(StringLoopState& string, const StringLoopSettings& settings, float excitation,
                     float excitationGain);

// One sample of a bowed string, the bow drawn at `bowVelocity` with the
// friction's sharpness `friction`.
float bowStringLoop(StringLoopState& string, float bowVelocity, float friction);

// n samples of tickStringLoop, one excitation each, into `out`.
void tickStringBlock(StringLoopState& string, const StringLoopSettings& settings, const float* excitation,
                     float excitationGain, float* out, int n);

// n samples of bowStringLoop, one bow velocity each, into `out`.
void bowStringBlock(StringLoopState& string, const float* bowVelocity, float friction, float* out, int n);

// Bowed strings side by side: up to kStringLanes of them, each with both its
// lines, for up to kStringRun samples. String l is bowed at velocity[t][l]
// with its friction's sharpness friction[l], and its samples go to out[l].
// It needs AVX2 and gives bowStringBlock's results to the bit.
inline constexpr int kStringLanes = 8;
inline constexpr int kStringRun = 16;
__attribute__((target("avx2"))) void bowStringLanes(StringLoopState* const* strings, const float* friction,
                                                    const float (*velocity)[kStringLanes], float* const* out, int count,
                                                    int n);

// Struck or blown strings side by side, as bowStringLanes: string l driven
// by excitation[t][l] times drivenGain[l] and excitationGain[l], with
// tickStringBlock's results to the bit. Each string needs its first line.
__attribute__((target("avx2"))) void tickStringLanes(StringLoopState* const* strings, const float* drivenGain,
                                                     const float* excitationGain,
                                                     const float (*excitation)[kStringLanes], float* const* out,
                                                     int count, int n);

}  // namespace corvalune
