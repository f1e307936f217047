#pragma once

#include <cstdint>

namespace corvalune {

// Stereo phaser: 4 or 8 first-order all-pass stages per channel whose break
// frequency sweeps around 800 Hz, the right channel's sweep offset in phase.
struct Phaser {
    float sampleRate = 48000;
    float phase = 0;
    int32_t stages = 4;
    float coefL = 0, coefR = 0;
    float stateL[8] = {};
    float stateR[8] = {};
    float lastL = 0, lastR = 0;

    void prepare(float rate);
    // Control rate: stage count, LFO and the two coefficients.
    void update(int stages, int n, float rate, float depth, float width);

    // One sample of one channel; g is the feedback, w the wet level. The
    // feedback reaches only the all-pass chain, and the tiny constant keeps the
    // loop out of denormals.
    static float tick(float x, float a, float g, float w, int n, float* state, float& last) {
        float u = x + g * last + 1e-20f;
        for (int j = 0; j < n; ++j) {
            const float y = a * u + state[j];
            state[j] = u - a * y;
            u = y;
        }
        last = u;
        return x * (1 - w / 2) + u * (w / 2);
    }
};

}  // namespace corvalune
