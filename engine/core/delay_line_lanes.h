#pragma once

#include <emmintrin.h>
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

}  // namespace corvalune
