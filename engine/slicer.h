#pragma once

#include <cstdint>

namespace corvalune {

// Rhythmic gain pattern of up to 16 steps on the whole signal.
struct Slicer {
    float sampleRate = 48000;
    float riseCoef = 0;
    float fallCoef = 0;
    float depth = 1;
    float gate = 0.6f;
    float gain = 1;
    double stepPos = 0;
    double stepsPerSample = 0;
    double stepsPerBeat = 4;
    double lookahead = 0;
    float pattern[16] = {};
    int32_t steps = 16;
    bool on = false;
    bool snap = false;

    void prepare(float rate);
    // The gain of this sample; advances the pattern by one sample.
    float next();
};

}  // namespace corvalune
