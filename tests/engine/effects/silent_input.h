#pragma once

#include <cstdint>

#include "engine/core/dsp_math.h"

namespace corvalune::probe {

// What a stretch of input to an effect holds when its skip over silent lines
// is put to the test: music (white noise at half scale), exact +0, -0 (a zero
// that must not count as silence), values far below hearing yet not zero, or
// noise far beyond full scale, whose tail takes long to die in a filter.
enum class SilentInput { kSilence, kNoise, kNegativeZero, kTiny, kHuge };

inline float silentInputSample(SilentInput kind, uint32_t& seed) {
    seed = nextRandom(seed);
    const float noise = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    switch (kind) {
    case SilentInput::kNoise:
        return 0.5f * noise;
    case SilentInput::kNegativeZero:
        return -0.0f;
    case SilentInput::kTiny:
        return 1e-30f * noise;
    case SilentInput::kHuge: return 1e30f * noise;
    case SilentInput::kSilence:
        break;
    }
    return 0.0f;
}

}  // namespace corvalune::probe
