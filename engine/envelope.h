#pragma once

#include <cstdint>

namespace corvalune {

// One envelope's running state. The same law drives the amplitude envelopes
// (per sample), the filter envelopes and Envelopes 1 and 2 (per control tick).
struct Envelope {
    int32_t stage = 0;  // 0 idle, 1 attack, 2 decay and sustain, 3 release
    float level = 0;
    float startLevel = 0;
    float time = 0;
};

// Restart the attack from wherever the envelope is, so a retrigger never jumps.
inline void attackFromCurrent(Envelope& e) {
    e.stage = 1;
    e.startLevel = e.level;
    e.time = 0;
}

inline void releaseFromCurrent(Envelope& e) {
    e.stage = 3;
    e.startLevel = e.level;
    e.time = 0;
}

// Per-step coefficients of one envelope for a time step dt.
struct EnvelopeRates {
    float attackCoef = 0;
    float attackStep = 0;
    float decayCoef = 0;
    float decayStep = 0;
    float releaseCoef = 0;
    float releaseStep = 0;
    float sustain = 0;
    int32_t attackCurve = 0;  // 0 Lin, 1 Log, 2 Exp
    int32_t decayCurve = 0;
    int32_t releaseCurve = 0;
};

}  // namespace corvalune
