/*
 * Fills each Sample slot's playback settings from its source's parameters and smoothed frame. It
 * passes the engine's Sample operations on to the frame, grain, loop and reader helpers, and
 * reports playhead positions for display. setupSampleSettings writes per slot into setup and reads
 * setup.slotSample for the stereo flag, so the slot's sample has to be assigned first.
 * samplePlayheads reads the voices' playback state and gives positions as fractions of the
 * sample's frame count.
 */
#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/synth.h"
#include "engine/sources/sample.h"
#include "engine/sources/sample_frame.h"
#include "engine/sources/sample_grains.h"
#include "engine/sources/sample_loop.h"
#include "engine/sources/sample_reader.h"

// The engine's Sample slots: each slot's playback settings from its source's
// parameters, the engine's Sample operations, and the playheads the page shows.

namespace corvalune {
namespace {

constexpr int kMode = sourceOffset("osc1Mode");
constexpr int kLength = sourceOffset("osc1Length");
constexpr int kGrain = sourceOffset("osc1Grain");
constexpr int kDensity = sourceOffset("osc1Density");
constexpr int kSpray = sourceOffset("osc1Spray");
static_assert(param("osc8Spray") == sourceParam(7, kSpray));

}  // namespace

void Synth::setupSampleSettings(int slot, int source) {
    const float* p = &params[sourceParam(source, 0)];
    SampleSettings& st = setup.slotSampleSettings[slot];
    st.mode = static_cast<int32_t>(p[kMode]);
    st.position = smoothedFrame[source] / 7;
    st.length = p[kLength];
    // The grain length and grain interval are both in samples. At 48000 Hz, a grain of 0.1 and a
    // density of 20 give 4800 and 2400, so about 0.75·4800/2400 = 1.5 grains overlap and grainGain
    // = 1/sqrt(1.5), about 0.82. Less than one overlap keeps the gain at 1.
    st.grainLength = p[kGrain] * sampleRate;
    st.grainInterval = sampleRate / p[kDensity];
    st.spray = p[kSpray];
    st.grainGain = 1 / std::sqrt(std::max(1.0f, 0.75f * st.grainLength / st.grainInterval));
    // Set to 1 only when a sample is present and has two or more channels.
    setup.slotStereo[slot] = setup.slotSample[slot] && setup.slotSample[slot]->channels >= 2 ? 1 : 0;
}

void Synth::setupSampleLoop(SampleSettings& st, const Sample& sample) { setupLoop(st, sample); }

void Synth::setupSampleLoop(SampleSettings& st, const Sample& sample, SampleLoopCache& cache) {
    setupLoop(st, sample, cache);
}

void Synth::renderSample(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, float& left, float& right,
                         float step, float rampStep) {
    renderSampleFrame(pb, sample, st, left, right, step, rampStep);
}

void Synth::renderGrains(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, float& left, float& right,
                         float step) {
    corvalune::renderGrains(pb, sample, st, left, right, step);
}

void Synth::readSample(const Sample& sample, float& left, float& right, double position, float step) {
    readFrame(readerFor(sample, step), position, left, right);
}

int Synth::samplePlayheads(int slot, float* out, int capacity) const {
    const Sample* sample = setup.slotSample[slot];
    // Returns how many positions were written, never more than capacity. It returns 0 for a
    // missing or empty sample or a missing buffer.
    if (!sample || sample->frames < 1 || !out || capacity <= 0) return 0;
    const double frames = sample->frames;
    int j = 0;
    // Outside Grains mode, each sounding voice gives one position, in voice order, unless its
    // playhead is waiting to retrigger or has finished.
    if (setup.slotSampleSettings[slot].mode != kModeGrains) {
        for (const Voice& v : voices) {
            if (j >= capacity) break;
            const SamplePlayback& pb = v.playback[slot];
            if (v.state != VoiceState::kIdle && !pb.retrigger && !pb.done)
                out[j++] = static_cast<float>(pb.position / frames);
        }
        return j;
    }
    // Grains: only the newest voice, so the page shows one cloud.
    const Voice* newest = nullptr;
    // The newest voice is the one with the largest startStamp; on a tie the earlier voice in the
    // array is kept.
    for (const Voice& v : voices)
        if (v.state != VoiceState::kIdle && (!newest || v.startStamp > newest->startStamp)) newest = &v;
    if (!newest) return 0;
    const GrainBank& grains = newest->playback[slot].grains;
    for (int k = 0; k < kGrainCount; ++k) {
        if (j >= capacity) break;
        // Only grains with samples still to play are shown.
        if (grains.remaining[k] > 0) out[j++] = static_cast<float>(grains.position[k] / frames);
    }
    return j;
}

}  // namespace corvalune
