#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/sources/sample.h"

// How a playhead reads a Sample: playheads count frames of the full-rate copy
// in double precision; the reader picks the half- or quarter-rate copy when
// the playback runs fast enough to alias from the full one, and interpolates
// between its frames.

namespace corvalune {

// Frames kept by copy c: ceil(frames / 2^c), never more than its array holds.
inline int64_t copyFrames(const Sample& sample, int c, int channel) {
    const int64_t n = (static_cast<int64_t>(sample.frames) + (int64_t{1} << c) - 1) >> c;
    const int64_t stored = static_cast<int64_t>(sample.levels[c][channel].size()) - Sample::kLead - Sample::kTail;
    return std::min(n, stored);
}

// The Catmull-Rom through the frames i - 1 .. i + 2 around d[0] as a
// polynomial in the fraction t: ((a t + b) t + c) t + y0. The coefficients
// hang on the four frames alone, so they can be worked out once per frame.
struct CubicRow {
    float a, b, c, y0;
};

inline CubicRow cubicRow(const float* d) {
    const float ym1 = d[-1], y0 = d[0], y1 = d[1], y2 = d[2];
    return {(y2 - ym1) * 0.5f + (y0 - y1) * 1.5f, -0.5f * y2 + 2 * y1 - 2.5f * y0 + ym1, (y1 - ym1) * 0.5f, y0};
}

inline float cubicAt(const CubicRow& k, float t) { return ((k.a * t + k.b) * t + k.c) * t + k.y0; }

inline float cubicFrame(const float* d, float t) { return cubicAt(cubicRow(d), t); }

// The copy that suits one step, chosen once for every read made with it.
struct Reader {
    const float* left = nullptr;   // first frame of each channel
    const float* right = nullptr;  // null for a mono sample
    int copy = 0;                  // 0 full rate, 1 half, 2 quarter
    double scale = 1;              // full-rate frames to frames of the copy
    double last = -1;              // last frame of the copy, -1 when it is empty
};

inline Reader readerFor(const Sample& sample, float step) {
    const int c = step > 3 ? 2 : step > 1.5f ? 1 : 0;
    Reader r;
    const int64_t frames = copyFrames(sample, c, 0);
    if (frames < 1) return r;
    r.left = sample.levels[c][0].data() + Sample::kLead;
    if (sample.channels >= 2 && copyFrames(sample, c, 1) == frames)
        r.right = sample.levels[c][1].data() + Sample::kLead;
    // 1 / 2^c, without a division at every run.
    constexpr double kScale[3] = {1.0, 0.5, 0.25};
    r.copy = c;
    r.scale = kScale[c];
    r.last = static_cast<double>(frames - 1);
    return r;
}

// The frame of the copy a read at `position` interpolates from, and the
// fraction t beyond it. Clamped inside the copy, so any position (not a
// number included) is safe; the copy must not be empty.
inline int64_t readPoint(const Reader& r, double position, float& t) {
    double p = position * r.scale;
    if (!(p >= 0)) p = 0;
    if (p > r.last) p = r.last;
    const int64_t i = static_cast<int64_t>(p);
    t = static_cast<float>(p - static_cast<double>(i));
    return i;
}

inline void readFrame(const Reader& r, double position, float& left, float& right) {
    if (r.last < 0) {
        left = right = 0;
        return;
    }
    float t;
    const int64_t i = readPoint(r, position, t);
    left = cubicFrame(r.left + i, t);
    right = r.right ? cubicFrame(r.right + i, t) : left;
}

}  // namespace corvalune
