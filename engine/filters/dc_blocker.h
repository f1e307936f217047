// A one-pole DC blocker for the sources whose formula leaves a constant part.
#pragma once

#include <cmath>

#include "engine/core/dsp_math.h"

namespace corvalune {

// A folded wave with its symmetry offset, a carrier fed back into itself and
// a bowed string's steady bend all leave a constant part at the source's
// output: an offset that every later stage carries, that thumps when the
// note starts and ends and takes headroom. A high-pass this far below the
// lowest note (27.5 Hz) takes it out and leaves the note alone.
inline constexpr float kDcBlockerHz = 5;

struct DcBlocker {
    float in = 0;   // the last input
    float out = 0;  // the last output
};

// The pole exp(-2 pi f / rate) for the rate.
inline float dcBlockerPole(float sampleRate) { return std::exp(-kTwoPi * kDcBlockerHz / sampleRate); }

// x[0..n) in place: y = x - x1 + pole * y1.
inline void blockDc(DcBlocker& d, float pole, float* x, int n) {
    float in = d.in, out = d.out;
    for (int t = 0; t < n; ++t) {
        out = x[t] - in + pole * out;
        in = x[t];
        x[t] = out;
    }
    d.in = in;
    d.out = out;
}

}  // namespace corvalune
