#pragma once

#include <cmath>

#include "engine/core/delay_line.h"
#include "engine/core/sine_lookup.h"

namespace corvalune {

// Two taps sweep through a 50 ms window half a cycle apart, each faded out by a
// raised cosine where its delay jumps back, so the read position moves at
// `ratio` samples per sample without clicks.
struct PitchShifter {
    DelayLine line;
    float window = 2400;  // samples
    float phase = 0;      // 0..1
    float step = 0;       // (1 - ratio) / window
    const float* sine = nullptr;  // 2049-point sine cycle for the crossfade

    // Sizes and clears the line; the ratio (step) is kept.
    void prepare(float sampleRate, const float* sineTable) {
        window = 0.05f * sampleRate;
        line.prepare(static_cast<int>(0.05f * sampleRate) + 12);
        phase = 0;
        sine = sineTable;
    }

    void setRatio(float ratio) { step = (1 - ratio) / window; }

    float process(float x) {
        line.push(x);
        phase += step;
        phase -= std::floor(phase);
        float other = phase + 0.5f;
        other -= std::floor(other);
        // cos(2 pi phase) is the sine a quarter cycle on.
        const float w = 0.5f - 0.5f * sineLookup(sine, phase + 0.25f);
        const float y1 = line.tap(phase * window + 2);
        const float y2 = line.tap(other * window + 2);
        return w * y1 + (1 - w) * y2;
    }
};

}  // namespace corvalune
