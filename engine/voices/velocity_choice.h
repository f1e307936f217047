#pragma once

#include <algorithm>

namespace corvalune {

// How far a source's velocity choice ("Off", "Low", "Medium", "High") lets the
// key velocity scale what it shapes: the FM modulators' output, the PD amount.
inline float velocitySensitivity(float choice) {
    constexpr float kSensitivity[4] = {0, 0.33f, 0.66f, 1};
    return kSensitivity[std::clamp(static_cast<int>(choice), 0, 3)];
}

}  // namespace corvalune
