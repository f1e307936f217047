#pragma once

#include <cstddef>

#include "engine/core/delay_line.h"
#include "engine/effects/silent_run.h"

namespace corvalune {

inline constexpr int kSpringCount = 3;
inline constexpr int kSpringAllpasses = 60;

// Three recirculating springs, each a modulated line through a chain of 60
// second-order all-passes: the chain smears every echo into the falling
// "drip" chirp of a real spring tank.
struct SpringReverb {
    float sampleRate = 48000;
    float smoothCoef = 0;
    float modDepth = 0;  // samples
    float dampPole = 0;
    DelayLine lines[kSpringCount];
    float allpassIn1[kSpringCount][kSpringAllpasses] = {};
    float allpassIn2[kSpringCount][kSpringAllpasses] = {};
    float allpassOut1[kSpringCount][kSpringAllpasses] = {};
    float allpassOut2[kSpringCount][kSpringAllpasses] = {};
    float damp[kSpringCount] = {};
    float length[kSpringCount] = {-1, -1, -1};  // samples; -1 = not yet set
    float lengthTarget[kSpringCount] = {};
    float gain[kSpringCount] = {};
    float modPhase[kSpringCount] = {};
    // sin(2 pi modPhase), taken at control rate: the phases only move there.
    float modSine[kSpringCount] = {};
    SilentRun silent;  // of the lines' input
    // The lines, all-passes and damping hold +0 only: with +0 coming in they
    // stay so and give +0, so nothing but the length glides need run.
    bool resting = false;

    void prepare(float rate);
    // Control rate.
    void update(int n, float size, float decay, float damping, float mod);
    // Silences the filters and forgets the lengths, so a restart snaps them.
    void clearStates();
    // One sample of mono input; freeze (0..1) holds the loops.
    void process(float input, float freeze, float& left, float& right);
    // Every all-pass and damping state is exact +0.
    bool statesAtZero() const;
};

}  // namespace corvalune
