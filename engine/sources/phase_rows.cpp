#include "engine/sources/phase_rows.h"

#include <immintrin.h>

#include <algorithm>

#include "engine/core/lane_transpose.h"

// As with the Wave runs, the two versions are chosen by the processor at load
// time, where both are seen together (phase_rows_detail), and the rest of the
// engine calls the plain-named forwarder.

namespace corvalune {
namespace {

constexpr int kLanes = 8;

// One step in every lane: p + d, less 1 where that reached 1 (a NaN compares
// false and stays, as in the scalar test).
__attribute__((target("avx2"))) inline __m256 laneStep(__m256 p, __m256 d, __m256 one) {
    const __m256 next = _mm256_add_ps(p, d);
    return _mm256_blendv_ps(next, _mm256_sub_ps(next, one), _mm256_cmp_ps(next, one, _CMP_GE_OQ));
}

// Up to eight chains a register (count <= 8 x kRegisters), the registers'
// chains stepped in turn within each sample: one chain's step waits on its
// previous one, but not on the other register's, so two registers take
// about the time of one.
template <int kRegisters>
__attribute__((target("avx2"))) void stepGroups(float* phase, const float* step, float* const* row, int count,
                                                int n) {
    constexpr int kChains = kLanes * kRegisters;
    // The chains in use are loaded and written back under a mask (the lanes
    // beyond them step from 0 and are never stored).
    __m256i used[kRegisters];
    for (int g = 0; g < kRegisters; ++g)
        used[g] = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - kLanes * g), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 d[kRegisters], p[kRegisters];
    for (int g = 0; g < kRegisters; ++g) {
        d[g] = _mm256_maskload_ps(step + kLanes * g, used[g]);
        p[g] = _mm256_maskload_ps(phase + kLanes * g, used[g]);
    }
    int t = 0;
    for (; t + kLanes <= n; t += kLanes) {
        __m256 r[kRegisters][kLanes];
        for (int k = 0; k < kLanes; ++k)
            for (int g = 0; g < kRegisters; ++g) {
                r[g][k] = p[g];
                p[g] = laneStep(p[g], d[g], one);
            }
        for (int g = 0; g < kRegisters; ++g) {
            transposeLanes8(r[g]);
            for (int c = kLanes * g; c < std::min(count, kLanes * (g + 1)); ++c)
                _mm256_storeu_ps(row[c] + t, r[g][c - kLanes * g]);
        }
    }
    // The last few samples (fewer than eight) through a time-major scratch,
    // copied out chain by chain.
    alignas(32) float steps[kLanes][kChains];
    const int from = t;
    for (; t < n; ++t)
        for (int g = 0; g < kRegisters; ++g) {
            _mm256_store_ps(steps[t - from] + kLanes * g, p[g]);
            p[g] = laneStep(p[g], d[g], one);
        }
    for (int c = 0; c < count; ++c)
        for (int k = from; k < n; ++k) row[c][k] = steps[k - from][c];
    for (int g = 0; g < kRegisters; ++g) _mm256_maskstore_ps(phase + kLanes * g, used[g], p[g]);
}

}  // namespace

void stepPhaseRowsPlain(float* phase, const float* step, float* const* row, int count, int n) {
    for (int c = 0; c < count; ++c) {
        float p = phase[c];
        const float d = step[c];
        float* out = row[c];
        for (int t = 0; t < n; ++t) {
            out[t] = p;
            p += d;
            if (p >= 1) p -= 1;
        }
        phase[c] = p;
    }
}

__attribute__((target("avx2"))) void stepPhaseRowsLanes(float* phase, const float* step, float* const* row, int count,
                                                        int n) {
    // A voice's Wave slots and their subs are sixteen chains at the most:
    // two registers side by side.
    constexpr int kPair = 2 * kLanes;
    int c = 0;
    for (; count - c > kLanes; c += kPair) stepGroups<2>(phase + c, step + c, row + c, std::min(kPair, count - c), n);
    if (c < count) stepGroups<1>(phase + c, step + c, row + c, count - c, n);
}

namespace phase_rows_detail {

__attribute__((target("default"))) void stepPhaseRowsChosen(float* phase, const float* step, float* const* row,
                                                            int count, int n) {
    stepPhaseRowsPlain(phase, step, row, count, n);
}
__attribute__((target("avx2"))) void stepPhaseRowsChosen(float* phase, const float* step, float* const* row, int count,
                                                         int n) {
    stepPhaseRowsLanes(phase, step, row, count, n);
}

}  // namespace phase_rows_detail

void stepPhaseRows(float* phase, const float* step, float* const* row, int count, int n) {
    phase_rows_detail::stepPhaseRowsChosen(phase, step, row, count, n);
}

}  // namespace corvalune
