/*
 * Builds a Resonator source's partial set from its controls, then tunes one voice's band-passes to
 * a note. setupModalBank runs per source and fills each partial's ratio, 60 dB decay in samples
 * and amplitude; tuneModalBank reads those with the note's phase increment and writes the voice's
 * band-pass coefficients, input gains and partial count.
 */
#include "engine/sources/modal_bank.h"

#include "engine/core/dsp_math.h"

// The modal bank's partial sets and its tuning to a note.

namespace corvalune {
namespace {

constexpr int kPartials = kResonatorPartials;
// Twice ln 1000, since 60 dB is an amplitude factor of 1000.
constexpr float kTwoLn1000 = 13.8156f;
constexpr float kMaxPartialIncrement = 0.45f;

constexpr float kMembrane[kPartials] = {1,     1.593, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501, 3.6,   3.649, 4.06,
                                        4.154, 4.23,  4.601, 4.832, 4.903, 5.131, 5.412, 5.495, 5.54,  5.651, 5.977,
                                        6.163, 6.209, 6.528, 6.606, 6.748, 6.854, 6.99,  7.143, 7.244, 7.452};
constexpr float kBell[kPartials] = {0.5,   1,     1.183, 1.506, 2,     2.514, 2.662, 3.011, 4.166, 5.433, 6.796,
                                    8.215, 9.71,  11.25, 12.85, 14.5,  16.2,  17.95, 19.75, 21.6,  23.5,  25.45,
                                    27.45, 29.5,  31.6,  33.75, 35.95, 38.2,  40.5,  42.85, 45.25, 47.7};

// Ratio of partial n (1-32) in one of the five structures.
float structureRatio(int structure, int n) {
    const float x = static_cast<float>(n);
    switch (structure) {
    case 0: return x;
    case 1: return x * std::sqrt(1 + 0.0012f * x * x);
    // Bar partials: n = 2 gives 25 / 9 / 1.0073, about 2.758.
    case 2: return n == 1 ? 1.0f : (2 * x + 1) * (2 * x + 1) / 9 / 1.0073f;
    case 3: return kMembrane[n - 1];
    default: return kBell[n - 1];
    }
}

}  // namespace

void setupModalBank(ModalBankSettings& rs, const ResonatorControls& c, float t, float strikePos, bool driven) {
    // Morph geometrically between neighbouring structures: harmonic, stiff
    // string, bar, membrane, bell.
    const float s = std::clamp(c.structure, 0.0f, 1.0f) * 4;
    // Capping at 3 keeps from + 1 within the bell; structure 1 gives s = 4, from = 3, f = 1, the
    // pure bell.
    const int from = std::min(3, static_cast<int>(s));
    const float f = s - static_cast<float>(from);
    float sumSquares = 0;
    for (int n = 1; n <= kPartials; ++n) {
        const float r0 = structureRatio(from, n);
        const float r1 = structureRatio(from + 1, n);
        // f = 0 gives r0 and f = 1 gives r1, with geometric steps between them.
        const float ratio = r0 * std::pow(r1 / r0, f);
        // Lower brightness shortens the upper partials.
        const float tn = std::max(0.003f, std::pow(std::max(1.0f, ratio), -2 * (1 - c.brightness)) * t);
        const float place = std::sin(kPi * static_cast<float>(n) * strikePos);
        rs.partialRatio[n - 1] = ratio;
        rs.partialDecay[n - 1] = tn * c.sampleRate;
        // A lasting excitation scales long partials by sqrt(0.1 / tn); tn = 0.4 s halves the
        // amplitude.
        rs.partialAmp[n - 1] = std::fabs(place) * (driven && tn > 0.1f ? std::sqrt(0.1f / tn) : 1.0f);
        sumSquares += place * place;
    }
    // The floor keeps a strike position of 0, where every sine is 0, from dividing by zero.
    const float norm = 0.5f / std::sqrt(std::max(sumSquares, 1e-6f));
    for (float& a : rs.partialAmp) a *= norm;
}

void tuneModalBank(ModalBankState& r, const ModalBankSettings& rs, float increment) {
    r.partialCount = 0;
    for (int p = 0; p < kPartials; ++p) {
        const float f = rs.partialRatio[p] * increment;
        // Partials at or above 0.45 cycles per sample would alias; the bank
        // ends at the first of them.
        if (!(f < kMaxPartialIncrement && f > 0)) break;
        const float w = kTwoPi * f;
        const float g = std::tan(w / 2);
        // The damping is capped at 1.99.
        const float k = std::min(1.99f, kTwoLn1000 / (w * rs.partialDecay[p]));
        r.bpA1[p] = 1 / (1 + g * (g + k));
        r.bpA2[p] = g * r.bpA1[p];
        r.bpA3[p] = g * r.bpA2[p];
        r.inGain[p] = rs.partialAmp[p] / (2 * g);
        r.partialCount = p + 1;
    }
}

}  // namespace corvalune
