/*
 * Turns a chip's stage count and delay into its clock, then into the one-pole coefficient its
 * low-pass and noise filter use.
 */
#include "engine/effects/bbd_stage.h"

#include "engine/core/dsp_math.h"

#include <algorithm>
#include <cmath>

namespace corvalune {

void BbdStage::setClock(float delaySeconds, float sampleRate) {
    // For example, 512 stages delaying 2.56 ms clock at 100 kHz, so the third (33.3 kHz) clamps to
    // 9000 Hz.
    const float clock = stages / (2 * delaySeconds);
    float cutoff = std::clamp(clock / 3, 800.0f, 9000.0f);
    cutoff = std::min(cutoff, 0.45f * sampleRate);
    coef = 1 - std::exp(-kTwoPi * cutoff / sampleRate);
}

}  // namespace corvalune
