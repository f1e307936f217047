#pragma once

#include <bit>
#include <cstdint>

namespace corvalune {

// How many samples in a row the delay lines of an effect have been fed exact
// positive zeros. Once the run covers a line's whole buffer every frame of it
// is +0, and so is every interpolated read at a finite delay: the effect can
// skip its taps and give the +0 they would, bit for bit. An idle chain spends
// most of its time there.
struct SilentRun {
    int32_t samples = 0;

    // Counts one stereo input; true when, with it pushed, lines of `length`
    // frames hold +0 only.
    bool feed(float left, float right, int32_t length) {
        if ((std::bit_cast<uint32_t>(left) | std::bit_cast<uint32_t>(right)) != 0) {
            samples = 0;
            return false;
        }
        if (samples < length) ++samples;
        return samples >= length;
    }
    // The same for one line of one channel.
    bool feed(float x, int32_t length) { return feed(x, x, length); }
};

}  // namespace corvalune
