#pragma once

#include <cmath>
#include <cstdint>

namespace corvalune {

// The fraction of x in [0, 1), safe for any float. x - floor(x) alone is not:
// for a tiny negative x it rounds to exactly 1.0, and a reader would then index
// one past the end of a 2048-point cycle and its guard sample.
inline float wrapUnit(float x) {
    // From 2^23 on every float is a whole number; this also turns NaN into 0.
    if (!(std::fabs(x) < 8388608.0f)) return 0.0f;
    float whole = static_cast<float>(static_cast<int32_t>(x));
    if (whole > x) whole -= 1.0f;
    const float u = x - whole;
    return u < 1.0f ? u : 0.0f;
}

// A 2049-point sine cycle (guard sample included) read at `cycles` with linear
// interpolation; any position is wrapped into the cycle first.
inline float sineLookup(const float* sine, float cycles) {
    const float x = wrapUnit(cycles) * 2048.0f;
    const int32_t k = static_cast<int32_t>(x);
    const float u = x - static_cast<float>(k);
    return sine[k] + u * (sine[k + 1] - sine[k]);
}

}  // namespace corvalune
