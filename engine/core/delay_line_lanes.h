#pragma once

#include <emmintrin.h>
#include <immintrin.h>
#include <xmmintrin.h>

#include <cstdint>

#include "engine/core/delay_line.h"

// Delay lines read side by side.

namespace corvalune {

// The four frames of a line's buffer that a tap at frame n reads, n - 2 to
// n + 1 in lanes 0 to 3 (oldest first): one load unless the read wraps round
// the buffer's end.
inline __m128 tapFrames(const DelayLine& line, int32_t n, int32_t mask) {
    const float* buffer = line.buffer.data();
    if (n >= 2 && n + 1 <= mask) return _mm_loadu_ps(buffer + n - 2);
    return _mm_set_ps(buffer[(n + 1) & mask], buffer[n & mask], buffer[(n - 1) & mask], buffer[(n - 2) & mask]);
}

// DelayLine::tap of four lines at once, in vector lanes with the scalar
// operations lane by lane, so each lane is that line's own read to the bit.
// The lines are pushed together, so they share their write position and
// length, taken once by the caller (in lanes 0 to 3: line0, line1, ...).
inline __m128 tapFour(const DelayLine& line0, const DelayLine& line1, const DelayLine& line2, const DelayLine& line3,
                      int32_t write, int32_t mask, __m128 length) {
    const DelayLine* const lines[4] = {&line0, &line1, &line2, &line3};
    const __m128 half = _mm_set1_ps(0.5f), twoAndHalf = _mm_set1_ps(2.5f), two = _mm_set1_ps(2.0f);
    const __m128 oneAndHalf = _mm_set1_ps(1.5f);
    const __m128i whole = _mm_cvttps_epi32(length);
    const __m128 t = _mm_sub_ps(length, _mm_cvtepi32_ps(whole));
    // Where each line's read sits (frame p1 of the spline).
    alignas(16) int32_t newest[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(newest), _mm_sub_epi32(_mm_set1_epi32(write - 1), whole));
    __m128 frames[4];
    for (int k = 0; k < 4; ++k) frames[k] = tapFrames(*lines[k], newest[k], mask);
    // Rows of lines to rows of the frames p3, p2, p1, p0.
    _MM_TRANSPOSE4_PS(frames[0], frames[1], frames[2], frames[3]);
    const __m128 a = frames[3], b = frames[2], c = frames[1], d = frames[0];
    // p1 + t * (0.5 (p2 - p0) + t * ((p0 - 2.5 p1 + 2 p2 - 0.5 p3) + t * (1.5 (p1 - p2) + 0.5 (p3 - p0))))
    const __m128 c3 = _mm_add_ps(_mm_mul_ps(oneAndHalf, _mm_sub_ps(b, c)), _mm_mul_ps(half, _mm_sub_ps(d, a)));
    const __m128 c2 =
        _mm_sub_ps(_mm_add_ps(_mm_sub_ps(a, _mm_mul_ps(twoAndHalf, b)), _mm_mul_ps(two, c)), _mm_mul_ps(half, d));
    const __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(c, a));
    const __m128 x = t;
    return _mm_add_ps(b, _mm_mul_ps(x, _mm_add_ps(c1, _mm_mul_ps(x, _mm_add_ps(c2, _mm_mul_ps(x, c3))))));
}

// Line k of eight, held side by side or pointed at.
inline const DelayLine& lineAt(const DelayLine* lines, int k) { return lines[k]; }
inline const DelayLine& lineAt(const DelayLine* const* lines, int k) { return *lines[k]; }

// tapFour of eight lines in one AVX2 register (lanes 0 to 7: lines 0 to 7):
// the four frames of line k and of line k + 4 share a row, so one in-lane
// transpose serves both halves. Only code built for AVX2 may call it.
template <class Lines>
__attribute__((target("avx2"))) inline __m256 tapEight(Lines lines, int32_t write, int32_t mask, __m256 length) {
    const __m256 half = _mm256_set1_ps(0.5f), twoAndHalf = _mm256_set1_ps(2.5f), two = _mm256_set1_ps(2.0f);
    const __m256 oneAndHalf = _mm256_set1_ps(1.5f);
    const __m256i whole = _mm256_cvttps_epi32(length);
    const __m256 t = _mm256_sub_ps(length, _mm256_cvtepi32_ps(whole));
    alignas(32) int32_t newest[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(newest), _mm256_sub_epi32(_mm256_set1_epi32(write - 1), whole));
    __m128 frames[8];
    for (int k = 0; k < 8; ++k) frames[k] = tapFrames(lineAt(lines, k), newest[k], mask);
    __m256 row[4];
    for (int k = 0; k < 4; ++k) row[k] = _mm256_set_m128(frames[k + 4], frames[k]);
    // Rows of lines to rows of the frames p3, p2, p1, p0 (_MM_TRANSPOSE4_PS in each half).
    const __m256 t0 = _mm256_unpacklo_ps(row[0], row[1]), t1 = _mm256_unpacklo_ps(row[2], row[3]);
    const __m256 t2 = _mm256_unpackhi_ps(row[0], row[1]), t3 = _mm256_unpackhi_ps(row[2], row[3]);
    const __m256 d = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 c = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 b = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 a = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 c3 =
        _mm256_add_ps(_mm256_mul_ps(oneAndHalf, _mm256_sub_ps(b, c)), _mm256_mul_ps(half, _mm256_sub_ps(d, a)));
    const __m256 c2 = _mm256_sub_ps(_mm256_add_ps(_mm256_sub_ps(a, _mm256_mul_ps(twoAndHalf, b)), _mm256_mul_ps(two, c)),
                                    _mm256_mul_ps(half, d));
    const __m256 c1 = _mm256_mul_ps(half, _mm256_sub_ps(c, a));
    return _mm256_add_ps(b, _mm256_mul_ps(t, _mm256_add_ps(c1, _mm256_mul_ps(t, _mm256_add_ps(c2, _mm256_mul_ps(t, c3))))));
}

// The same with the lengths and reads in memory, so that code built without
// AVX2 can hold the call (it may run only where the processor has AVX2).
__attribute__((target("avx2"))) inline void tapEightInto(const DelayLine* const* lines, int32_t write, int32_t mask,
                                                         const float* length, float* out) {
    _mm256_storeu_ps(out, tapEight(lines, write, mask, _mm256_loadu_ps(length)));
}

// The same with the lengths of lines 0 to 3 and 4 to 7 in two registers.
__attribute__((target("avx2"))) inline void tapEightInto(const DelayLine* const* lines, int32_t write, int32_t mask,
                                                         __m128 lengthLow, __m128 lengthHigh, float* out) {
    _mm256_storeu_ps(out, tapEight(lines, write, mask, _mm256_set_m128(lengthHigh, lengthLow)));
}

}  // namespace corvalune
