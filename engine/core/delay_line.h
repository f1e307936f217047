#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvalune {

// One mono delay line of the effects. Only the engine's prepare sizes it (to a
// power of two, so reads wrap with a mask); the audio thread never allocates.
struct DelayLine {
    std::vector<float> buffer;
    int32_t mask = 0;
    int32_t write = 0;

    // Sizes the line to the smallest power of two of at least `minimum` (and 16)
    // samples and clears it.
    void prepare(int minimum) {
        int32_t length = 16;
        while (length < minimum) length *= 2;
        // Cleared with one memset (the bytes of 0.0f are all zero): a prepare
        // at the same rate then writes no sample by sample, which made it the
        // costliest call of an instrumented build.
        buffer.resize(static_cast<size_t>(length));
        std::memset(buffer.data(), 0, buffer.size() * sizeof(float));
        mask = length - 1;
        write = 0;
    }

    void clear() {
        for (float& x : buffer) x = 0;
        write = 0;
    }

    void push(float x) {
        buffer[static_cast<size_t>(write)] = x;
        write = (write + 1) & mask;
    }

    // The sample written `age` samples before the newest one (age 0).
    float at(int32_t age) const { return buffer[static_cast<size_t>((write - 1 - age) & mask)]; }

    // Fractional read at d >= 0 samples: the four-point Catmull-Rom spline.
    float tap(float d) const {
        const int32_t i = static_cast<int32_t>(d);
        const float t = d - static_cast<float>(i);
        const float p0 = at(i - 1);
        const float p1 = at(i);
        const float p2 = at(i + 1);
        const float p3 = at(i + 2);
        return p1 + t * (0.5f * (p2 - p0) +
                         t * ((p0 - 2.5f * p1 + 2 * p2 - 0.5f * p3) + t * (1.5f * (p1 - p2) + 0.5f * (p3 - p0))));
    }
};

}  // namespace corvalune
