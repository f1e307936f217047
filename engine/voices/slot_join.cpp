/*
 * Mixes a voice's slot outputs into left and right sums. Each slot's left and right signals are
 * multiplied by its per-sample level and a ramping pan, summed over slots, and the sums scaled by
 * am. joinSlotsPlain works sample by sample for any n. joinSlotsLanes4 and joinSlotsLanes8 work on
 * registers of 4 and 8 floats for a whole kJoinBlock and fall back to the plain loop for any other
 * length. joinSlotsLanes picks the width at run time through target-attribute function
 * multiversioning.
 */
#include "engine/voices/slot_join.h"

#include <immintrin.h>

#include <algorithm>

#include "engine/voices/ramp_values.h"

namespace corvalune {

void joinSlotsPlain(const SlotJoin* joins, int count, float am, float* sumL, float* sumR, int n) {
    // The sums start at zero, so a count of 0 yields silence.
    std::fill(sumL, sumL + n, 0.0f);
    std::fill(sumR, sumR + n, 0.0f);
    for (int k = 0; k < count; ++k) {
        const SlotJoin& j = joins[k];
        float panL[kJoinBlock], panR[kJoinBlock];
        // The pans are written out as the running sums rampValues gives, the same values the
        // register paths load.
        rampValues<kJoinBlock>(j.panL, j.panLStep, n, panL);
        rampValues<kJoinBlock>(j.panR, j.panRStep, n, panR);
        for (int t = 0; t < n; ++t) {
            sumL[t] += j.left[t] * j.level[t] * panL[t];
            sumR[t] += j.right[t] * j.level[t] * panR[t];
        }
    }
    // am is applied once, after every slot has been added.
    for (int t = 0; t < n; ++t) {
        sumL[t] *= am;
        sumR[t] *= am;
    }
}

namespace {

constexpr int kWidth = 4;
// One register per four samples; a 16-sample block would take 4 chunks.
constexpr int kChunks = kJoinBlock / kWidth;

// A pan's values over the sub-block, a register per chunk; one that stands
// still is its start, then start + 0, with no ramp written out.
struct PanChunks {
    __m128 chunk[kChunks];

    PanChunks(float start, float step) {
        if (step == 0) {
            const __m128 rest = _mm_set1_ps(start + step);
            // Lane 0 holds start and the other lanes start + 0, matching rampValues for a still
            // pan, including a -0 start that turns into +0 after its first sample.
            chunk[0] = _mm_move_ss(rest, _mm_set_ss(start));
            for (int c = 1; c < kChunks; ++c) chunk[c] = rest;
            return;
        }
        float values[kJoinBlock];
        rampValues<kJoinBlock>(start, step, kJoinBlock, values);
        for (int c = 0; c < kChunks; ++c) chunk[c] = _mm_loadu_ps(values + kWidth * c);
    }
};

}  // namespace

void joinSlotsLanes4(const SlotJoin* joins, int count, float am, float* sumL, float* sumR, int n) {
    // Only whole blocks take the register path.
    if (n != kJoinBlock) {
        joinSlotsPlain(joins, count, am, sumL, sumR, n);
        return;
    }
    __m128 accL[kChunks], accR[kChunks];
    for (int c = 0; c < kChunks; ++c) accL[c] = accR[c] = _mm_setzero_ps();
    // Slots are added in the same order the plain loop adds them, and am is applied after the sum,
    // as there.
    for (int k = 0; k < count; ++k) {
        const SlotJoin& j = joins[k];
        const PanChunks panL(j.panL, j.panLStep), panR(j.panR, j.panRStep);
        // (left x level) x pan, as the samples' own expression groups it.
        for (int c = 0; c < kChunks; ++c) {
            const __m128 level = _mm_loadu_ps(j.level + kWidth * c);
            const __m128 left = _mm_mul_ps(_mm_loadu_ps(j.left + kWidth * c), level);
            // When right and left are the same buffer, the left product is reused instead of
            // loading it again.
            const __m128 right = j.right == j.left ? left : _mm_mul_ps(_mm_loadu_ps(j.right + kWidth * c), level);
            accL[c] = _mm_add_ps(accL[c], _mm_mul_ps(left, panL.chunk[c]));
            accR[c] = _mm_add_ps(accR[c], _mm_mul_ps(right, panR.chunk[c]));
        }
    }
    const __m128 gain = _mm_set1_ps(am);
    for (int c = 0; c < kChunks; ++c) {
        _mm_storeu_ps(sumL + kWidth * c, _mm_mul_ps(accL[c], gain));
        _mm_storeu_ps(sumR + kWidth * c, _mm_mul_ps(accR[c], gain));
    }
}

namespace {

constexpr int kWideWidth = 8;
constexpr int kWideChunks = kJoinBlock / kWideWidth;

// PanChunks for registers of eight.
struct WidePanChunks {
    __m256 chunk[kWideChunks];

    __attribute__((target("avx2"))) WidePanChunks(float start, float step) {
        if (step == 0) {
            const __m256 rest = _mm256_set1_ps(start + step);
            // Blend mask 1 takes lane 0 from start and the other seven lanes from start + 0.
            chunk[0] = _mm256_blend_ps(rest, _mm256_set1_ps(start), 1);
            for (int c = 1; c < kWideChunks; ++c) chunk[c] = rest;
            return;
        }
        float values[kJoinBlock];
        rampValues<kJoinBlock>(start, step, kJoinBlock, values);
        for (int c = 0; c < kWideChunks; ++c) chunk[c] = _mm256_loadu_ps(values + kWideWidth * c);
    }
};

}  // namespace

__attribute__((target("avx2"))) void joinSlotsLanes8(const SlotJoin* joins, int count, float am, float* sumL,
                                                     float* sumR, int n) {
    // As with four lanes, a partial block takes the plain loop.
    if (n != kJoinBlock) {
        joinSlotsPlain(joins, count, am, sumL, sumR, n);
        return;
    }
    __m256 accL[kWideChunks], accR[kWideChunks];
    for (int c = 0; c < kWideChunks; ++c) accL[c] = accR[c] = _mm256_setzero_ps();
    for (int k = 0; k < count; ++k) {
        const SlotJoin& j = joins[k];
        const WidePanChunks panL(j.panL, j.panLStep), panR(j.panR, j.panRStep);
        for (int c = 0; c < kWideChunks; ++c) {
            const __m256 level = _mm256_loadu_ps(j.level + kWideWidth * c);
            const __m256 left = _mm256_mul_ps(_mm256_loadu_ps(j.left + kWideWidth * c), level);
            const __m256 right =
                j.right == j.left ? left : _mm256_mul_ps(_mm256_loadu_ps(j.right + kWideWidth * c), level);
            accL[c] = _mm256_add_ps(accL[c], _mm256_mul_ps(left, panL.chunk[c]));
            accR[c] = _mm256_add_ps(accR[c], _mm256_mul_ps(right, panR.chunk[c]));
        }
    }
    const __m256 gain = _mm256_set1_ps(am);
    for (int c = 0; c < kWideChunks; ++c) {
        _mm256_storeu_ps(sumL + kWideWidth * c, _mm256_mul_ps(accL[c], gain));
        _mm256_storeu_ps(sumR + kWideWidth * c, _mm256_mul_ps(accR[c], gain));
    }
}

namespace slot_join_detail {

// The default clone serves processors without AVX2; the resolver calls the avx2 clone where the
// processor supports it.
__attribute__((target("default"))) void joinSlotsChosen(const SlotJoin* joins, int count, float am, float* sumL,
                                                        float* sumR, int n) {
    joinSlotsLanes4(joins, count, am, sumL, sumR, n);
}
__attribute__((target("avx2"))) void joinSlotsChosen(const SlotJoin* joins, int count, float am, float* sumL,
                                                     float* sumR, int n) {
    joinSlotsLanes8(joins, count, am, sumL, sumR, n);
}

}  // namespace slot_join_detail

// The entry point callers use; the width is chosen here so callers never test the processor.
void joinSlotsLanes(const SlotJoin* joins, int count, float am, float* sumL, float* sumR, int n) {
    slot_join_detail::joinSlotsChosen(joins, count, am, sumL, sumR, n);
}

}  // namespace corvalune
