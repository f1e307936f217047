#include <algorithm>

#include "engine/core/synth.h"
#include "engine/sources/sample.h"
#include "engine/sources/sample_playback.h"

// A Sample slot of one voice: its playhead run at the voice's pitch.

namespace corvalune {

void Synth::renderSampleSlot(Voice& voice, int slot, int n, float gain, float gainStep, float* heard, float* left,
                             float* right) {
    const Sample* sample = setup.slotSample[slot];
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
    renderSampleRun(voice.playback[slot], *sample, setup.slotSampleSettings[slot], {step, rampStep, gain, gainStep}, n,
                    heard, left, right);
}

}  // namespace corvalune
