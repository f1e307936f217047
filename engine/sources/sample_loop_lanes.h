#pragma once

#include "engine/sources/sample.h"
#include "engine/sources/sample_playback.h"
#include "engine/sources/sample_reader.h"

// The lane form of a Loop slot's run: the playhead's positions worked out one
// after another (they wrap), then the reads, the level compensation and the
// gain ramp eight or four samples at a time in AVX2 lanes. Every lane gives
// the bits the one-sample-at-a-time playhead (sample_one_shot.h) gives.

namespace corvalune {

// Where the processor has AVX2 and FMA, which the lane form needs: its level
// compensation is the exponential of the maths library of such processors,
// operation for operation.
bool loopLanesAvailable();

// The samples of renderSampleRun() for a Loop slot, in lanes; false, with
// nothing done, where the lane form leaves the run to the scalar path: no
// AVX2 or FMA, a playhead starting or fading in or out (the first
// milliseconds of a note), an empty copy, or more than kControlInterval
// samples.
bool renderLoopRunLanes(SamplePlayback& playback, const Sample& sample, const Reader& reader,
                        const SampleSettings& settings, const SampleRun& run, int n, float* heard, float* left,
                        float* right);

// loopSlopeGain() at n playheads, four at a time (only where
// loopLanesAvailable()).
void loopSlopeGainsLanes(float slope, const double* position, double loopStart, int n, float* gain);

}  // namespace corvalune
