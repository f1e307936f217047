#pragma once

#include <cstdint>

#include "engine/envelope.h"
#include "engine/lfo.h"

namespace corvalune {

// Control state of one of the 18 filters, shared by all voices.
struct FilterUnit {
    bool on = false;
    int32_t type = 0;
    float cutoffOffset = 0;  // octaves
    float resonanceOffset = 0;
    float keyOffset = 0;
    float envelopeOffset = 0;
    bool resonanceModulated = false;
    EnvelopeRates rates;
    FilterLfo lfo1;
    FilterLfo lfo2;
};

struct FormantCoefficients {
    float a1 = 0, a2 = 0, k = 0, gain = 0;
};

struct FilterChannel {
    float ic1 = 0, ic2 = 0;
    float ic3 = 0, ic4 = 0;
    float formantState[3][2] = {};
    float hilbertA[4][4] = {};
    float hilbertB[4][4] = {};
    float delayedA = 0;
};

// One filter in one voice: its envelope, coefficients and running states.
struct FilterVoice {
    Envelope envelope;
    int32_t type = 0;
    bool bypass = false;
    float g = 0, k = 0;
    float m0 = 0, m1 = 0, m2 = 0;
    FormantCoefficients formant[3];
    float wet = 0;
    float cosTheta = 0, sinTheta = 0;
    FilterChannel channel[2];
};

inline constexpr int kFilterUnitCount = 18;
inline constexpr int kSumFilterA = 16;
inline constexpr int kSumFilterB = 17;

}  // namespace corvalune
