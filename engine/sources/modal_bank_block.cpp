#include <immintrin.h>

#include <algorithm>

#include "engine/sources/modal_bank.h"

// The modal bank over a block of samples. The partials are independent
// two-poles, so eight of them share an AVX2 register and each lane does the
// scalar form's operations in its order (the build never fuses a multiply and
// an add). The partials' states stay in registers for the whole block. The
// sums keep the scalar form's order too: four running parts, each taking its
// partial of every run of four in turn, the runs past the bank's end left
// out and the partials past it inside the last run adding zero.

namespace corvalune {

void runModalBankBlockPlain(ModalBankState& r, const float* drive, float* out, int n) {
    for (int t = 0; t < n; ++t) out[t] = runModalBank<false>(r, drive[t], nullptr);
}

void bowModalBankBlockPlain(ModalBankState& r, const float* velocity, float friction, float* out, int n) {
    for (int t = 0; t < n; ++t) out[t] = bowModalBank(r, velocity[t], friction);
}

namespace {

// Everything up to the dispatchers below is AVX2 code. GCC takes that from
// its target pragma; clang does not, so there each function says it.
#if defined(__clang__)
#define MODAL_AVX2 __attribute__((target("avx2")))
#else
#define MODAL_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

constexpr int kLanes = 8;
constexpr int kRun = 4;  // partials in one of the sums' runs

// The four running parts of a sum plus one run of four partials.
MODAL_AVX2 inline __m128 addRun(__m128 sum, __m128 run) { return _mm_add_ps(sum, run); }

// (s0 + s1) + (s2 + s3), as the scalar form adds its four parts.
MODAL_AVX2 inline float addParts(__m128 s) {
    const __m128 pairs = _mm_add_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
}

// A block of the bank whose partials fill `kRuns` runs of four: the first
// (kRuns + 1) / 2 registers of eight. Driven by `input` (a bow's velocity
// when kBowed, else the drive itself).
template <int kRuns, bool kBowed>
MODAL_AVX2 void bankBlock(ModalBankState& r, const float* input, float friction, float* out, int n) {
    constexpr int kRegisters = (kRuns + 1) / 2;
    const int count = std::clamp(r.partialCount, 0, kResonatorPartials);
    // The partials past the bank's end in its last register: computed along
    // with the rest but never heard nor stored, so their states stay as they
    // were.
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - (kRegisters - 1) * kLanes), index);
    const __m256 liveMask = _mm256_castsi256_ps(live);
    __m256 s1[kRegisters], s2[kRegisters];
    for (int g = 0; g < kRegisters; ++g) {
        s1[g] = _mm256_loadu_ps(r.bpS1 + g * kLanes);
        s2[g] = _mm256_loadu_ps(r.bpS2 + g * kLanes);
    }
    float feedback = r.bowFeedback;
    for (int t = 0; t < n; ++t) {
        float drive = input[t];
        if constexpr (kBowed) drive = 0.5f * bowFriction(input[t] - 0.5f * feedback, friction);
        const __m256 d = _mm256_set1_ps(drive);
        __m128 sum = _mm_setzero_ps(), pick = _mm_setzero_ps();
#pragma GCC unroll 4
        for (int g = 0; g < kRegisters; ++g) {
            const int p = g * kLanes;
            const __m256 a1 = _mm256_loadu_ps(r.bpA1 + p);
            const __m256 a2 = _mm256_loadu_ps(r.bpA2 + p);
            const __m256 a3 = _mm256_loadu_ps(r.bpA3 + p);
            __m256 x = _mm256_mul_ps(_mm256_loadu_ps(r.inGain + p), d);
            if constexpr (kBowed) x = _mm256_mul_ps(x, _mm256_loadu_ps(modal_detail::kPickWeight + p));
            const __m256 w3 = _mm256_sub_ps(x, s2[g]);
            __m256 w1 = _mm256_add_ps(_mm256_mul_ps(a1, s1[g]), _mm256_mul_ps(a2, w3));
            const __m256 w2 =
                _mm256_add_ps(_mm256_add_ps(s2[g], _mm256_mul_ps(a2, s1[g])), _mm256_mul_ps(a3, w3));
            s1[g] = _mm256_sub_ps(_mm256_add_ps(w1, w1), s1[g]);
            s2[g] = _mm256_sub_ps(_mm256_add_ps(w2, w2), s2[g]);
            if (g == kRegisters - 1) w1 = _mm256_and_ps(w1, liveMask);
            const bool upperHeard = 2 * g + 1 < kRuns;
            sum = addRun(sum, _mm256_castps256_ps128(w1));
            if (upperHeard) sum = addRun(sum, _mm256_extractf128_ps(w1, 1));
            if constexpr (kBowed) {
                const __m256 weighted = _mm256_mul_ps(w1, _mm256_loadu_ps(modal_detail::kPickWeight + p));
                pick = addRun(pick, _mm256_castps256_ps128(weighted));
                if (upperHeard) pick = addRun(pick, _mm256_extractf128_ps(weighted, 1));
            }
        }
        if constexpr (kBowed) {
            feedback = addParts(pick);
            out[t] = 1.8f * addParts(sum);
        } else {
            out[t] = addParts(sum);
        }
    }
    for (int g = 0; g + 1 < kRegisters; ++g) {
        _mm256_storeu_ps(r.bpS1 + g * kLanes, s1[g]);
        _mm256_storeu_ps(r.bpS2 + g * kLanes, s2[g]);
    }
    _mm256_maskstore_ps(r.bpS1 + (kRegisters - 1) * kLanes, live, s1[kRegisters - 1]);
    _mm256_maskstore_ps(r.bpS2 + (kRegisters - 1) * kLanes, live, s2[kRegisters - 1]);
    if constexpr (kBowed) r.bowFeedback = feedback;
}

template <bool kBowed>
MODAL_AVX2 void bankBlockLanes(ModalBankState& r, const float* input, float friction, float* out, int n) {
    const int count = std::clamp(r.partialCount, 0, kResonatorPartials);
    switch ((count + kRun - 1) / kRun) {
    case 0:
        // No partial: silence, and a bow meets no motion.
        std::fill(out, out + n, 0.0f);
        if (kBowed && n > 0) r.bowFeedback = 0;
        break;
    case 1: bankBlock<1, kBowed>(r, input, friction, out, n); break;
    case 2: bankBlock<2, kBowed>(r, input, friction, out, n); break;
    case 3: bankBlock<3, kBowed>(r, input, friction, out, n); break;
    case 4: bankBlock<4, kBowed>(r, input, friction, out, n); break;
    case 5: bankBlock<5, kBowed>(r, input, friction, out, n); break;
    case 6: bankBlock<6, kBowed>(r, input, friction, out, n); break;
    case 7: bankBlock<7, kBowed>(r, input, friction, out, n); break;
    default: bankBlock<8, kBowed>(r, input, friction, out, n); break;
    }
}

#if !defined(__clang__)
#pragma GCC pop_options
#endif

}  // namespace

__attribute__((target("avx2"))) void runModalBankBlockLanes(ModalBankState& r, const float* drive, float* out, int n) {
    bankBlockLanes<false>(r, drive, 0, out, n);
}

__attribute__((target("avx2"))) void bowModalBankBlockLanes(ModalBankState& r, const float* velocity, float friction,
                                                            float* out, int n) {
    bankBlockLanes<true>(r, velocity, friction, out, n);
}

namespace modal_bank_detail {

__attribute__((target("default"))) void runBlock(ModalBankState& r, const float* drive, float* out, int n) {
    runModalBankBlockPlain(r, drive, out, n);
}
__attribute__((target("avx2"))) void runBlock(ModalBankState& r, const float* drive, float* out, int n) {
    runModalBankBlockLanes(r, drive, out, n);
}
__attribute__((target("default"))) void bowBlock(ModalBankState& r, const float* velocity, float friction, float* out,
                                                 int n) {
    bowModalBankBlockPlain(r, velocity, friction, out, n);
}
__attribute__((target("avx2"))) void bowBlock(ModalBankState& r, const float* velocity, float friction, float* out,
                                              int n) {
    bowModalBankBlockLanes(r, velocity, friction, out, n);
}

}  // namespace modal_bank_detail

void runModalBankBlock(ModalBankState& r, const float* drive, float* out, int n) {
    modal_bank_detail::runBlock(r, drive, out, n);
}

void bowModalBankBlock(ModalBankState& r, const float* velocity, float friction, float* out, int n) {
    modal_bank_detail::bowBlock(r, velocity, friction, out, n);
}

}  // namespace corvalune
