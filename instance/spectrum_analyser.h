#pragma once

#include "engine/core/dsp_math.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvalune {

// The spectrum display's analysis state, kept on the main thread only: the last
// 2048 mono samples, the transform's work arrays, its window and the falling
// band levels. Made on the first spectrum report and kept until the instance
// goes away.
struct SpectrumAnalyser {
    static constexpr int kSize = 2048;
    static constexpr int kBands = 160;

    std::vector<float> ring = std::vector<float>(kSize, 0.0f);
    std::vector<float> re = std::vector<float>(kSize, 0.0f);
    std::vector<float> im = std::vector<float>(kSize, 0.0f);
    std::vector<float> window = hann();
    std::vector<float> bands = std::vector<float>(kBands, -120.0f);
    int32_t writePos = 0;

    static std::vector<float> hann() {
        std::vector<float> w(kSize);
        for (int i = 0; i < kSize; ++i)
            w[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPiD * i / kSize));
        return w;
    }

    // Brings `bands` up to date from the newest 2048 samples of `ring`: a band
    // rises at once and sinks by at most `fall` dB per call. A rate that is not
    // a positive number places no band, and the levels stay as they are.
    void analyse(float sampleRate, float fall);
    // Unscaled forward transform of re/im in place.
    void fft();
};

}  // namespace corvalune
