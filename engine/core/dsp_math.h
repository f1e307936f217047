// The small arithmetic many units share: π, the noise generator's step, the toggle test and the
// bucket-brigade chips' curve and hiss.
#pragma once

#include <bit>
#include <cstdint>
#include <numbers>

namespace corvalune {

// Every float spelling of π the units used (3.1415927f, 3.14159265f, ...) rounds to this one float,
// and every spelling of 2π to twice it; the double is for tables built once, off the audio thread.
inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2 * kPi;
inline constexpr double kPiD = std::numbers::pi;

// The linear congruential step behind every noise and random source: cheap, allocation-free and
// the same sequence on every platform, which keeps renders and tests repeatable.
constexpr uint32_t nextRandom(uint32_t x) { return x * 1664525u + 1013904223u; }

// A step of that generator as a value in [-1, 1): its bits read as a signed integer.
inline float signedUnit(uint32_t x) { return static_cast<float>(static_cast<int32_t>(x)) * (1.0f / 2147483648.0f); }

// Whether two floats are the very same value: a memo keyed on its inputs must
// tell -0 from 0 and find a NaN equal to itself, where == does neither.
inline bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// A toggle parameter is stored as a float; anything above the middle counts as on.
constexpr bool isOn(float value) { return value > 0.5f; }

// Bucket-brigade soft saturation: C(v) bends smoothly into +-1 at |v| = 3.
inline float bbdClip(float v) {
    if (v > 3) return 1;
    if (v < -3) return -1;
    const float v2 = v * v;
    return v * (v2 + 27) / (9 * v2 + 27);
}

// S(x) = C(1.5 x) / 1.5, so |S| <= 2/3: the delay lines' own colouring.
inline float bbdSaturate(float x) { return bbdClip(1.5f * x) / 1.5f; }

// The hiss every bucket-brigade chip adds at full chip amount: the delay's, the ensemble's and
// chorus's, and the Resonator's string line.
inline constexpr float kChipHissLevel = 0.0004f;

}  // namespace corvalune
