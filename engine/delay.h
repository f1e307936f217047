#pragma once

namespace corvalune {

// Stereo or ping-pong delay with filtered, saturating feedback.
struct Delay {
    float sampleRate = 48000;

    void prepare(float rate);
    // One stereo sample in, the wet signal out.
    void process(float l, float r, float& outL, float& outR);
};

}  // namespace corvalune
