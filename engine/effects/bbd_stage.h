#pragma once

#include "engine/core/dsp_math.h"

#include <cstdint>

namespace corvalune {

// A BBD amount gliding out lands on 0 below this, so the chips leave the path
// and their noise stops.
inline constexpr float kBbdQuiet = 1e-4f;

// What enters a line with the chips in by the amount b: their input
// saturation blended in, or the signal untouched while they are out.
inline float bbdInput(float x, float b) { return b > 0 ? x + b * (bbdSaturate(x) - x) : x; }

// One bucket-brigade chip on one signal path: the clock-dependent low-pass
// (two one-poles) and the chip's faint filtered noise. The saturation at the
// chip's input is the delay lines' own (bbdInput).
struct BbdStage {
    float stages = 512;
    float coef = 1;
    float s1 = 0, s2 = 0;
    float noise = 0;
    uint32_t random = 1013904242u;

    // Low-pass for a chip delaying by `delaySeconds`: the chip clock is
    // stages / (2 T), and the cut-off sits at a third of it, kept within
    // 800..9000 Hz and below 0.45 of the sample rate.
    void setClock(float delaySeconds, float sampleRate);

    // Clears the filter and noise states; the coefficient and the noise
    // generator keep their values.
    void reset(float chipStages) {
        stages = chipStages;
        s1 = s2 = noise = 0;
    }

    // The clock low-pass blended in by the amount b. At b = 0 the chip is
    // bypassed and the states follow the signal, so fading it in again
    // starts without a jump.
    float lowPass(float y, float b) {
        if (b > 0) {
            s1 += coef * (y - s1);
            s2 += coef * (s1 - s2);
            return y + b * (s2 - y);
        }
        s1 = s2 = y;
        return y;
    }

    // Steps the noise generator and its low-pass; only while the chip is in
    // (b > 0), so a bypassed chip adds nothing and its generator rests.
    float noiseSample() {
        random = nextRandom(random);
        const float n = signedUnit(random);
        noise += coef * (n - noise);
        return noise;
    }

    // The whole chip on a tap output, as the ensemble and chorus use it. The
    // noise is scaled by `gate` (see noiseGate), so a chip carrying nothing
    // falls silent and a released note's tail ends; its generator keeps
    // stepping, so the noise is the same whenever the gate is open.
    float process(float y, float b, float gate) {
        if (b > 0) {
            const float filtered = lowPass(y, b);
            return filtered + kChipHissLevel * b * noiseSample() * gate;
        }
        return lowPass(y, b);
    }
};

}  // namespace corvalune
