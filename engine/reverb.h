#pragma once

namespace corvalune {

// Hall, shimmer and spring reverbs with freeze.
struct Reverb {
    float sampleRate = 48000;
    float freeze = 0;  // smoothed Freeze switch, 0..1: the dry signal stays at full level while frozen

    void prepare(float rate);
    // One stereo sample in, the wet signal out.
    void process(float l, float r, float& outL, float& outR);
};

}  // namespace corvalune
