#pragma once

namespace corvalune {

// Chorus: a modulated bucket-brigade delay per channel.
struct Chorus {
    float sampleRate = 48000;

    void prepare(float rate);
    // One stereo sample in, the wet signal out.
    void process(float l, float r, float& outL, float& outR);
};

}  // namespace corvalune
