#pragma once

#include <xmmintrin.h>

// A gain or pan that ramps per sample across a sub-block, written out.

namespace corvalune {

// The values of a per-sample ramp from start, the step added after each
// sample, exactly as the running sum gives them, into out of kLength values
// (n of them used). Written out apart from the loops that use them, those
// loops run on whole registers; a ramp that stands still skips its chain of
// additions (start + 0 is start, but for a -0 start, which becomes +0) and
// fills the whole of out, a few register stores where filling n values took
// a loop.
template <int kLength>
inline void rampValues(float start, float step, int n, float* out) {
    if (step == 0) {
        const float rest = start + step;
        for (int t = 0; t < kLength; ++t) out[t] = rest;
        out[0] = start;
        return;
    }
    for (int t = 0; t < n; ++t) {
        out[t] = start;
        start += step;
    }
}

constexpr int kRampWidth = 4;

// in x the ramp, sample by sample, into out (which may be in). A ramp that
// stands still over a whole sub-block of kLength is a constant after its
// first sample, and the product runs on whole registers without it.
template <int kLength>
inline void applyRamp(const float* in, float start, float step, int n, float* out) {
    if (step == 0 && n == kLength && kLength % kRampWidth == 0) {
        const float first = in[0] * start;
        const __m128 rest = _mm_set1_ps(start + step);
        for (int t = 0; t < kLength; t += kRampWidth) _mm_storeu_ps(out + t, _mm_mul_ps(_mm_loadu_ps(in + t), rest));
        out[0] = first;
        return;
    }
    float values[kLength];
    rampValues<kLength>(start, step, n, values);
    for (int t = 0; t < n; ++t) out[t] = in[t] * values[t];
}

}  // namespace corvalune
