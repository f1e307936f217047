#pragma once

#include <algorithm>
#include <cmath>

#include "engine/sources/sample.h"
#include "engine/sources/sample_playback.h"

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

}  // namespace corvalune
