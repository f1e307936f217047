#pragma once

#include <algorithm>
#include <cmath>

#include "engine/sources/sample.h"
#include "engine/sources/sample_playback.h"
#include "engine/sources/sample_reader.h"

// The Loop of a Sample slot: a stretch after the start position played over
// and over, crossfaded at its seam so that the loudness holds, and levelled
// so that a decaying recording does not fade from one turn to the next. Its
// set-up reads the sample, so it is kept while its inputs stand still; the
// playhead (sample_one_shot.h) plays it.

namespace corvalune {

// The loop of `settings` (start, end, crossfade, level slope and the
// correlation of the crossfade stretches) for its mode, start and length.
void setupLoop(SampleSettings& settings, const Sample& sample);

// The same, taken from `cache` while its inputs are those it was worked out
// from, else worked out and kept there.
void setupLoop(SampleSettings& settings, const Sample& sample, SampleLoopCache& cache);

// 30 dB in natural-log units: the most the loop's level compensation moves.
inline constexpr double kMaxLoopSlope = 3.4538777;

// The level compensation at a playhead: the loop's slope counted from its start.
inline float loopSlopeGain(float slope, double position, double loopStart) {
    const double e = std::clamp(static_cast<double>(slope) * (position - loopStart), -kMaxLoopSlope, kMaxLoopSlope);
    return std::exp(static_cast<float>(e));
}

// A loop shortened under the playhead leaves it past the new end, where the
// wrap below would bring it back one loop per sample, a burst: it goes back
// into the loop at once, where that wrap would end (cycle: the loop's length
// less its crossfade, above 0).
inline double loopReentry(const SampleSettings& st, double position, double cycle) {
    return st.loopStart + st.crossfade + std::fmod(position - st.loopEnd, cycle);
}

// The playhead one step on: past the end it wraps to where the head has
// already played its first crossfade frames.
inline double loopStep(const SampleSettings& st, double position, float step) {
    const double p = position + step;
    return p >= st.loopEnd ? p - st.loopEnd + st.loopStart + st.crossfade : p;
}

// The same, and past the sample's last frame (a loop reaching it) the loop
// starts again.
inline double loopAdvance(const SampleSettings& st, double position, float step, double last) {
    const double p = loopStep(st, position, step);
    return p < last ? p : st.loopStart;
}

// The crossfade at a playhead in the loop's last crossfade frames: its read
// (l, r, levelled) fades out as the head, the same distance past the loop's
// start, fades in.
inline void loopCrossfade(const Reader& reader, const SampleSettings& st, double position, float& l, float& r) {
    const double m = position - (st.loopEnd - st.crossfade);
    const double u = std::min(1.0, m / st.crossfade), v = 1 - u;
    // Constant loudness: norm 1 for correlated stretches, equal power for
    // uncorrelated ones.
    const double norm = 1 / std::sqrt(2 * static_cast<double>(st.correlation) * u * v + u * u + v * v);
    const double h = st.loopStart + m;
    float lh, rh;
    readFrame(reader, h, lh, rh);
    const float tailGain = static_cast<float>(v * norm);
    const float headGain = static_cast<float>(u * norm) * loopSlopeGain(st.slope, h, st.loopStart);
    l = l * tailGain + lh * headGain;
    r = r * tailGain + rh * headGain;
}

}  // namespace corvalune
