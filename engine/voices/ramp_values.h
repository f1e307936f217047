#pragma once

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

}  // namespace corvalune
