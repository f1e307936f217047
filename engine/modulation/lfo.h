#pragma once

#include <cstdint>

namespace corvalune {

// One LFO: the four global ones and the two of every filter share this record.
struct FilterLfo {
    float phase = 0;  // exactly 1 while a finished single-shot cycle holds
    float output = 0;
    float previous = 0;
    float next = 0;
    uint32_t randomState = 0;
    bool finished = false;

    // Advances by `samples` and returns the value: -1..1, or 0..1 when unipolar.
    // Shapes: 0 sine, 1 triangle, 2 saw up, 3 saw down, 4 square, 5 random,
    // 6 smooth random; any other number plays the sine.
    float step(float rate, int32_t shape, bool single, bool unipolar, int32_t samples, float sampleRate);

    // Back to the start of the cycle with a fresh random value, as at a voice
    // start when the reset or single-shot toggle is on.
    void restart();
};

}  // namespace corvalune
