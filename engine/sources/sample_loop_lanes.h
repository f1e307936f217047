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
inline bool loopLanesAvailable() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

// The longest run the lane form takes (renderSampleRun's longest).
inline constexpr int kLongestLoopLanesRun = 16;
// Frame indices in lanes are 32-bit.
inline constexpr double kLongestLoopLanesCopy = 2e9;

// Whether the lane form takes a run: not while a playhead starts or fades
// in or out (the first milliseconds of a note), nor from an empty copy or
// one too long for its indices, nor more than its longest run.
inline bool loopLanesTake(const SamplePlayback& pb, const Reader& reader, int n) {
    return n >= 1 && n <= kLongestLoopLanesRun && reader.last >= 0 && reader.last <= kLongestLoopLanesCopy &&
           !pb.retrigger && !pb.done && !(pb.oldGain > 0) && !(pb.fadeIn < 1);
}

// The samples of renderSampleRun() for a Loop slot, in lanes, where
// loopLanesAvailable() and loopLanesTake().
__attribute__((target("avx2,fma"))) void renderLoopRunLanes(SamplePlayback& playback, const Sample& sample,
                                                            const Reader& reader, const SampleSettings& settings,
                                                            const SampleRun& run, int n, float* heard, float* left,
                                                            float* right);

// loopSlopeGain() at n playheads, four at a time (only where
// loopLanesAvailable()).
__attribute__((target("avx2,fma"))) void loopSlopeGainsLanes(float slope, const double* position, double loopStart,
                                                             int n, float* gain);

}  // namespace corvalune
