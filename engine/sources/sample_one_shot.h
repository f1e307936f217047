#pragma once

#include "engine/sources/sample.h"
#include "engine/sources/sample_loop.h"
#include "engine/sources/sample_playback.h"
#include "engine/sources/sample_reader.h"

// The playhead of a One-shot slot: it plays the sample once from the start
// position, fading in where it starts inside the sound and fading out the
// playhead a new note took over. A Loop slot's playhead is the same one with
// the loop's wrap, level and crossfade applied (sample_loop.h); where the
// processor has AVX2 and FMA, a Loop run past its first milliseconds plays in
// lanes instead (sample_loop_lanes.h), with the same bits.

namespace corvalune {

// One sample of Loop or One-shot playback added to left and right, read with
// the reader that suits the step (worked out once for all the samples of a
// step); rampStep: the 3 ms fade step.
inline void playSample(SamplePlayback& pb, const Sample& sample, const Reader& reader, const SampleSettings& st,
                       float& left, float& right, float step, float rampStep) {
    const double last = static_cast<double>(sample.frames) - 1;
    const bool loop = st.mode == kModeLoop;

    if (pb.retrigger) {
        pb.retrigger = 0;
        pb.done = 0;
        pb.position = static_cast<double>(st.position) * last;
        // Starting inside the sound, or over a fading playhead, needs a fade-in.
        pb.fadeIn = st.position > 0 || pb.oldGain > 0 ? 0.0f : 1.0f;
    }

    if (pb.oldGain > 0) {
        float l, r;
        readFrame(reader, pb.oldPosition, l, r);
        float g = pb.oldGain;
        if (loop && st.slope != 0) g *= loopSlopeGain(st.slope, pb.oldPosition, st.loopStart);
        left += l * g;
        right += r * g;
        pb.oldPosition += step;
        // A 9 ms linear fade.
        if (pb.oldPosition >= last)
            pb.oldGain = 0;
        else
            pb.oldGain -= rampStep / 3;
    }

    if (pb.done) return;

    const double cycle = st.loopEnd - st.loopStart - st.crossfade;
    if (loop && pb.position >= st.loopEnd && cycle > 0) pb.position = loopReentry(st, pb.position, cycle);

    float l, r;
    readFrame(reader, pb.position, l, r);
    if (loop) {
        if (st.slope != 0) {
            const float g = loopSlopeGain(st.slope, pb.position, st.loopStart);
            l *= g;
            r *= g;
        }
        if (st.crossfade > 1 && pb.position >= st.loopEnd - st.crossfade) loopCrossfade(reader, st, pb.position, l, r);
        pb.position = loopAdvance(st, pb.position, step, last);
    } else {
        pb.position += step;
        if (pb.position >= last) pb.done = 1;
    }

    if (pb.fadeIn < 1) {
        l *= pb.fadeIn;
        r *= pb.fadeIn;
        pb.fadeIn += rampStep;
    }
    left += l;
    right += r;
}

}  // namespace corvalune
