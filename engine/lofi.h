#pragma once

namespace corvalune {

// Lo-fi stages (wow, flutter, crush, tape, vinyl), each run at the place the
// player chose: Pre, Post or Out of the effects chain.
struct Lofi {
    float sampleRate = 48000;

    void prepare(float rate);
    // Per-sample update shared by the stages, once before the Pre place.
    void tick();
    // The stages whose bits are set in `mask` (bit 0 wow, 1 flutter, 2 crush,
    // 3 tape, 4 vinyl), in place on one stereo sample.
    void processStages(int mask, float& l, float& r);
};

}  // namespace corvalune
