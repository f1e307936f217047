#pragma once

#include <bit>
#include <cstdint>

namespace corvalune {

// The bits of all the values OR-ed together: 0 when every one is exact +0
// (a -0 or a value far below hearing is not).
template <class... Float>
uint32_t zeroBits(Float... x) {
    return (std::bit_cast<uint32_t>(x) | ...);
}

// How many samples in a row the delay lines of an effect have been fed exact
// positive zeros. Once the run covers a line's whole buffer every frame of it
// is +0, and so is every interpolated read at a finite delay: the effect can
// skip its taps and give the +0 they would, bit for bit. An idle chain spends
// most of its time there.
struct SilentRun {
    int32_t samples = 0;

    // Counts one sample; `resting` when what entered the lines is the value
    // they rest at. True when, with it pushed, lines of `length` frames hold
    // only that value.
    bool feed(bool resting, int32_t length) {
        if (!resting) {
            samples = 0;
            return false;
        }
        if (samples < length) ++samples;
        return samples >= length;
    }
    // Counts one stereo input of +0 lines.
    bool feed(float left, float right, int32_t length) { return feed(zeroBits(left, right) == 0, length); }
    // The same for one line of one channel.
    bool feed(float x, int32_t length) { return feed(x, x, length); }
};

}  // namespace corvalune
