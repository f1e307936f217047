#pragma once

#include <algorithm>
#include <cmath>

namespace corvalune {

// How far a noise of the media or of a chip may sound: a peak follower of the
// music it rides on (`release` per sample, see noiseFollowerRelease) read as a
// gate that is fully open above 0.0035 and shut below 0.0005. Feed it the
// signal before the noise is added, or the noise holds its own gate open and
// never ends.
inline float noiseGate(float& follower, float peak, float release) {
    follower = peak > follower ? peak : follower * release;
    return std::clamp((follower - 0.0005f) / 0.003f, 0.0f, 1.0f);
}

// The follower's fall per sample: 600 ms to 1/e, long enough that a gate does
// not flutter between the notes of a phrase.
inline float noiseFollowerRelease(float rate) { return std::exp(-1 / (0.6f * rate)); }

// One follower and its gate, for an effect with a single noise.
struct NoiseGate {
    float follower = 0;
    float release = 0;

    // The follower starts closed.
    void prepare(float rate) {
        release = noiseFollowerRelease(rate);
        follower = 0;
    }
    // This sample's opening, 0..1, for the peak of the signal the noise rides on.
    float open(float peak) { return noiseGate(follower, peak, release); }
};

}  // namespace corvalune
