#pragma once

#include <cstddef>  // delay_line.h uses size_t without including it

#include "engine/core/delay_line.h"
#include "engine/effects/bbd_stage.h"
#include "engine/effects/chorus_controls.h"
#include "engine/effects/noise_gate.h"
#include "engine/effects/silent_run.h"
#include "engine/modulation/rotation.h"

namespace corvalune {

// Ensemble: three modulated taps per channel around 6 ms, driven by a slow and
// a fast LFO whose phases sit 120 degrees apart from tap to tap, with an
// optional bucket-brigade colouring on every tap.
struct Ensemble {
    float sampleRate = 48000;
    float slowDepth = 0;  // samples, gliding towards slowDepthTarget
    float fastDepth = 0;  // samples, gliding towards fastDepthTarget
    float slowDepthTarget = 0;
    float fastDepthTarget = 0;
    bool primed = false;  // the first update after prepare has set the depths
    DelayLine lines[2][3];  // [channel][tap]
    BbdStage bbd[2][3] = {{{.stages = 512}, {.stages = 512}, {.stages = 512}},
                          {{.stages = 512}, {.stages = 512}, {.stages = 512}}};
    float smoothCoef = 0;
    // Follows the input so the chips' noise stops when nothing passes.
    NoiseGate hissGate;
    float bbdAmount = 0;
    float bbdTarget = 0;
    // Quadrature oscillators, turned by a fixed rotation per sample.
    Rotation slowLfo;
    Rotation slowStep;
    Rotation fastLfo;
    Rotation fastStep;
    SilentRun silent;  // of the lines' input

    void prepare(float rate);
    // Control rate.
    void update(const ChorusControls& c);
    // One stereo sample in, the wet signal out; the six taps are read side
    // by side, all in one register where the processor has AVX2.
    void process(float l, float r, float& outL, float& outR);
    // The same to the bit, the taps read four lines at a time.
    void processFour(float l, float r, float& outL, float& outR);
    // The same to the bit, the six taps in one register; only where the
    // processor has AVX2.
    __attribute__((target("avx2"))) void processEight(float l, float r, float& outL, float& outR);
    // The same to the bit, each tap read on its own.
    void processPlain(float l, float r, float& outL, float& outR);

private:
    // How the six taps are read: each on its own, four or eight lines a register.
    enum class Taps { kEach, kFour, kEight };
    template <Taps kTaps>
    void render(float l, float r, float& outL, float& outR);
};

}  // namespace corvalune
