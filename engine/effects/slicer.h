#pragma once

#include <cstdint>

namespace corvalune {

// Steps per beat of the slicer's rate choices ("1/4" ... "1/32").
inline constexpr double kSlicerStepsPerBeat[6] = {1, 2, 3, 4, 6, 8};

// One tick's controls of the slicer.
struct SlicerControls {
    bool on = false;
    int length = 15;  // choice index: 0 for 1 step .. 15 for 16
    int rate = 3;     // choice index into kSlicerStepsPerBeat
    float depth = 1;
    float gate = 0.6f;
    float pattern[16] = {};  // the steps' levels
    double tempo = 120;      // beats per minute
};

// Rhythmic gain pattern of up to 16 steps on the whole signal.
struct Slicer {
    float sampleRate = 48000;
    float riseCoef = 0;
    float fallCoef = 0;
    float depth = 1;
    float gate = 0.6f;
    float gain = 1;
    double stepPos = 0;  // always 0 <= stepPos < steps
    double stepsPerSample = 0;
    double stepsPerBeat = 4;
    double lookahead = 0;
    float pattern[16] = {};
    int32_t steps = 16;
    bool on = false;
    bool snap = false;

    void prepare(float rate);
    // Control rate; a shortened pattern keeps its position inside the new length.
    void update(const SlicerControls& c);
    // The gain of this sample; advances the pattern by one sample.
    float next();
    // Places the pattern at a position in steps, wrapped into the pattern.
    void place(double position);
};

}  // namespace corvalune
