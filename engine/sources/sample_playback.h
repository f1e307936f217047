#pragma once

#include <cstdint>

namespace corvalune {

struct Sample;

inline constexpr int kGrainCount = 8;

// How a Sample slot plays.
enum SampleMode : int32_t { kModeOneShot = 0, kModeLoop = 1, kModeGrains = 2 };

// How a Sample slot plays, rebuilt at every control tick from its source's
// controls and its sample.
struct SampleSettings {
    int32_t mode = 0;          // a SampleMode
    float position = 0;        // smoothed start position 0..1
    float length = 0;          // loop length 0..1 of what follows the start
    float grainLength = 0;     // samples
    float grainInterval = 0;   // samples between grain starts
    float spray = 0;           // 0..1
    float grainGain = 1;       // keeps overlapping grains near the level of one
    double loopStart = 0;      // full-rate frames
    double loopEnd = 0;
    double crossfade = 0;      // frames
    float slope = 0;           // level compensation per frame, natural-log units
    float correlation = 0;     // of the two crossfade stretches, 0..1
};

// The loop set-up a source last worked out, with what it was worked out from:
// the sample (by serial), the start position, the loop length and the mode.
// The level compensation and the crossfade correlation read up to 2048 frames,
// too much to repeat at every control tick while none of them moves.
struct SampleLoopCache {
    uint64_t sampleSerial = 0;  // 0: nothing worked out yet
    uint32_t positionBits = 0;
    uint32_t lengthBits = 0;
    int32_t mode = 0;
    double loopStart = 0;
    double loopEnd = 0;
    double crossfade = 0;
    float slope = 0;
    float correlation = 0;
};

// The eight grains of a playhead, each a Hann-windowed read moving through
// the sample: field by field, a row of eight, grain k at index k. The lane
// form plays the rows as they lie, so the grains stay in its layout from one
// sub-block to the next.
static_assert(kGrainCount == 8, "the rows' starting values and the lanes hold eight grains");
struct GrainBank {
    double position[kGrainCount] = {};  // full-rate frames
    float windowSin[kGrainCount] = {};  // the window phasor
    float windowCos[kGrainCount] = {1, 1, 1, 1, 1, 1, 1, 1};
    float stepSin[kGrainCount] = {};  // its turn per sample, pi / grain length
    float stepCos[kGrainCount] = {1, 1, 1, 1, 1, 1, 1, 1};
    int32_t remaining[kGrainCount] = {};  // samples left, 0 = free
    float panL[kGrainCount] = {1, 1, 1, 1, 1, 1, 1, 1};
    float panR[kGrainCount] = {1, 1, 1, 1, 1, 1, 1, 1};
};

// Playback state of a sample in one slot of one voice.
struct SamplePlayback {
    double position = 0;       // playhead in full-rate frames
    uint8_t retrigger = 0;     // a (re)start is pending
    uint8_t done = 0;          // a One-shot playhead has reached the end
    float fadeIn = 0;
    double oldPosition = 0;    // the previous playhead while it fades out
    float oldGain = 0;         // 0 = no old playhead
    float grainCountdown = 0;  // samples until the next grain
    uint32_t grainRng = 0;     // grain random generator, seeded per voice by the engine
    GrainBank grains;
};

// A voice start. A voice that was idle starts clean with every grain free; a
// sounding one hands its running playhead over to the fading one. Either way
// the playhead starts again from the start position at the next sample.
void startSamplePlayback(SamplePlayback& playback, bool fresh);

// What one run of a playhead moves by: the step in full-rate frames per
// output sample, the 3 ms fade step, and the slot gain at the first sample
// with what it gains after each.
struct SampleRun {
    float step = 0;
    float rampStep = 0;
    float gain = 0;
    float gainStep = 0;
};

// n samples of one playhead (n <= 16): heard gets the mean of both channels
// before the gain, left and right the channels after it.
void renderSampleRun(SamplePlayback& playback, const Sample& sample, const SampleSettings& settings,
                     const SampleRun& run, int n, float* heard, float* left, float* right);

}  // namespace corvalune
