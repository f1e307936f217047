#pragma once

#include <cstdint>

#include "engine/modulation/glide.h"

namespace corvalune {

// One tick's controls of the phaser.
struct PhaserControls {
    int stages = 4;   // 4 or 8
    int n = 0;        // samples since the last update
    float rate = 0;   // Hz
    float depth = 0;  // 0..1: the sweep reaches 2 x depth octaves either side of 800 Hz
    float width = 0;  // the right sweep's phase offset, degrees
};

// Stereo phaser: 4 or 8 first-order all-pass stages per channel whose break
// frequency sweeps around 800 Hz, the right channel's sweep offset in phase.
struct Phaser {
    float sampleRate = 48000;
    float phase = 0;
    int32_t stages = 4;
    float coefL = 0, coefR = 0;
    float stateL[8] = {};
    float stateR[8] = {};
    float lastL = 0, lastR = 0;
    // A change of the stage count crossfades the output after four stages
    // and the one after eight (a jump between them clicks): `eight` is the
    // weight of the latter, gliding towards `eightTarget`; all eight stages
    // run while it is above 0.
    float eight = 0, eightTarget = 0;
    float fadeCoef = 0;
    bool primed = false;  // the first update after prepare has set the count

    void prepare(float rate);
    // Control rate: stage count, LFO and the two coefficients.
    void update(const PhaserControls& c);
    // Once per sample, before the two ticks: the crossfade between the counts.
    void glideStages() {
        if (stages == 4 && eightTarget == 0) return;
        // A switch's glide (Glide::stepSwitch) that also drops the last four
        // stages where it lands on 0.
        Glide::step(eight, eightTarget, fadeCoef);
        if (eightTarget == 1 && eight > 0.9999f) eight = 1;
        if (eightTarget == 0 && eight < 1e-4f) {
            eight = 0;
            stages = 4;
        }
    }

    // One sample of one channel; g is the feedback, w the wet level. The
    // feedback reaches only the all-pass chain, and the tiny constant keeps the
    // loop out of denormals. With eight stages, `eight` below 1 blends in the
    // output after the first four.
    static float tick(float x, float a, float g, float w, int n, float* state, float& last, float eight = 1) {
        float u = x + g * last + 1e-20f;
        float four = u;
        for (int j = 0; j < n; ++j) {
            const float y = a * u + state[j];
            state[j] = u - a * y;
            u = y;
            if (j == 3) four = u;
        }
        if (n > 4 && eight < 1) u = four + eight * (u - four);
        last = u;
        return x * (1 - w / 2) + u * (w / 2);
    }
};

}  // namespace corvalune
