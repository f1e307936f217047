#include "engine/sources/sample_playback.h"

#include <algorithm>

#include "engine/sources/sample.h"
#include "engine/sources/sample_frame.h"
#include "engine/sources/sample_grains.h"
#include "engine/sources/sample_loop_lanes.h"
#include "engine/sources/sample_one_shot.h"
#include "engine/sources/sample_reader.h"

// Sample playback: a voice start, and a run of one playhead for a sub-block.

namespace corvalune {

void startSamplePlayback(SamplePlayback& playback, bool fresh) {
    if (fresh) {
        playback.oldGain = 0;
        for (int32_t& left : playback.grains.remaining) left = 0;
    } else if (!playback.retrigger && !playback.done) {
        // The running playhead fades out while the new one starts.
        playback.oldPosition = playback.position;
        playback.oldGain = 1;
    }
    playback.retrigger = 1;
}

namespace {

// One sample at a time in every mode: where no lane form takes the run. Kept
// apart, so that the lane forms' way through renderSampleRun does not carry
// its registers.
[[gnu::noinline]] void renderSampleRunPlain(SamplePlayback& pb, const Sample& sample, const Reader& reader,
                                            const SampleSettings& st, const SampleRun& run, int n, float* heard,
                                            float* left, float* right) {
    const float step = run.step;
    const float rampStep = run.rampStep;
    float gain = run.gain;
    const float gainStep = run.gainStep;
    for (int t = 0; t < n; ++t) {
        float l = 0, r = 0;
        if (st.mode == kModeGrains)
            renderSampleFrame(pb, sample, st, l, r, step, rampStep);
        else
            playSample(pb, sample, reader, st, l, r, step, rampStep);
        heard[t] = 0.5f * (l + r);
        left[t] = l * gain;
        right[t] = r * gain;
        gain += gainStep;
    }
}

}  // namespace

void renderSampleRun(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, const SampleRun& run, int n,
                     float* heard, float* left, float* right) {
    if (st.mode == kModeGrains &&
        renderGrainLanes(pb, sample, st, run.step, n, run.gain, run.gainStep, heard, left, right))
        return;
    // The step holds for the whole run, and so does the copy it reads.
    const Reader reader = readerFor(sample, run.step);
    if (st.mode == kModeLoop && loopLanesTake(pb, reader, n) && loopLanesAvailable()) {
        renderLoopRunLanes(pb, sample, reader, st, run, n, heard, left, right);
        return;
    }
    renderSampleRunPlain(pb, sample, reader, st, run, n, heard, left, right);
}

}  // namespace corvalune
