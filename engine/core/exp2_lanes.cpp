#include "engine/core/exp2_lanes.h"

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/library_exp2_table.h"

namespace corvalune {
namespace exp2_lanes {

// The library's exp2f (glibc 2.36, the form it picks on processors with FMA),
// step for step: x split into k / 32 and a rest r (|r| <= 1/64) by adding
// and taking away a shift that rounds to 32nds, 2^(k/32) taken from the table
// and scaled in its exponent bits, 2^r from a cubic, all in double and
// rounded to float once.
constexpr double kRoundingShift = 0x1.8p+52 / 32;
// 2^r - 1 ~ ((c0 r + c1) r + c2) r.
constexpr double kCubic[3] = {std::bit_cast<double>(uint64_t{0x3fac6af84b912394}),
                              std::bit_cast<double>(uint64_t{0x3fcebfce50fac4f3}),
                              std::bit_cast<double>(uint64_t{0x3fe62e42ff0c52d6})};

__attribute__((target("avx2,fma"))) inline __m128 exp2Four(__m128 x) {
    const __m256d shift = _mm256_set1_pd(kRoundingShift);
    const __m256d xd = _mm256_cvtps_pd(x);
    __m256d kd = _mm256_add_pd(xd, shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shift);
    const __m256d r = _mm256_sub_pd(xd, kd);
    constexpr uint64_t kMask = (uint64_t{1} << kLibraryExp2TableBits) - 1;
    alignas(32) uint64_t k[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(k), ki);
    const __m256i entry = _mm256_set_epi64x(
        static_cast<int64_t>(kLibraryExp2Table[k[3] & kMask]), static_cast<int64_t>(kLibraryExp2Table[k[2] & kMask]),
        static_cast<int64_t>(kLibraryExp2Table[k[1] & kMask]), static_cast<int64_t>(kLibraryExp2Table[k[0] & kMask]));
    const __m256d s =
        _mm256_castsi256_pd(_mm256_add_epi64(entry, _mm256_slli_epi64(ki, 52 - kLibraryExp2TableBits)));
    const __m256d z = _mm256_fmadd_pd(_mm256_set1_pd(kCubic[0]), r, _mm256_set1_pd(kCubic[1]));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(kCubic[2]), r, _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    return _mm256_cvtpd_ps(_mm256_mul_pd(y, s));
}

// Four lanes into out, those outside the lanes' range from the library.
__attribute__((target("avx2,fma"))) inline void four(__m128 v, float* out, int n) {
    const __m128 size = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(INT32_MAX)));
    const int mask = _mm_movemask_ps(_mm_cmp_ps(size, _mm_set1_ps(kExp2LanesLimit), _CMP_LT_OQ));
    alignas(16) float got[4];
    _mm_store_ps(got, exp2Four(v));
    if (mask != 0xf) [[unlikely]] {
        alignas(16) float in[4];
        _mm_store_ps(in, v);
        for (int k = 0; k < n; ++k)
            if (!(mask >> k & 1)) got[k] = std::exp2(in[k]);
    }
    std::memcpy(out, got, sizeof(float) * static_cast<size_t>(n));
}

__attribute__((target("avx2,fma"))) void run(const float* x, float* out, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) four(_mm_loadu_ps(x + i), out + i, 4);
    if (i == count) return;
    alignas(16) float in[4] = {};
    std::memcpy(in, x + i, sizeof(float) * static_cast<size_t>(count - i));
    four(_mm_load_ps(in), out + i, count - i);
}

}  // namespace exp2_lanes

bool exp2LanesAvailable() {
#if defined(__GLIBC__) && __GLIBC__ == 2 && __GLIBC_MINOR__ == 36
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

void exp2Lanes(const float* x, float* out, int count) {
    if (exp2LanesAvailable()) {
        exp2_lanes::run(x, out, count);
        return;
    }
    for (int i = 0; i < count; ++i) out[i] = std::exp2(x[i]);
}

}  // namespace corvalune
