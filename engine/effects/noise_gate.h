#pragma once

#include <algorithm>

namespace corvalune {

// How far a noise of the media or of a chip may sound: a peak follower of the
// music it rides on (`release` per sample, 600 ms in use) read as a gate that
// is fully open above 0.0035 and shut below 0.0005. Feed it the signal before
// the noise is added, or the noise holds its own gate open and never ends.
inline float noiseGate(float& follower, float peak, float release) {
    follower = peak > follower ? peak : follower * release;
    return std::clamp((follower - 0.0005f) / 0.003f, 0.0f, 1.0f);
}

}  // namespace corvalune
