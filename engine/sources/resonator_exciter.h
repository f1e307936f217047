#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/dsp_math.h"
#include "engine/sources/resonator_controls.h"

// The Resonator's exciter: a strike, a breath, a stream of particles or a bow
// from inside, or another source of the voice, with the envelope that shapes
// the sustained kinds. It knows nothing of what it drives; its levels are
// matched to the modal bank here and handed to the string as a gain.

namespace corvalune {

enum ResonatorExciter : int32_t {
    kExciterImpulse = 0,
    kExciterNoise = 1,
    kExciterMallet = 2,
    kExciterPluck = 3,
    kExciterBlow = 4,
    kExciterParticle = 5,
    kExciterBow = 6,
};
inline constexpr int kExciterCount = 7;

// The exciter's part of a Resonator source's settings.
struct ExciterSettings {
    int32_t exciter = 0;    // a ResonatorExciter
    int32_t inputSlot = -1; // -1 internal exciter, -2 an input that cannot be heard, else the slot heard
    uint8_t gated = 0;      // an external input follows the exciter envelope
    uint8_t sustained = 0;  // the excitation lasts while the key is held
    uint8_t bowed = 0;      // the internal Bow exciter
    float friction = 1;
    float exAttackStep = 0;
    float exDecayCoef = 0;
    float exSustain = 0;
    float exReleaseCoef = 0;
    float colour = 0;
    float exciterCoef = 0;  // one-pole low-pass of the exciter's noise and impulse
    float malletLength = 2; // samples
    float particleRate = 0; // particles per sample
    float stringScale = 1;  // the string exciter gain's share for the rate
};

// The exciter's state in one voice.
struct ExciterState {
    uint32_t rng = 0x3C6EF35Fu;
    int32_t exStage = 0;  // 0 attack, 1 decay/sustain, 2 release
    float exLevel = 0;
    float exFiltered = 0;
    float particleSmooth = 0;
    int32_t sampleCount = 0;  // samples since the start, stops at 2^30
    float blowTarget = 0;
    float blowPressure = 0;
    int32_t blowCountdown = 0;
};

// The exciter's settings from the source's controls, renewed at every tick.
void setupExciter(ExciterSettings& settings, const ResonatorControls& controls);

// True once the excitation has ended for good: a gated input or a sustained
// exciter released and faded, or a one-shot strike long over.
bool exciterFinished(const ExciterState& state, const ExciterSettings& settings);

namespace exciter_detail {

inline constexpr int32_t kCountLimit = 1 << 30;
// Levels that make the exciters sound about equally loud in each model.
inline constexpr float kModalGain[kExciterCount] = {1.6f, 0.28f, 4.5f, 2.6f, 0.25f, 2.5f, 1};
inline constexpr float kStringGain[kExciterCount] = {3.1f, 19, 16.6f, 8, 18, 14.6f, 1};
inline constexpr float kExternalStringGain = 19;


}  // namespace exciter_detail

// The bow's friction: full force for a slow relative motion, falling off
// steeply as the string slips.
inline float bowFriction(float v, float sharpness) {
    const float q = std::fabs(v) * sharpness + 0.75f;
    const float q2 = q * q;
    return v * std::min(1.0f, 1 / (q2 * q2));
}

// A new note: the envelope attacks again and a strike starts over.
inline void restartExciter(ExciterState& state) {
    state.exStage = 0;
    state.sampleCount = 0;
}

// What is left of the last strike, cleared once the resonator is silent.
inline void silenceExciter(ExciterState& state) { state.exFiltered = state.particleSmooth = 0; }

// One sample of the envelope of a sustained exciter (gate false once the key
// is released).
inline void stepExciterEnvelope(ExciterState& r, const ExciterSettings& rs, bool gate) {
    if (!rs.sustained) return;
    switch (r.exStage) {
    case 0:
        r.exLevel += rs.exAttackStep;
        if (r.exLevel >= 1) {
            r.exLevel = 1;
            r.exStage = 1;
        }
        break;
    case 1:
        r.exLevel = rs.exSustain + (r.exLevel - rs.exSustain) * rs.exDecayCoef;
        break;
    default:
        r.exLevel *= rs.exReleaseCoef;
        break;
    }
    if (r.exStage < 2 && !gate) r.exStage = 2;
}

// n samples of the envelope, its level after each step into level[t]. A
// held key in the decay/sustain stage, where most of a note is spent, cannot
// change stage within the run, so its steps need not ask.
inline void stepExciterEnvelopeRun(ExciterState& r, const ExciterSettings& rs, bool gate, float* level, int n) {
    if (!rs.sustained) {
        std::fill(level, level + n, r.exLevel);
        return;
    }
    if (gate && r.exStage == 1) {
        float x = r.exLevel;
        for (int t = 0; t < n; ++t) level[t] = x = rs.exSustain + (x - rs.exSustain) * rs.exDecayCoef;
        r.exLevel = x;
        return;
    }
    for (int t = 0; t < n; ++t) {
        stepExciterEnvelope(r, rs, gate);
        level[t] = r.exLevel;
    }
}

// The bow's speed at this sample of the envelope.
inline constexpr float kBowSpeed = 0.2f;
inline float bowVelocity(const ExciterState& r) { return kBowSpeed * r.exLevel; }

// One sample of the internal exciter kExciter at the modal bank's level
// (its envelope stepped already). increment: the note's cycles per sample,
// which a pluck's length follows.
template <int kExciter>
inline float internalExciterSample(ExciterState& r, const ExciterSettings& rs, float increment) {
    using namespace exciter_detail;
    const int32_t c = r.sampleCount;
    float a = 0;
    if constexpr (kExciter == kExciterImpulse) {
        r.exFiltered += ((c == 0 ? 1.0f : 0.0f) - r.exFiltered) * rs.exciterCoef;
        a = r.exFiltered;
    } else if constexpr (kExciter == kExciterNoise) {
        r.rng = nextRandom(r.rng);
        r.exFiltered += (signedUnit(r.rng) - r.exFiltered) * rs.exciterCoef;
        a = r.exFiltered * r.exLevel;
    } else if constexpr (kExciter == kExciterMallet) {
        // A raised-cosine pulse of unit area.
        const float length = std::max(2.0f, rs.malletLength);
        const float x = static_cast<float>(c);
        a = x < length ? (1 - std::cos(kTwoPi * x / length)) / length : 0.0f;
    } else if constexpr (kExciter == kExciterPluck) {
        // One period of noise at the note's pitch.
        const float period = std::clamp(increment > 1e-4f ? 1 / increment : 4096.0f, 4.0f, 4096.0f);
        float h = 0;
        if (static_cast<float>(c) < period) {
            r.rng = nextRandom(r.rng);
            h = signedUnit(r.rng);
        }
        r.exFiltered += (h - r.exFiltered) * rs.exciterCoef;
        a = r.exFiltered * 2 / std::sqrt(period);
    } else if constexpr (kExciter == kExciterBlow) {
        // Breath pressure wanders to a new target every 2000-3023 samples.
        const int32_t before = r.blowCountdown;
        r.blowCountdown -= 1;
        if (before < 2) {
            r.rng = nextRandom(r.rng);
            r.blowTarget = signedUnit(r.rng) * 0.5f + 0.5f;
            r.blowCountdown = static_cast<int32_t>(r.rng >> 22) + 2000;
        }
        r.blowPressure += (r.blowTarget - r.blowPressure) * 0.0008f;
        r.rng = nextRandom(r.rng);
        r.exFiltered += (signedUnit(r.rng) - r.exFiltered) * rs.exciterCoef;
        a = (0.6f * r.blowPressure + 0.6f) * r.exFiltered * r.exLevel;
    } else if constexpr (kExciter == kExciterParticle) {
        const uint32_t x1 = nextRandom(r.rng);
        float g = 0;
        if (rs.particleRate > signedUnit(x1) * 0.5f + 0.5f) {
            const uint32_t x2 = nextRandom(x1), x3 = nextRandom(x2);
            r.rng = x3;
            const float size = 0.4f + 0.6f * (signedUnit(x3) * 0.5f + 0.5f);
            g = static_cast<int32_t>(x2) > 0 ? size : -size;
        } else {
            r.rng = x1;
        }
        r.particleSmooth += (g - r.particleSmooth) * 0.35f;
        a = r.particleSmooth * r.exLevel;
    }
    if (r.sampleCount < kCountLimit) ++r.sampleCount;
    return a * kModalGain[kExciter];
}

// The internal exciter of the settings, as an index for a choice made once.
inline int internalExciter(const ExciterSettings& rs) {
    return std::clamp(rs.exciter, 0, static_cast<int32_t>(kExciterBow));
}

// One sample of excitation at the modal bank's level: the input heard (an
// input that cannot be heard gives silence) or the internal exciter.
inline float exciterSample(ExciterState& r, const ExciterSettings& rs, float input, float increment) {
    if (rs.inputSlot >= 0) return input * (rs.gated ? r.exLevel : 1.0f) * 0.05f;
    if (rs.inputSlot != kResonatorInternal) return 0;
    switch (internalExciter(rs)) {
    case kExciterImpulse: return internalExciterSample<kExciterImpulse>(r, rs, increment);
    case kExciterNoise: return internalExciterSample<kExciterNoise>(r, rs, increment);
    case kExciterMallet: return internalExciterSample<kExciterMallet>(r, rs, increment);
    case kExciterPluck: return internalExciterSample<kExciterPluck>(r, rs, increment);
    case kExciterBlow: return internalExciterSample<kExciterBlow>(r, rs, increment);
    case kExciterParticle: return internalExciterSample<kExciterParticle>(r, rs, increment);
    default: return internalExciterSample<kExciterBow>(r, rs, increment);
    }
}

// The gain that brings the excitation from the modal bank's level to the
// string's, for the rate.
inline float exciterStringGain(const ExciterSettings& rs) {
    using namespace exciter_detail;
    return (rs.inputSlot >= 0 ? kExternalStringGain
                              : kStringGain[std::clamp(rs.exciter, 0, static_cast<int32_t>(kExciterBow))]) *
           rs.stringScale;
}

}  // namespace corvalune
