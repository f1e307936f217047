#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "engine/core/dsp_math.h"
#include "engine/sources/resonator_exciter.h"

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
    int32_t mask = 0;   // line length - 1; 0 while no storage is assigned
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

namespace string_detail {

// The string's loop filters on one line read: fractional all-pass, loss,
// bucket-brigade colouring and the four dispersion all-passes.
inline float loopFilters(StringLoopState& r, float f) {
    float y = r.tuneCoef * f + r.tuneIn - r.tuneCoef * r.tuneOut;
    r.tuneIn = f;
    r.tuneOut = y;
    r.lossState += (y - r.lossState) * r.lossCoef;
    y = r.lossState;
    if (r.bbdOn) {
        r.bbdLp1 += (y - r.bbdLp1) * r.bbdCoef;
        r.bbdLp2 += (r.bbdLp1 - r.bbdLp2) * r.bbdCoef;
        const float out = (r.bbdLp2 - r.dcIn) * r.dcGain + r.dcCoef * r.dcOut;
        r.dcIn = r.bbdLp2;
        r.dcOut = out;
        y = out;
    }
    const float d = r.dispersion;
    for (int k = 0; k < 4; ++k) {
        const float x = y;
        y = d * x + r.dispIn[k] - d * r.dispOut[k];
        r.dispIn[k] = x;
        r.dispOut[k] = y;
    }
    return y;
}

// The bucket-brigade's soft clip on the string's output. The chip's curve as
// bbdSaturate has it, but with the denominator's square taken as (9 g) g:
// rounded differently, so it stays written out to keep the string's sound.
inline float outputClip(float out) {
    const float g = 1.5f * out;
    const float h = g > 3 ? 1.0f : g < -3 ? -1.0f : g * (g * g + 27) / (9 * g * g + 27);
    return h / 1.5f;
}

// The bucket-brigade's hiss, added to what is heard: the string's silence is
// judged on its own signal, or a dead string would never stop.
inline float bbdHiss(StringLoopState& r) {
    r.bbdRng = nextRandom(r.bbdRng);
    r.bbdNoise += (exciter_detail::signedUnit(r.bbdRng) - r.bbdNoise) * r.bbdCoef;
    return kChipHissLevel * r.bbdNoise;
}

// What a bucket-brigade line stores: its loop gain may exceed 1 at some
// frequency (the cap that makes up for its filters at the note), and a real
// chip then saturates inside the loop. Up to kLineKnee, far above what any
// note stores, the line is linear; above it the chip's curve bends it softly
// (slope 1 at the knee) to at most kLineKnee + kLineSpan.
inline constexpr float kLineKnee = 32;
inline constexpr float kLineSpan = 16;
inline float bbdStore(float v) {
    const float a = std::fabs(v);
    if (!(a > kLineKnee)) return v;
    return std::copysign(kLineKnee + kLineSpan * bbdClip((a - kLineKnee) / kLineSpan), v);
}

}  // namespace string_detail

// One sample of a struck or blown string: `excitation` times the settings'
// driven gain and `excitationGain` is added to what the loop brings back.
inline float tickStringLoop(StringLoopState& r, const StringLoopSettings& rs, float excitation, float excitationGain) {
    using namespace string_detail;
    if (!r.line1) return 0;
    r.lineUsed = 1;
    const int mask = r.mask;
    const int w = r.writeIndex & mask;
    const float y = loopFilters(r, r.line1[(w - r.delay) & mask]);
    const float stored = y * r.loopGain * r.sign + excitation * rs.drivenGain * excitationGain;
    r.line1[w] = r.bbdOn ? bbdStore(stored) : stored;
    float out = (r.line1[w] - r.line1[(w - r.pickOffset) & mask]) * 0.5f;
    if (r.bbdOn) out = outputClip(out);
    r.writeIndex = (w + 1) & mask;
    r.energy = std::max(std::fabs(out), 0.9999f * r.energy);
    return r.bbdOn ? out + bbdHiss(r) : out;
}

// One sample of a bowed string, the bow drawn at `bowVelocity` with the
// friction's sharpness `friction`.
inline float bowStringLoop(StringLoopState& r, float bowVelocity, float friction) {
    using namespace string_detail;
    if (!r.line1 || !r.line2) return 0;
    r.lineUsed = 1;
    const int mask = r.mask;
    const int w = r.writeIndex & mask;
    const float f = r.line1[(w - r.delay) & mask];
    const float y = loopFilters(r, f);
    // The bow meets the wave arriving from the bridge side (y) and the one
    // arriving from the nut side (t); what it adds goes out both ways.
    const float t = r.line2[(w - r.bowOffset) & mask];
    const float force = bowFriction(bowVelocity + y * r.loopGain + t, friction);
    r.line2[w] = -y * r.loopGain + force;
    r.line1[w] = force - t;
    if (r.bbdOn) {
        r.line1[w] = bbdStore(r.line1[w]);
        r.line2[w] = bbdStore(r.line2[w]);
    }
    r.writeIndex = (w + 1) & mask;
    float out = 1.8f * f;
    if (r.bbdOn) out = outputClip(out);
    r.energy = std::max(std::fabs(out), 0.9999f * r.energy);
    return r.bbdOn ? out + bbdHiss(r) : out;
}

}  // namespace corvalune
