#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "engine/sources/resonator_controls.h"
#include "engine/sources/resonator_exciter.h"

// The Resonator's modal bank: up to 32 band-passes tuned to the partials of
// one of five structures, struck by the exciter or bowed through the pick
// weights. The partial set is per source; each voice tunes the bank to its
// note and keeps the band-pass states in four-lane runs.

namespace corvalune {

// The bank's part of a Resonator source's settings: the partial set.
struct ModalBankSettings {
    float partialRatio[kResonatorPartials] = {};
    float partialAmp[kResonatorPartials] = {};
    float partialDecay[kResonatorPartials] = {};  // 60 dB times in samples
};

// The bank in one voice: coefficients and states of each partial's band-pass,
// laid out so that four partials run side by side.
struct ModalBankState {
    alignas(16) float bpS1[kResonatorPartials] = {};
    alignas(16) float bpS2[kResonatorPartials] = {};
    alignas(16) float bpA1[kResonatorPartials] = {};
    alignas(16) float bpA2[kResonatorPartials] = {};
    alignas(16) float bpA3[kResonatorPartials] = {};
    alignas(16) float inGain[kResonatorPartials] = {};
    int32_t partialCount = 0;
    float bowFeedback = 0;  // the pick-weighted motion a bow met last
};

// The partial set of a structure (0..1 across harmonic, stiff string, bar,
// membrane and bell) for the controls' brightness and rate; decayTime: the
// 60 dB time in seconds, strikePos: where the body is struck (0..0.5),
// driven: the excitation lasts, so long partials are kept down.
void setupModalBank(ModalBankSettings& settings, const ResonatorControls& controls, float decayTime, float strikePos,
                    bool driven);

// The band-passes tuned to a note of `increment` cycles per sample; the bank
// ends below the first partial that would alias.
void tuneModalBank(ModalBankState& bank, const ModalBankSettings& settings, float increment);

// The band-passes at rest.
inline void clearModalBank(ModalBankState& bank) {
    std::fill(std::begin(bank.bpS1), std::end(bank.bpS1), 0.0f);
    std::fill(std::begin(bank.bpS2), std::end(bank.bpS2), 0.0f);
}

// `sum` plus what the band-passes still hold, for the silence test.
inline float addModalBankEnergy(const ModalBankState& bank, float sum) {
    for (int p = 0; p < kResonatorPartials; ++p) sum += std::fabs(bank.bpS1[p]) + std::fabs(bank.bpS2[p]);
    return sum;
}

namespace modal_detail {

// How strongly a bow at the string's end meets each partial, about n^-1.5.
alignas(16) inline constexpr float kPickWeight[kResonatorPartials] = {
    1,      0.354,  0.192,  0.125,  0.0894, 0.068,  0.054,  0.0442, 0.037,  0.0316, 0.0274,
    0.0241, 0.0213, 0.0191, 0.0172, 0.0156, 0.0143, 0.0131, 0.0121, 0.0112, 0.0104, 0.0097,
    0.0091, 0.0085, 0.008,  0.0075, 0.0071, 0.0067, 0.0064, 0.0061, 0.0058, 0.0055};

}  // namespace modal_detail

// One sample of the partials in use, each band-pass driven by its input gain
// times `drive` (and, for a bow, its pick weight). Returns the sum of the
// band-pass outputs; `weighted` receives their pick-weighted sum for a bow.
// The partials are independent, so the loop runs them side by side; the sums
// are taken afterwards in four interleaved parts.
template <bool kBowed>
inline float runModalBank(ModalBankState& r, float drive, float* weighted) {
    using modal_detail::kPickWeight;
    const int count = std::clamp(r.partialCount, 0, kResonatorPartials);
    float* __restrict s1 = r.bpS1;
    float* __restrict s2 = r.bpS2;
    const float* __restrict a1 = r.bpA1;
    const float* __restrict a2 = r.bpA2;
    const float* __restrict a3 = r.bpA3;
    const float* __restrict gain = r.inGain;
    alignas(16) float out[kResonatorPartials];
    for (int p = 0; p < count; ++p) {
        const float x = kBowed ? gain[p] * drive * kPickWeight[p] : gain[p] * drive;
        const float w3 = x - s2[p];
        const float w1 = a1[p] * s1[p] + a2[p] * w3;
        const float w2 = s2[p] + a2[p] * s1[p] + a3[p] * w3;
        s1[p] = 2 * w1 - s1[p];
        s2[p] = 2 * w2 - s2[p];
        out[p] = w1;
    }
    const int padded = (count + 3) & ~3;
    for (int p = count; p < padded; ++p) out[p] = 0;
    float sum[4] = {}, pick[4] = {};
    for (int p = 0; p < padded; p += 4)
        for (int k = 0; k < 4; ++k) {
            sum[k] += out[p + k];
            if (kBowed) pick[k] += out[p + k] * kPickWeight[p + k];
        }
    if (kBowed) *weighted = (pick[0] + pick[1]) + (pick[2] + pick[3]);
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

// One sample of a bow drawn at `velocity` across the bank: it meets the
// bank's pick-weighted motion of the last sample.
inline float bowModalBank(ModalBankState& r, float velocity, float friction) {
    const float d = velocity - 0.5f * r.bowFeedback;
    const float force = 0.5f * bowFriction(d, friction);
    float weighted = 0;
    const float sum = runModalBank<true>(r, force, &weighted);
    r.bowFeedback = weighted;
    return 1.8f * sum;
}

// n samples of runModalBank<false>, one drive each, into `out`, and n of
// bowModalBank, one bow velocity each. Where the processor has AVX2 the
// partials run eight to a register with their states held there for the
// whole block; the results are the same to the bit.
void runModalBankBlock(ModalBankState& bank, const float* drive, float* out, int n);
void bowModalBankBlock(ModalBankState& bank, const float* velocity, float friction, float* out, int n);

// The two forms of each: a sample at a time, and in registers (AVX2 only).
void runModalBankBlockPlain(ModalBankState& bank, const float* drive, float* out, int n);
void bowModalBankBlockPlain(ModalBankState& bank, const float* velocity, float friction, float* out, int n);
__attribute__((target("avx2"))) void runModalBankBlockLanes(ModalBankState& bank, const float* drive, float* out,
                                                            int n);
__attribute__((target("avx2"))) void bowModalBankBlockLanes(ModalBankState& bank, const float* velocity,
                                                            float friction, float* out, int n);

}  // namespace corvalune
