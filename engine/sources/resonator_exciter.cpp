#include "engine/sources/resonator_exciter.h"

// The exciter's set-up: its envelope rates, its colour as a low-pass, the
// mallet's length, the particles' rate and the string's share of its level.

namespace corvalune {
namespace {

constexpr float kLn1000 = 6.9078f;
// A one-shot resonator may fall silent only after this many samples.
constexpr int32_t kOneShotHold = 8192;
// The rate the string exciter gains were set at.
constexpr float kStringReferenceRate = 48000;

}  // namespace

void setupExciter(ExciterSettings& rs, const ResonatorControls& c) {
    const int exciter = std::clamp(c.exciter, 0, kExciterCount - 1);
    rs.exciter = exciter;
    rs.inputSlot = c.inputSlot;
    rs.gated = c.gated;
    const bool continuous =
        exciter == kExciterNoise || exciter == kExciterBlow || exciter == kExciterParticle || exciter == kExciterBow;
    rs.sustained = continuous || (c.inputSlot >= 0 && c.gated);
    rs.bowed = exciter == kExciterBow && c.inputSlot == kResonatorInternal;

    rs.friction = 4 * c.colour + 1;
    rs.exAttackStep = 1 / (c.exAttack * c.sampleRate);
    rs.exDecayCoef = std::exp(-kLn1000 / (c.exDecay * c.sampleRate));
    rs.exSustain = c.exSustain;
    rs.exReleaseCoef = rs.exDecayCoef;
    rs.colour = c.colour;

    // The exciter's low-pass opens from its base towards 0.45 x the rate as the
    // colour rises; Blow keeps some air even at colour 0.
    float base = 200, k = c.colour;
    if (exciter == kExciterBlow) {
        base = 300;
        k = 0.6f * c.colour + 0.25f;
    } else if (exciter == kExciterImpulse) {
        base = 1000;
    }
    const float fc = base * std::pow(0.45f * c.sampleRate / base, k);
    rs.exciterCoef = 1 - std::exp(-kTwoPi * fc / c.sampleRate);
    rs.malletLength = 0.008f * std::pow(0.0375f, c.colour) * c.sampleRate;
    rs.particleRate = 2 * std::pow(200.0f, c.colour) / c.sampleRate;
    // The string stores its excitation as displacement, sample by sample. A
    // strike (Impulse, Mallet, Pluck, Particle) is shaped in samples, so at a
    // higher rate it carries proportionally less; white noise spreads over a
    // band as wide as the rate, so its share in the band the string hears
    // falls with the square root; another source's output is the same sound
    // at any rate.
    const float rateRatio = c.sampleRate / kStringReferenceRate;
    if (c.inputSlot >= 0)
        rs.stringScale = 1;
    else if (exciter == kExciterNoise || exciter == kExciterBlow)
        rs.stringScale = std::sqrt(rateRatio);
    else
        rs.stringScale = rateRatio;
}

bool exciterFinished(const ExciterState& r, const ExciterSettings& rs) {
    if (rs.inputSlot >= 0) return rs.gated && r.exStage == 2 && r.exLevel < 1e-6f;
    if (rs.sustained) return r.exLevel < 1e-6f && (r.exStage == 2 || (r.exStage == 1 && rs.exSustain <= 0));
    return r.sampleCount > kOneShotHold && std::fabs(r.exFiltered) < 1e-9f;
}

}  // namespace corvalune
