#pragma once

#include <immintrin.h>

#include <cstdint>

#include "engine/core/lane_taps.h"

// The reader's Catmull-Rom for eight reads at once, one per AVX2 lane: the
// same operations in the same order as cubicFrame() (one of them written as
// its exact equal, noted where it is), so each lane holds the bits the scalar
// reader gives for its frame and fraction.

namespace corvalune {

// Catmull-Rom through each lane's four frames at its fraction t.
__attribute__((target("avx2"))) inline __m256 cubicLanes(const LaneTapQuad& y, __m256 t) {
    const __m256 half = _mm256_set1_ps(0.5f), oneAndHalf = _mm256_set1_ps(1.5f), two = _mm256_set1_ps(2.0f);
    const __m256 twoAndHalf = _mm256_set1_ps(2.5f);
    const __m256 ym1 = y.before, y0 = y.at, y1 = y.next, y2 = y.after;
    const __m256 a =
        _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(y2, ym1), half), _mm256_mul_ps(_mm256_sub_ps(y0, y1), oneAndHalf));
    // -0.5 y2 + 2 y1 as 2 y1 - 0.5 y2: negation is exact and x + -z is x - z,
    // so the bits are the same, with one constant fewer held in a register.
    const __m256 b = _mm256_add_ps(
        _mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(two, y1), _mm256_mul_ps(half, y2)), _mm256_mul_ps(twoAndHalf, y0)),
        ym1);
    const __m256 c = _mm256_mul_ps(_mm256_sub_ps(y1, ym1), half);
    return _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(a, t), b), t), c), t),
                         y0);
}

// The same from each lane's row of coefficients (cubicRow): `row` holds a,
// b, c and y0 of the eight lanes in its four fields, in that order.
__attribute__((target("avx2"))) inline __m256 cubicRowLanes(const LaneTapQuad& row, __m256 t) {
    const __m256 a = row.before, b = row.at, c = row.next, y0 = row.after;
    return _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(a, t), b), t), c), t),
                         y0);
}

// index[k]: the frame lane k reads around in data (as readFrame() picks it),
// t: its fraction.
template <class Index>
__attribute__((target("avx2"))) inline __m256 cubicFrameLanes(const float* data, const Index* index, __m256 t) {
    return cubicLanes(loadTapQuads(data, index), t);
}

}  // namespace corvalune
