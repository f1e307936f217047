/*
 * Turns envelope times, curves and sustain into the per-step coefficients Envelope::advance
 * applies at step length dt.
 */
#include "engine/modulation/envelope.h"

#include <cmath>

namespace corvalune {

EnvelopeRates EnvelopeRates::compute(float attack, float attackCurve, float decay, float decayCurve, float sustain,
                                     float release, float releaseCurve, float dt) {
    EnvelopeRates r;
    r.attackCoef = 1 - std::exp(-1.7917593f * dt / attack);
    r.attackStep = dt / attack;
    // With decay 0.5 s and dt 0.001, decayCoef is about 0.986, and 500 steps shrink the gap to
    // sustain about a thousandfold.
    r.decayCoef = std::exp(-6.9078f * dt / decay);
    r.decayStep = dt / decay;
    r.releaseCoef = std::exp(-6.9078f * dt / release);
    r.releaseStep = dt / release;
    r.sustain = sustain;
    r.attackCurve = static_cast<int32_t>(attackCurve);
    r.decayCurve = static_cast<int32_t>(decayCurve);
    r.releaseCurve = static_cast<int32_t>(releaseCurve);
    return r;
}

}  // namespace corvalune
