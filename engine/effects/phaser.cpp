/*
 * Resets the stereo phaser and computes its per-tick control values. The first update after
 * prepare sets the stage count at once. Later switches to eight stages clear stages 4-7 so they
 * start clean, while glideStages fades between the two counts. Each update also advances the LFO
 * by the tick's samples and turns each channel's swept frequency into an all-pass coefficient.
 */
#include "engine/effects/phaser.h"

#include "engine/core/dsp_math.h"
#include "engine/modulation/glide.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace corvalune {

void Phaser::prepare(float rate) {
    sampleRate = rate;
    phase = 0;
    std::fill(std::begin(stateL), std::end(stateL), 0.0f);
    std::fill(std::begin(stateR), std::end(stateR), 0.0f);
    lastL = lastR = 0;
    fadeCoef = Glide::coef(0.02f, rate);
    primed = false;
}

void Phaser::update(const PhaserControls& c) {
    const int requested = c.stages;
    const float target = requested > 4 ? 1.0f : 0.0f;
    if (!primed) {
        // A freshly prepared phaser starts at its count, without a crossfade.
        primed = true;
        if (stages != requested) {
            // Clears every stage from the requested count up to 7, so stages not yet in use start
            // at zero.
            for (int j = std::max(requested, 0); j <= 7; ++j) stateL[j] = stateR[j] = 0;
            stages = requested;
        }
        eight = target;
    } else if (target == 1 && stages == 4) {
        // Stages switched off start clean when they come back, and fade in.
        for (int j = 4; j <= 7; ++j) stateL[j] = stateR[j] = 0;
        stages = 8;
    }
    eightTarget = target;
    // The LFO advances n·rate/sampleRate cycles and is wrapped to 0..1.
    phase += c.n * c.rate / sampleRate;
    phase -= std::floor(phase);
    const float theta = c.width * kPi / 180;
    const float limit = 0.45f * sampleRate;
    // At depth 1 and a sine peak the sweep reaches 800·2² = 3200 Hz. The cap at 0.45 of the rate
    // keeps tan finite.
    const float fL = std::min(800 * std::exp2(2 * c.depth * std::sin(2 * kPi * phase)), limit);
    const float fR = std::min(800 * std::exp2(2 * c.depth * std::sin(2 * kPi * phase + theta)), limit);
    const float tL = std::tan(kPi * fL / sampleRate);
    const float tR = std::tan(kPi * fR / sampleRate);
    // First-order all-pass coefficient: at 800 Hz and 48 kHz, t ≈ 0.0524, giving ≈ -0.900.
    coefL = (tL - 1) / (tL + 1);
    coefR = (tR - 1) / (tR + 1);
}

}  // namespace corvalune
