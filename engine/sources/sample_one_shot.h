#pragma once

#include "engine/sources/sample.h"
#include "engine/sources/sample_loop.h"
#include "engine/sources/sample_playback.h"
#include "engine/sources/sample_reader.h"

// The playhead of a One-shot slot: it plays the sample once from the start
// position, fading in where it starts inside the sound and fading out the
// playhead a new note took over. A Loop slot's playhead is the same one with
// the loop's wrap, level and crossfade applied; they stay written out in one
// function, where the compiler keeps the loop's bounds and the playhead in
// registers (split into helpers, the Loop path runs some 3 % more
// instructions).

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

    // A loop shortened under the playhead leaves it past the new end, where
    // the wrap below would bring it back one loop per sample, a burst: it
    // goes back into the loop at once, where that wrap would end.
    const double cycle = st.loopEnd - st.loopStart - st.crossfade;
    if (loop && pb.position >= st.loopEnd && cycle > 0)
        pb.position = st.loopStart + st.crossfade + std::fmod(pb.position - st.loopEnd, cycle);

    float l, r;
    readFrame(reader, pb.position, l, r);
    if (loop) {
        if (st.slope != 0) {
            const float g = loopSlopeGain(st.slope, pb.position, st.loopStart);
            l *= g;
            r *= g;
        }
        if (st.crossfade > 1 && pb.position >= st.loopEnd - st.crossfade) {
            const double m = pb.position - (st.loopEnd - st.crossfade);
            const double u = std::min(1.0, m / st.crossfade), v = 1 - u;
            // Constant loudness: norm 1 for correlated stretches, equal power
            // for uncorrelated ones.
            const double norm = 1 / std::sqrt(2 * static_cast<double>(st.correlation) * u * v + u * u + v * v);
            const double h = st.loopStart + m;
            float lh, rh;
            readFrame(reader, h, lh, rh);
            const float tailGain = static_cast<float>(v * norm);
            const float headGain = static_cast<float>(u * norm) * loopSlopeGain(st.slope, h, st.loopStart);
            l = l * tailGain + lh * headGain;
            r = r * tailGain + rh * headGain;
        }
        double p = pb.position + step;
        // The head has already played its first crossfade frames.
        if (p >= st.loopEnd) p = p - st.loopEnd + st.loopStart + st.crossfade;
        pb.position = p < last ? p : st.loopStart;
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
