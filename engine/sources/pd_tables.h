#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/sine_lookup.h"

namespace corvalune {

// What one phase-distortion shape needs at one amount m, resonance r and
// knee o, worked out once so that each of the four sub-samples of an output
// sample costs only a multiply or two before its sine read.
struct PdShapeContext {
    float m = 0;                 // amount
    float r = 1;                 // resonance
    float o = 0.5f;              // knee: where the warped phase reaches one half
    float b = 0.5f;              // Saw and Square: end of the steep segment
    float halfOverB = 1;         // 0.5 / b
    float halfOverRestB = 1;     // 0.5 / (1 - b)
    float pulseWidth = 1;        // 1 - 0.8 m
    float pulseScale = 1;        // its inverse
    float sawPulseWidth = 1;     // 1 - 0.5 m
    float sawPulseScale = 1;     // its inverse
    float doubleScale = 1;       // m + 1
    float ratio = 1;             // R = (r - 1) m + 1, the resonant cosine's speed
    float resoWeight = 0;        // W = min(1, 3 m)
    float halfOverO = 1;         // 0.5 / o
    float halfOverRestO = 1;     // 0.5 / (1 - o)
};

// The context of one shape, or with shape -1 of every shape; a context made
// for one shape holds only what that shape reads.
inline PdShapeContext pdShapeContext(float m, float r, float o, int shape = -1);

// Modified Bessel function of the first kind, order zero, by its first 40
// series terms; the decimators' Kaiser windows need nothing more.
double besselI0(double x);

// The shared, read-only phase-distortion tables: the two half-band decimators
// (four times the sample rate down to once), the sine cycle and the mean and
// mean-square statistics that bring every shape to zero mean and the RMS of
// a unit sine without a pass over a whole cycle per sample.
struct PdTables {
    float halfBand1[11];                // 4x to 2x
    float halfBand2[31];                // 2x to 1x
    float sine[2049];                   // one cycle of sin, then a guard entry
    float shapeStats[5][65][4];         // shapes 0-4 at amounts i/64
    float resoStats[3][65][31][4];      // shapes 5-7 at amounts i/64 and resonances 1 + k/2

    // The one instance, built on first use (the engine constructor makes that
    // happen on the main thread before audio starts).
    static const PdTables* get();

    PdTables();

    // One shape at the skew-warped phase x in 0..1.
    static inline float shape(const float* sine, int shape, const PdShapeContext& context, float x);

    // The offset and gain that give `shape` zero mean and the RMS of a sine of
    // peak 1 at the context's amount, resonance and knee.
    inline void normalisation(int shape, const PdShapeContext& context, float& dc, float& gain) const;
};

// The per-sample parts live here so that the render can inline them.

inline PdShapeContext pdShapeContext(float m, float r, float o, int shape) {
    PdShapeContext c;
    c.m = m;
    c.r = r;
    c.o = o;
    c.halfOverO = 0.5f / o;
    c.halfOverRestO = 0.5f / (1 - o);
    const bool all = shape < 0;
    if (all || shape == 0 || shape == 1 || shape == 4) {
        // The steep segment never shrinks to nothing, so its slope stays finite.
        c.b = std::max(1e-4f, (1 - m) / 2);
        c.halfOverB = 0.5f / c.b;
        c.halfOverRestB = 0.5f / (1 - c.b);
    }
    if (all || shape == 2) {
        c.pulseWidth = 1 - 0.8f * m;
        c.pulseScale = 1 / c.pulseWidth;
    }
    if (all || shape == 3) c.doubleScale = m + 1;
    if (all || shape == 4) {
        c.sawPulseWidth = 1 - 0.5f * m;
        c.sawPulseScale = 1 / c.sawPulseWidth;
    }
    if (all || shape >= 5) {
        c.ratio = (r - 1) * m + 1;
        c.resoWeight = std::min(1.0f, 3 * m);
    }
    return c;
}

namespace pd_detail {

// cos(2 pi phi) from the sine cycle, a quarter cycle on.
inline float cosine(const float* sine, float phi) { return sineLookup(sine, phi + 0.25f); }

// The Saw warp: the first half of the cosine in the short segment 0..b, the
// second half in the rest.
inline float sawPhase(const PdShapeContext& c, float x) {
    return x < c.b ? x * c.halfOverB : (x - c.b) * c.halfOverRestB + 0.5f;
}

}  // namespace pd_detail

inline float PdTables::shape(const float* sine, int shape, const PdShapeContext& c, float x) {
    using pd_detail::cosine;
    using pd_detail::sawPhase;
    switch (shape) {
    case 0:  // Saw
        return cosine(sine, sawPhase(c, x));
    case 1: {  // Square: both halves rise steeply, then hold at -1 and +1
        if (x < c.b) return cosine(sine, x * c.halfOverB);
        if (x >= 0.5f && x < c.b + 0.5f) return cosine(sine, (x - 0.5f) * c.halfOverB + 0.5f);
        return x < 0.5f ? -1.0f : 1.0f;
    }
    case 2:  // Pulse: one whole cosine in the first part of the cycle, then rest at 1
        return x < c.pulseWidth ? cosine(sine, x * c.pulseScale) : 1.0f;
    case 3:  // Double sine
        return cosine(sine, std::min(x, 1 - x) * c.doubleScale);
    case 4:  // Saw pulse: a Saw squeezed into the first part, then rest at 1
        return x >= c.sawPulseWidth ? 1.0f : cosine(sine, sawPhase(c, x * c.sawPulseScale));
    default: {  // Reso 1-3: a cosine at R times the speed under a window
        const float w = shape == 5 ? 1 - x : shape == 6 ? 1 - std::fabs(2 * x - 1) : x < 0.5f ? 1.0f : 2 * (1 - x);
        const float plain = cosine(sine, x);
        const float resonant = cosine(sine, x * c.ratio);
        return plain + c.resoWeight * ((1 - w * (1 - resonant)) - plain);
    }
    }
}

inline void PdTables::normalisation(int shape, const PdShapeContext& c, float& dc, float& gain) const {
    const float a = c.m * 64;
    const int row = std::clamp(static_cast<int>(a), 0, 63);
    const float t = a - static_cast<float>(row);
    float s[4];
    if (shape < 5) {
        const float* s0 = shapeStats[std::max(shape, 0)][row];
        const float* s1 = shapeStats[std::max(shape, 0)][row + 1];
        for (int j = 0; j < 4; ++j) s[j] = s0[j] + t * (s1[j] - s0[j]);
    } else {
        const int reso = std::min(shape, 7) - 5;
        const float y = (c.r - 1) * 2;
        const int col = std::clamp(static_cast<int>(y), 0, 29);
        const float ty = y - static_cast<float>(col);
        const float* s00 = resoStats[reso][row][col];
        const float* s01 = resoStats[reso][row][col + 1];
        const float* s10 = resoStats[reso][row + 1][col];
        const float* s11 = resoStats[reso][row + 1][col + 1];
        for (int j = 0; j < 4; ++j) {
            const float low = s00[j] + ty * (s01[j] - s00[j]);
            const float high = s10[j] + ty * (s11[j] - s10[j]);
            s[j] = low + t * (high - low);
        }
    }
    dc = c.o * s[0] + (1 - c.o) * s[1];
    const float variance = c.o * s[2] + (1 - c.o) * s[3] - dc * dc;
    // Nearly constant waveforms are lifted at most 7.07 times.
    gain = 0.70710677f / std::sqrt(std::max(variance, 0.01f));
}

}  // namespace corvalune
