#include "engine/sources/sample_playback.h"

#include <algorithm>

#include "engine/sources/sample.h"
#include "engine/sources/sample_grains.h"
#include "engine/sources/sample_one_shot.h"
#include "engine/sources/sample_reader.h"
#include "engine/core/synth.h"

// Sample playback: a voice start, and one slot played for a sub-block and
// joined to the voice sums.

namespace corvalune {

void startSamplePlayback(SamplePlayback& playback, bool fresh) {
    if (fresh) {
        playback.oldGain = 0;
        for (Grain& g : playback.grains) g.remaining = 0;
    } else if (!playback.retrigger && !playback.done) {
        // The running playhead fades out while the new one starts.
        playback.oldPosition = playback.position;
        playback.oldGain = 1;
    }
    playback.retrigger = 1;
}

void Synth::renderSampleSlot(Voice& voice, int slot, int n, float gain, float gainStep, float* heard, float* left,
                             float* right) {
    const Sample* sample = slotSample[slot];
    if (!sample) {
        std::fill(heard, heard + n, 0.0f);
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        return;
    }
    // The note relative to the root, times the sample's rate relative to ours.
    const float ratio = sample->rootHz > 0 ? sample->rate / sample->rootHz : 0.0f;
    const float step = voice.increment[slot] * ratio;
    const float rampStep = 1 / (0.003f * sampleRate);
    SamplePlayback& pb = voice.playback[slot];
    const SampleSettings& st = slotSampleSettings[slot];
    if (st.mode == kModeGrains && renderGrainLanes(pb, *sample, st, step, n, gain, gainStep, heard, left, right))
        return;
    // The step holds for the whole run, and so does the copy it reads.
    const Reader reader = readerFor(*sample, step);
    for (int t = 0; t < n; ++t) {
        float l = 0, r = 0;
        if (st.mode == kModeGrains)
            renderSample(pb, *sample, st, l, r, step, rampStep);
        else
            playSample(pb, *sample, reader, st, l, r, step, rampStep);
        heard[t] = 0.5f * (l + r);
        left[t] = l * gain;
        right[t] = r * gain;
        gain += gainStep;
    }
}

void Synth::joinSampleSlot(Voice& voice, int slot, int n, const float* level, float panL, float panLStep, float panR,
                           float panRStep, const float* left, const float* right, float* sumL, float* sumR) {
    const int s = slotSource[slot];
    const bool filterActive = sourceFilterOn[s] && filterPairActive(voice.filters[2 * s], voice.filters[2 * s + 1]);
    for (int t = 0; t < n; ++t) {
        filterStereoSource(voice, slot, filterActive, level[t], panL, panR, left[t], right[t], sumL[t], sumR[t]);
        panL += panLStep;
        panR += panRStep;
    }
}

}  // namespace corvalune
