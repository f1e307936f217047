#pragma once

namespace corvalune {

// Ensemble: bucket-brigade style multi-voice widening.
struct Ensemble {
    float sampleRate = 48000;

    void prepare(float rate);
    // One stereo sample in, the wet signal out.
    void process(float l, float r, float& outL, float& outR);
};

}  // namespace corvalune
