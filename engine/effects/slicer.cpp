#include "engine/effects/slicer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/dsp_math.h"
#include "engine/modulation/glide.h"

namespace corvalune {

void Slicer::prepare(float rate) {
    sampleRate = rate;
    riseCoef = Glide::coef(0.0015f, rate);
    fallCoef = Glide::coef(0.005f, rate);
    lookahead = 0.015 * rate;
    stepPos = 0;
    gain = 1;
}

void Slicer::place(double position) {
    double p = std::fmod(position, static_cast<double>(steps));
    if (p < 0) p += steps;
    // A tiny negative remainder plus the length rounds to the length itself.
    if (!(p < steps) || !(p >= 0)) p = 0;
    stepPos = p;
}

float Slicer::next() {
    const double q = stepPos;
    stepPos += stepsPerSample;
    if (stepPos >= steps) {
        stepPos -= steps;
        // At a tempo where one sample covers more than the whole pattern.
        if (stepPos >= steps) place(stepPos);
    }

    float target = 1;
    if (on) {
        const int k = std::clamp(static_cast<int>(q), 0, steps - 1);
        const double f = q - k;
        const float cur = f < gate ? pattern[k] : 0.0f;
        const float next = k + 1 >= steps ? pattern[0] : pattern[k + 1];
        // A fall into the next step begins 15 ms early (at most a quarter step)
        // so that it is complete at the step boundary.
        const double r = stepsPerSample * lookahead;
        const double threshold = r < 0.25 ? 1 - r : 0.75;
        const float v = f >= threshold && next < cur ? next : cur;
        target = 1 - (1 - v) * depth;
    }

    if (snap) {
        gain = target;
        snap = false;
    } else {
        Glide::step(gain, target, target > gain ? riseCoef : fallCoef);
    }
    return gain;
}

void Slicer::update(const SlicerControls& c) {
    steps = std::clamp(c.length, 0, 15) + 1;
    if (stepPos >= steps) stepPos = std::fmod(stepPos, steps);
    on = c.on;
    for (int j = 0; j < 16; ++j) pattern[j] = c.pattern[j];
    stepsPerBeat = kSlicerStepsPerBeat[std::clamp(c.rate, 0, 5)];
    depth = c.depth;
    gate = c.gate;
    stepsPerSample = c.tempo / 60 * stepsPerBeat / sampleRate;
}

}  // namespace corvalune
