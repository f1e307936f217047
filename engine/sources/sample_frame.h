#pragma once

#include "engine/sources/sample.h"
#include "engine/sources/sample_grains.h"
#include "engine/sources/sample_one_shot.h"
#include "engine/sources/sample_playback.h"
#include "engine/sources/sample_reader.h"

// One stereo sample of a Sample slot in whichever mode it plays.

namespace corvalune {

// One sample of one playhead added to left and right (step: full-rate frames
// per output sample, rampStep: the 3 ms fade step). Grains have no fading
// playhead: one left from another mode is dropped.
inline void renderSampleFrame(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, float& left,
                              float& right, float step, float rampStep) {
    if (st.mode == kModeGrains) {
        pb.oldGain = 0;
        renderGrains(pb, sample, st, left, right, step);
        return;
    }
    playSample(pb, sample, readerFor(sample, step), st, left, right, step, rampStep);
}

}  // namespace corvalune
