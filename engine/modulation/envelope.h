#pragma once

#include <cstdint>

namespace corvalune {

struct EnvelopeRates;

// Where an envelope is in its course, with the values the engine always used; kDecay holds the sustain too.
enum class EnvelopeStage : int32_t { kIdle = 0, kAttack = 1, kDecay = 2, kRelease = 3 };

// One envelope's running state. The same law drives the amplitude envelopes
// (per sample), the filter envelopes and Envelopes 1 and 2 (per control tick).
struct Envelope {
    EnvelopeStage stage = EnvelopeStage::kIdle;
    float level = 0;
    float startLevel = 0;
    float time = 0;

    // One step of the envelope law with the rates of the current tick.
    inline void advance(const EnvelopeRates& r);
    // n such steps, keeping the level after each in levels.
    inline void advance(const EnvelopeRates& r, int n, float* levels);
};

// Restart the attack from wherever the envelope is, so a retrigger never jumps.
inline void attackFromCurrent(Envelope& e) {
    e.stage = EnvelopeStage::kAttack;
    e.startLevel = e.level;
    e.time = 0;
}

inline void releaseFromCurrent(Envelope& e) {
    e.stage = EnvelopeStage::kRelease;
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

    // Times in seconds, curves as their choice values (truncated here), dt in
    // seconds per step. ln 6 makes the Log attack, aimed at 1.2, cross 1 at the
    // attack time; ln 1000 makes the Exp decay and release fall 60 dB in their times.
    static EnvelopeRates compute(float attack, float attackCurve, float decay, float decayCurve, float sustain,
                                 float release, float releaseCurve, float dt);
};

// The Exp decay's step, which also follows a changed sustain smoothly for as
// long as the stage lasts, and the Exp release's, which ends the envelope
// once it falls below kReleaseEnd.
inline float expDecayStep(float level, float sustain, float coef) { return sustain + (level - sustain) * coef; }
inline float expReleaseStep(float level, float coef) { return level * coef; }
inline constexpr float kReleaseEnd = 0.0001f;

// One step of the envelope law. Inline because the amplitude envelopes take it
// every sample for every source of every voice; the filter envelopes and
// Envelopes 1 and 2 take the very same step once per control tick.
inline void Envelope::advance(const EnvelopeRates& r) {
    Envelope& e = *this;
    switch (e.stage) {
    case EnvelopeStage::kAttack: {
        bool done;
        if (r.attackCurve == 1) {
            e.level += (1.2f - e.level) * r.attackCoef;
            done = e.level >= 1;
        } else {
            e.time += r.attackStep;
            const float p = e.time < 1 ? e.time : 1.0f;
            e.level = e.startLevel + (1 - e.startLevel) * (r.attackCurve == 2 ? p * p * p : p);
            done = e.time >= 1;
        }
        if (done) {
            e.stage = EnvelopeStage::kDecay;
            e.level = 1;
            e.startLevel = 1;
            e.time = 0;
        }
        break;
    }
    case EnvelopeStage::kDecay:
        if (r.decayCurve == 2) {
            e.level = expDecayStep(e.level, r.sustain, r.decayCoef);
        } else if (e.time < 1) {
            e.time += r.decayStep;
            const float p = e.time < 1 ? e.time : 1.0f;
            e.level = e.startLevel + (r.sustain - e.startLevel) * (r.decayCurve == 1 ? p * p * p : p);
        } else {
            e.level = r.sustain;
        }
        break;
    case EnvelopeStage::kRelease:
        if (r.releaseCurve == 2) {
            e.level = expReleaseStep(e.level, r.releaseCoef);
        } else {
            e.time += r.releaseStep;
            const float p = e.time < 1 ? e.time : 1.0f;
            e.level = e.startLevel * (r.releaseCurve == 1 ? 1 - p * p * p : 1 - p);
        }
        if (e.level < kReleaseEnd) {
            e.stage = EnvelopeStage::kIdle;
            e.level = 0;
        }
        break;
    default:
        break;
    }
}

// The Exp decay never ends by itself and the Exp release only by falling
// silent: their steps run without asking for the stage each time. The state
// is a local copy, so that stores to levels cannot alias it and put memory in
// the loop's dependency chain.
inline void Envelope::advance(const EnvelopeRates& r, int n, float* levels) {
    Envelope e = *this;
    int t = 0;
    if (e.stage == EnvelopeStage::kDecay && r.decayCurve == 2) {
        const float sustain = r.sustain, coef = r.decayCoef;
        float level = e.level;
        for (; t < n; ++t) levels[t] = level = expDecayStep(level, sustain, coef);
        e.level = level;
    } else if (e.stage == EnvelopeStage::kRelease && r.releaseCurve == 2) {
        const float coef = r.releaseCoef;
        float level = e.level;
        for (; t < n; ++t) {
            level = expReleaseStep(level, coef);
            if (level < kReleaseEnd) break;
            levels[t] = level;
        }
        e.level = level;
        if (t < n) {
            e.stage = EnvelopeStage::kIdle;
            e.level = 0;
            levels[t++] = 0;
        }
    }
    for (; t < n; ++t) {
        e.advance(r);
        levels[t] = e.level;
    }
    *this = e;
}

}  // namespace corvalune
