#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/dsp_math.h"

// A benchmark's music: `samples` of white noise at `level`, the same every run.

namespace corvalune::bench {

inline std::vector<float> whiteNoise(int samples, float level) {
    std::vector<float> noise(static_cast<size_t>(samples));
    uint32_t seed = 1;
    for (float& x : noise) {
        seed = nextRandom(seed);
        x = level * signedUnit(seed);
    }
    return noise;
}

}  // namespace corvalune::bench
