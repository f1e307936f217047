#pragma once

#include <cstddef>  // delay_line.h uses size_t without including it

#include "engine/core/delay_line.h"
#include "engine/effects/bbd_stage.h"
#include "engine/effects/chorus_controls.h"
#include "engine/effects/noise_gate.h"
#include "engine/effects/silent_run.h"
#include "engine/modulation/rotation.h"

namespace corvalune {

// Chorus: one modulated line per channel around 8 ms, the two sides swinging
// in opposite directions, with an optional bucket-brigade colouring.
struct Chorus {
    float sampleRate = 48000;
    float depth = 0;  // samples, gliding towards depthTarget
    float depthTarget = 0;
    bool primed = false;  // the first update after prepare has set the depth
    DelayLine lineL, lineR;
    BbdStage bbd[2] = {{.stages = 256}, {.stages = 256}};
    float smoothCoef = 0;
    // Follows the input so the chips' noise stops when nothing passes.
    NoiseGate hissGate;
    float bbdAmount = 0;
    float bbdTarget = 0;
    // Quadrature oscillator, turned by a fixed rotation per sample.
    Rotation lfo;
    Rotation step;
    SilentRun silent;  // of the lines' input

    void prepare(float rate);
    // Control rate.
    void update(const ChorusControls& c);
    // One stereo sample in, the wet signal out.
    void process(float l, float r, float& outL, float& outR);
};

}  // namespace corvalune
