#include "engine/core/tangent_lanes.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvalune {
namespace tangent_lanes {

// The library's tangent (that of glibc 2.36 on x86-64, which has one form
// for every processor, without fused multiply-adds), step for step: an
// argument above pi/4 is reduced in double by its nearest multiple n of pi/2
// to a head and a tail in float, and the kernel works on them with a
// polynomial in x^2, near +-pi/4 on pi/4 - |x| instead, giving -1/tan for an
// odd n. The lanes take both of the kernel's ways and keep the one the
// library takes.
constexpr double kTwoOverPiScaled = 0x1.45f306dc9c883p+23;  // 2^24 * 2 / pi
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr int32_t kQuarterPiBits = 0x3f490fda;  // above it, the argument is reduced
constexpr int32_t kNearQuarterPiBits = 0x3f2ca13f;  // above it, the kernel works on pi/4 - |x|
constexpr float kQuarterPi = 0x1.921fb4p-1f;
constexpr float kQuarterPiTail = 0x1.4442d0p-25f;
constexpr float kNearQuarterPiSpan = 0x1p-13f;
// tan x ~ x + x^3 (T0 + x^2 (T1 + ...)), the odd and even terms in x^4 apart.
constexpr float kT0 = 0x1.555556p-2f;
constexpr float kOdd[6] = {0x1.111112p-3f, 0x1.664f48p-6f, 0x1.d6d22cp-9f, 0x1.344d90p-11f, 0x1.47e88ap-14f,
                           -0x1.375cbep-16f};  // T1, T3, ... T11
constexpr float kEven[6] = {0x1.ba1ba2p-5f, 0x1.226e3ep-7f, 0x1.7dbc90p-10f, 0x1.026f72p-12f, 0x1.2b80f4p-14f,
                            0x1.b2a708p-16f};  // T2, T4, ... T12

__attribute__((target("avx2"))) inline __m256 select(__m256 mask, __m256 yes, __m256 no) {
    return _mm256_blendv_ps(no, yes, mask);
}

__attribute__((target("avx2"))) inline __m256 tangent8(__m256 x) {
    const __m256i bits = _mm256_castps_si256(x);
    const __m256i signMask = _mm256_set1_epi32(INT32_MIN);
    const __m256 reduced =
        _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_andnot_si256(signMask, bits), _mm256_set1_epi32(kQuarterPiBits)));
    const __m256i one = _mm256_set1_epi32(1), two = _mm256_set1_epi32(2);
    const __m256 zero = _mm256_setzero_ps();
    __m256i iy = one;
    __m256 y0 = x, y1 = zero;
    // The reduction by pi/2, four lanes of doubles at a time, where a lane
    // is above pi/4 (a cutoff above an eighth of the sample rate).
    if (_mm256_movemask_ps(reduced) != 0) {
        const __m256d scale = _mm256_set1_pd(kTwoOverPiScaled), halfPi = _mm256_set1_pd(kHalfPi);
        __m128i n[2];
        __m128 head[2], tail[2];
        for (int h = 0; h < 2; ++h) {
            const __m256d d = _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(x) : _mm256_extractf128_ps(x, 1));
            const __m128i i = _mm256_cvttpd_epi32(_mm256_mul_pd(d, scale));
            n[h] = _mm_srai_epi32(_mm_add_epi32(i, _mm_set1_epi32(0x800000)), 24);
            const __m256d rest = _mm256_sub_pd(d, _mm256_mul_pd(_mm256_cvtepi32_pd(n[h]), halfPi));
            head[h] = _mm256_cvtpd_ps(rest);
            tail[h] = _mm256_cvtpd_ps(_mm256_sub_pd(rest, _mm256_cvtps_pd(head[h])));
        }
        const __m256i nAll = _mm256_set_m128i(n[1], n[0]);
        iy = _mm256_castps_si256(select(
            reduced, _mm256_castsi256_ps(_mm256_sub_epi32(one, _mm256_and_si256(_mm256_add_epi32(nAll, nAll), two))),
            _mm256_castsi256_ps(one)));
        y0 = select(reduced, _mm256_set_m128(head[1], head[0]), x);
        y1 = select(reduced, _mm256_set_m128(tail[1], tail[0]), zero);
    }

    // The kernel.
    const __m256i hx = _mm256_castps_si256(y0);
    const __m256 near = _mm256_castsi256_ps(
        _mm256_cmpgt_epi32(_mm256_andnot_si256(signMask, hx), _mm256_set1_epi32(kNearQuarterPiBits)));
    const __m256 sign = _mm256_castsi256_ps(_mm256_and_si256(hx, signMask));
    const __m256 fromQuarter =
        _mm256_add_ps(_mm256_sub_ps(_mm256_set1_ps(kQuarterPiTail), _mm256_xor_ps(y1, sign)),
                      _mm256_sub_ps(_mm256_set1_ps(kQuarterPi), _mm256_xor_ps(y0, sign)));
    const __m256 xs = select(near, fromQuarter, y0);
    const __m256 ys = select(near, zero, y1);
    const __m256 z = _mm256_mul_ps(xs, xs);
    const __m256 s = _mm256_mul_ps(xs, z);
    const __m256 w = _mm256_mul_ps(z, z);
    __m256 odd = _mm256_set1_ps(kOdd[5]), even = _mm256_set1_ps(kEven[5]);
    for (int j = 4; j >= 0; --j) {
        odd = _mm256_add_ps(_mm256_mul_ps(odd, w), _mm256_set1_ps(kOdd[j]));
        even = _mm256_add_ps(_mm256_mul_ps(even, w), _mm256_set1_ps(kEven[j]));
    }
    even = _mm256_mul_ps(even, z);
    __m256 r = _mm256_mul_ps(_mm256_add_ps(even, odd), s);
    r = _mm256_add_ps(ys, _mm256_mul_ps(_mm256_add_ps(r, ys), z));
    r = _mm256_add_ps(_mm256_mul_ps(s, _mm256_set1_ps(kT0)), r);
    const __m256 sum = _mm256_add_ps(xs, r);

    const int nearLanes = _mm256_movemask_ps(near);
    const __m256 oddN = _mm256_castsi256_ps(_mm256_cmpeq_epi32(iy, _mm256_set1_epi32(-1)));
    __m256 result = sum;
    // Elsewhere with an odd n: -1 / (x + r), its parts split in high and low halves.
    if (_mm256_movemask_ps(_mm256_andnot_ps(near, oddN)) != 0) {
        const __m256 highMask = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int32_t>(0xfffff000u)));
        const __m256 sumHigh = _mm256_and_ps(sum, highMask);
        const __m256 v = _mm256_sub_ps(r, _mm256_sub_ps(sumHigh, xs));
        const __m256 a = _mm256_div_ps(_mm256_set1_ps(-1.0f), sum);
        const __m256 t = _mm256_and_ps(a, highMask);
        const __m256 u = _mm256_add_ps(_mm256_mul_ps(sumHigh, t), _mm256_set1_ps(1.0f));
        result = select(oddN, _mm256_add_ps(t, _mm256_mul_ps(_mm256_add_ps(u, _mm256_mul_ps(v, t)), a)), sum);
    }
    if (nearLanes == 0) return result;
    // Near pi/4: the sign of the kernel's argument times iy - 2 (x - (w^2 / (w + iy) - r)),
    // or, right at it, the sign times iy (1 - 2 iy x).
    const __m256i signInt = _mm256_sub_epi32(one, _mm256_and_si256(_mm256_srai_epi32(hx, 30), two));
    const __m256 signFloat = _mm256_cvtepi32_ps(signInt);
    const __m256 iyFloat = _mm256_cvtepi32_ps(iy);
    __m256 q = _mm256_div_ps(_mm256_mul_ps(sum, sum), _mm256_add_ps(sum, iyFloat));
    q = _mm256_sub_ps(xs, _mm256_sub_ps(q, r));
    const __m256 nearResult = _mm256_mul_ps(signFloat, _mm256_sub_ps(iyFloat, _mm256_add_ps(q, q)));
    const __m256 atQuarter = _mm256_mul_ps(
        _mm256_cvtepi32_ps(_mm256_mullo_epi32(signInt, iy)),
        _mm256_sub_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(iy, iy)), xs)));
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MAX));
    const __m256 rightAt = _mm256_and_ps(
        near, _mm256_cmp_ps(_mm256_and_ps(xs, absMask), _mm256_set1_ps(kNearQuarterPiSpan), _CMP_LT_OQ));
    return select(near, select(rightAt, atQuarter, nearResult), result);
}

// Eight lanes into out, those outside the lanes' range from the library.
__attribute__((target("avx2"))) inline void eight(__m256 v, float* out, int n) {
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(v, _mm256_set1_ps(kTangentLanesLow), _CMP_GE_OQ),
                                        _mm256_cmp_ps(v, _mm256_set1_ps(kTangentLanesHigh), _CMP_LE_OQ));
    alignas(32) float got[8];
    _mm256_store_ps(got, tangent8(v));
    const int mask = _mm256_movemask_ps(inside);
    if (mask != 0xff) [[unlikely]] {
        alignas(32) float in[8];
        _mm256_store_ps(in, v);
        for (int k = 0; k < n; ++k)
            if (!(mask >> k & 1)) got[k] = std::tan(in[k]);
    }
    std::memcpy(out, got, sizeof(float) * static_cast<size_t>(n));
}

// Eight arguments from x, read as two halves of four: the settling writes
// them four at a time, and one read across two writes would wait for both
// to leave for the cache.
__attribute__((target("avx2"))) inline __m256 load8(const float* x) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(x)), _mm_loadu_ps(x + 4), 1);
}

__attribute__((target("avx2"))) void run(const float* x, float* out, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) eight(load8(x + i), out + i, 8);
    if (i == count) return;
    // A last group short of eight, after full ones, takes the last eight.
    if (count >= 8) {
        eight(load8(x + count - 8), out + count - 8, 8);
        return;
    }
    // Fewer than eight: the rest of the lanes take an argument of their own.
    const __m256 fill = _mm256_set1_ps(0.5f);
    if (count == 4) {
        eight(_mm256_insertf128_ps(fill, _mm_loadu_ps(x), 0), out, 4);
        return;
    }
    alignas(32) float in[8];
    _mm256_store_ps(in, fill);
    std::memcpy(in, x, sizeof(float) * static_cast<size_t>(count));
    eight(_mm256_load_ps(in), out, count);
}

}  // namespace tangent_lanes

bool tangentLanesAvailable() {
#if defined(__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ == 36
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

void tangentLanes(const float* x, float* out, int count) {
    if (tangentLanesAvailable()) {
        tangent_lanes::run(x, out, count);
        return;
    }
    for (int i = 0; i < count; ++i) out[i] = std::tan(x[i]);
}

}  // namespace corvalune
