#pragma once

#include <immintrin.h>

#include <cstdint>

// Table reads for eight vector lanes without hardware gathers. Each lane's
// taps lie next to each other, so one short load per lane and a transpose
// bring them into the lanes; on processors whose gathers are microcoded (an
// 8-lane gather there costs about as much as thirty scalar loads) this is
// what keeps the vector path faster than the scalar one, and on the others it
// costs no more. Only the loads differ: the values, and so every result built
// from them, are the gather's.

namespace corvalune {

// The two neighbours table[k], table[k + 1] of each lane's index k: one 64-bit
// load per lane, then the evens and odds split out in lane order.
struct LaneTapPair {
    __m256 at;    // table[k]
    __m256 next;  // table[k + 1]
};

// (Helpers rather than lambdas: a lambda does not take on the target of the
// function it is written in.)
inline __m128 loadTwoPairs(const float* a, const float* b) {
    return _mm_loadh_pi(_mm_castsi128_ps(_mm_loadu_si64(a)), reinterpret_cast<const __m64*>(b));
}

// The indices are table positions, never below 0: read as unsigned values
// they go into the load addresses as they are, with no widening step.
__attribute__((target("avx2"))) inline LaneTapPair loadTapPairs(const float* table, __m256i k) {
    alignas(32) uint32_t i[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), k);
    // Lanes 0, 1 and 4, 5 share a register, as do 2, 3 and 6, 7: the in-lane
    // shuffle below then leaves the lanes in order.
    const __m256 a =
        _mm256_set_m128(loadTwoPairs(table + i[4], table + i[5]), loadTwoPairs(table + i[0], table + i[1]));
    const __m256 b =
        _mm256_set_m128(loadTwoPairs(table + i[6], table + i[7]), loadTwoPairs(table + i[2], table + i[3]));
    return {_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))};
}

// The four neighbours table[k - 1] .. table[k + 2] of each lane's index k: one
// 128-bit load per lane, then a 4x4 transpose in each half (lanes 0-3 in the
// low half, 4-7 in the high one).
struct LaneTapQuad {
    __m256 before;  // table[k - 1]
    __m256 at;      // table[k]
    __m256 next;    // table[k + 1]
    __m256 after;   // table[k + 2]
};

__attribute__((target("avx2"))) inline __m256 loadTwoRows(const float* low, const float* high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

// The quads of eight lanes from their rows: row k holds the four taps of
// lane k in its low half and of lane k + 4 in its high one.
__attribute__((target("avx2"))) inline LaneTapQuad tapQuadsFromRows(__m256 r0, __m256 r1, __m256 r2, __m256 r3) {
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);
    return {_mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2)),
            _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0)), _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2))};
}

// (Indices of either width: 64-bit ones go into addresses as they are, where
// 32-bit ones each take a widening first.)
template <class Index>
__attribute__((target("avx2"))) inline LaneTapQuad loadTapQuads(const float* table, const Index* index) {
    return tapQuadsFromRows(loadTwoRows(table + index[0] - 1, table + index[4] - 1),
                            loadTwoRows(table + index[1] - 1, table + index[5] - 1),
                            loadTwoRows(table + index[2] - 1, table + index[6] - 1),
                            loadTwoRows(table + index[3] - 1, table + index[7] - 1));
}

}  // namespace corvalune
