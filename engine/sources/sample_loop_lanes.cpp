#include "engine/sources/sample_loop_lanes.h"

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/library_exp2_table.h"
#include "engine/sources/sample_loop.h"
#include "engine/sources/sample_reader_lanes.h"

namespace corvalune {
namespace {

// Runs are padded to whole registers of eight floats.
constexpr int kPaddedRun = (kLongestLoopLanesRun + 7) & ~7;

// The float exponential of the maths library on processors with FMA, step
// for step, so that four lanes of it give the library's bits: x / ln 2 split
// into k / 32 and a rest r (|r| <= 1/64, in 32nds), 2^(k/32) taken from a
// table and scaled in its exponent bits, 2^(r/32) from a cubic, all in double
// and rounded to float once. Arguments here stay within +-kMaxLoopSlope, far
// from the overflow and underflow the library checks for.
constexpr double kThirtyTwoOverLn2 = std::bit_cast<double>(uint64_t{0x40471547652b82fe});
// 2^(r/32) - 1 ~ ((c0 r + c1) r + c2) r.
constexpr double kExpCubic[3] = {std::bit_cast<double>(uint64_t{0x3ebc6af84b912394}),
                                 std::bit_cast<double>(uint64_t{0x3f2ebfce50fac4f3}),
                                 std::bit_cast<double>(uint64_t{0x3f962e42ff0c52d6})};
// Added to a double below 2^51 in size, leaves its nearest integer in the low bits.
constexpr double kRoundingShift = 0x1.8p52;

__attribute__((target("avx2,fma"))) inline __m128 expLanes(__m128 x) {
    const __m256d shift = _mm256_set1_pd(kRoundingShift), scale = _mm256_set1_pd(kThirtyTwoOverLn2);
    const __m256d xd = _mm256_cvtps_pd(x);
    __m256d kd = _mm256_fmadd_pd(xd, scale, shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shift);
    const __m256d r = _mm256_fmsub_pd(scale, xd, kd);
    // The table read by scalar loads (a gather is slower on some
    // processors); the level compensation moves slowly, so mostly all four
    // lanes read the same entry.
    constexpr uint64_t kMask = (uint64_t{1} << kLibraryExp2TableBits) - 1;
    const __m128i low = _mm256_castsi256_si128(ki);
    const uint64_t k0 = static_cast<uint64_t>(_mm_cvtsi128_si64(low)) & kMask;
    __m256i entry;
    const __m256i same = _mm256_cmpeq_epi64(ki, _mm256_permute4x64_epi64(ki, 0));
    if (_mm256_movemask_pd(_mm256_castsi256_pd(same)) == 0xf) [[likely]] {
        entry = _mm256_set1_epi64x(static_cast<int64_t>(kLibraryExp2Table[k0]));
    } else {
        const __m128i high = _mm256_extracti128_si256(ki, 1);
        const uint64_t k1 = static_cast<uint64_t>(_mm_extract_epi64(low, 1)) & kMask;
        const uint64_t k2 = static_cast<uint64_t>(_mm_cvtsi128_si64(high)) & kMask;
        const uint64_t k3 = static_cast<uint64_t>(_mm_extract_epi64(high, 1)) & kMask;
        entry = _mm256_set_epi64x(
            static_cast<int64_t>(kLibraryExp2Table[k3]), static_cast<int64_t>(kLibraryExp2Table[k2]),
            static_cast<int64_t>(kLibraryExp2Table[k1]), static_cast<int64_t>(kLibraryExp2Table[k0]));
    }
    const __m256d s = _mm256_castsi256_pd(_mm256_add_epi64(entry, _mm256_slli_epi64(ki, 52 - kLibraryExp2TableBits)));
    const __m256d z = _mm256_fmadd_pd(_mm256_set1_pd(kExpCubic[0]), r, _mm256_set1_pd(kExpCubic[1]));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_fmadd_pd(_mm256_set1_pd(kExpCubic[2]), r, _mm256_set1_pd(1.0));
    y = _mm256_fmadd_pd(z, r2, y);
    return _mm256_cvtpd_ps(_mm256_mul_pd(y, s));
}

// loopSlopeGain() at four playheads.
__attribute__((target("avx2,fma"))) inline __m128 slopeGainLanes(float slope, const double* position,
                                                                 double loopStart) {
    const __m256d low = _mm256_set1_pd(-kMaxLoopSlope), high = _mm256_set1_pd(kMaxLoopSlope);
    __m256d e = _mm256_mul_pd(_mm256_set1_pd(static_cast<double>(slope)),
                              _mm256_sub_pd(_mm256_loadu_pd(position), _mm256_set1_pd(loopStart)));
    // As std::clamp: below the low end the low end, else above the high end the high end.
    e = _mm256_blendv_pd(e, high, _mm256_cmp_pd(high, e, _CMP_LT_OQ));
    e = _mm256_blendv_pd(e, low, _mm256_cmp_pd(e, low, _CMP_LT_OQ));
    return expLanes(_mm256_cvtpd_ps(e));
}

// readPoint() at four playheads, on a copy of fewer than 2^31 frames.
__attribute__((target("avx2,fma"))) inline void readPointLanes(const Reader& reader, const double* position,
                                                               int32_t* index, float* fraction) {
    __m256d q = _mm256_mul_pd(_mm256_load_pd(position), _mm256_set1_pd(reader.scale));
    // Not at or above 0 (not a number included): +0.
    q = _mm256_and_pd(q, _mm256_cmp_pd(q, _mm256_setzero_pd(), _CMP_GE_OQ));
    const __m256d lastFrame = _mm256_set1_pd(reader.last);
    q = _mm256_blendv_pd(q, lastFrame, _mm256_cmp_pd(q, lastFrame, _CMP_GT_OQ));
    const __m128i i = _mm256_cvttpd_epi32(q);
    _mm_store_si128(reinterpret_cast<__m128i*>(index), i);
    _mm_store_ps(fraction, _mm256_cvtpd_ps(_mm256_sub_pd(q, _mm256_cvtepi32_pd(i))));
}

// The reads at eight playheads as readFrame() gives them, both channels (the
// right one the left's for a mono sample).
struct FrameLanes {
    __m256 left;
    __m256 right;
};

__attribute__((target("avx2,fma"))) inline FrameLanes readFrameLanes(const Reader& reader, const double* position) {
    alignas(32) int32_t index[8];
    alignas(32) float fraction[8];
    readPointLanes(reader, position, index, fraction);
    readPointLanes(reader, position + 4, index + 4, fraction + 4);
    const __m256 t = _mm256_load_ps(fraction);
    const __m256 left = cubicFrameLanes(reader.left, index, t);
    return {left, reader.right ? cubicFrameLanes(reader.right, index, t) : left};
}

// loopCrossfade() at eight playheads, applied to the lanes whose bit is set
// in `fading` and no others.
__attribute__((target("avx2,fma"))) inline void crossfadeLanes(const Reader& reader, const SampleSettings& st,
                                                               const double* position, uint32_t fading,
                                                               FrameLanes& frame) {
    const __m256d seam = _mm256_set1_pd(st.loopEnd - st.crossfade), length = _mm256_set1_pd(st.crossfade);
    const __m256d one = _mm256_set1_pd(1.0), twice = _mm256_set1_pd(2 * static_cast<double>(st.correlation));
    const __m256d start = _mm256_set1_pd(st.loopStart);
    alignas(32) double head[8];
    __m128 tailGain[2], headGain[2];
    for (int k = 0; k < 2; ++k) {
        const __m256d m = _mm256_sub_pd(_mm256_load_pd(position + 4 * k), seam);
        // As std::min(1.0, m / length).
        const __m256d u = _mm256_min_pd(_mm256_div_pd(m, length), one);
        const __m256d v = _mm256_sub_pd(one, u);
        const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(twice, u), v), _mm256_mul_pd(u, u)),
                                          _mm256_mul_pd(v, v));
        const __m256d norm = _mm256_div_pd(one, _mm256_sqrt_pd(sum));
        _mm256_store_pd(head + 4 * k, _mm256_add_pd(start, m));
        tailGain[k] = _mm256_cvtpd_ps(_mm256_mul_pd(v, norm));
        headGain[k] = _mm256_cvtpd_ps(_mm256_mul_pd(u, norm));
        // Without a slope the head's level gain is exp(0), 1.
        if (st.slope != 0) headGain[k] = _mm_mul_ps(headGain[k], slopeGainLanes(st.slope, head + 4 * k, st.loopStart));
    }
    const __m256 tail = _mm256_set_m128(tailGain[1], tailGain[0]);
    const __m256 gain = _mm256_set_m128(headGain[1], headGain[0]);
    const FrameLanes h = readFrameLanes(reader, head);
    const __m256 laneBits =
        _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(fading)),
                                                                _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)),
                                               _mm256_setzero_si256()));
    frame.left = _mm256_blendv_ps(
        frame.left, _mm256_add_ps(_mm256_mul_ps(frame.left, tail), _mm256_mul_ps(h.left, gain)), laneBits);
    frame.right = _mm256_blendv_ps(
        frame.right, _mm256_add_ps(_mm256_mul_ps(frame.right, tail), _mm256_mul_ps(h.right, gain)), laneBits);
}

}  // namespace

__attribute__((target("avx2,fma"))) void renderLoopRunLanes(SamplePlayback& pb, const Sample& sample,
                                                            const Reader& reader, const SampleSettings& st,
                                                            const SampleRun& run, int n, float* heard, float* left,
                                                            float* right) {
    const double last = static_cast<double>(sample.frames) - 1;
    const double cycle = st.loopEnd - st.loopStart - st.crossfade;
    const bool crossfades = st.crossfade > 1;

    // The playhead moves one sample after another: where each sample reads,
    // and the gain ramp. The steps are taken first without the check against
    // the last frame, which as a select would make each position wait for
    // the one before it twice as long. Unless one went back into a shortened
    // loop, the positions after the first are the steps themselves, and
    // (with the step past the run, kept after them) are checked at once; where
    // one did reach the last frame (a loop moved onto the sample's end), or
    // went back into the loop, the run is stepped again with the check.
    alignas(32) double position[kPaddedRun + 4];
    alignas(32) float gain[kPaddedRun];
    const float step = run.step, gainStep = run.gainStep;
    double p = pb.position;
    float g = run.gain;
    bool reentered = false;
    for (int t = 0; t < n; ++t) {
        if (p >= st.loopEnd && cycle > 0) [[unlikely]] {
            p = loopReentry(st, p, cycle);
            reentered = true;
        }
        position[t] = p;
        gain[t] = g;
        g += gainStep;
        p = loopStep(st, p, step);
    }
    // The rest of the last register reads where the last sample does.
    const int padded = (n + 7) & ~7;
    for (int t = n; t < padded; ++t) position[t] = position[n - 1];
    position[padded] = p;
    const __m256d lastFrame = _mm256_set1_pd(last);
    __m256d reached = _mm256_setzero_pd();
    for (int t = 0; t < padded; t += 4)
        reached = _mm256_or_pd(reached, _mm256_cmp_pd(_mm256_loadu_pd(position + t + 1), lastFrame, _CMP_NLT_UQ));
    if (reentered || _mm256_movemask_pd(reached) != 0) [[unlikely]] {
        p = pb.position;
        for (int t = 0; t < n; ++t) {
            if (p >= st.loopEnd && cycle > 0) p = loopReentry(st, p, cycle);
            position[t] = p;
            p = loopAdvance(st, p, step, last);
        }
        for (int t = n; t < padded; ++t) position[t] = position[n - 1];
    }
    pb.position = p;

    // The reads, their level compensation and, at the seam, the crossfade,
    // eight samples at a time.
    const __m256d seam = _mm256_set1_pd(st.loopEnd - st.crossfade);
    alignas(32) float l[kPaddedRun], r[kPaddedRun];
    for (int t = 0; t < padded; t += 8) {
        FrameLanes frame = readFrameLanes(reader, position + t);
        if (st.slope != 0) {
            const __m256 s = _mm256_set_m128(slopeGainLanes(st.slope, position + t + 4, st.loopStart),
                                             slopeGainLanes(st.slope, position + t, st.loopStart));
            frame.left = _mm256_mul_ps(frame.left, s);
            frame.right = _mm256_mul_ps(frame.right, s);
        }
        if (crossfades) {
            const int past = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_load_pd(position + t), seam, _CMP_GE_OQ)) |
                             _mm256_movemask_pd(_mm256_cmp_pd(_mm256_load_pd(position + t + 4), seam, _CMP_GE_OQ)) << 4;
            const uint32_t fading = static_cast<uint32_t>(past) & ((uint32_t{1} << std::min(8, n - t)) - 1);
            if (fading != 0) crossfadeLanes(reader, st, position + t, fading, frame);
        }
        _mm256_store_ps(l + t, frame.left);
        _mm256_store_ps(r + t, frame.right);
    }

    // Added to the zero the scalar path starts each sample from (which turns
    // -0 into +0), halved for what is heard, and ramped.
    const int whole = n & ~7;
    const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps(0.5f);
    for (int t = 0; t < whole; t += 8) {
        const __m256 a = _mm256_add_ps(zero, _mm256_load_ps(l + t));
        const __m256 b = _mm256_add_ps(zero, _mm256_load_ps(r + t));
        const __m256 ramp = _mm256_load_ps(gain + t);
        _mm256_storeu_ps(heard + t, _mm256_mul_ps(half, _mm256_add_ps(a, b)));
        _mm256_storeu_ps(left + t, _mm256_mul_ps(a, ramp));
        _mm256_storeu_ps(right + t, _mm256_mul_ps(b, ramp));
    }
    for (int t = whole; t < n; ++t) {
        const float a = 0.0f + l[t], b = 0.0f + r[t];
        heard[t] = 0.5f * (a + b);
        left[t] = a * gain[t];
        right[t] = b * gain[t];
    }
}

__attribute__((target("avx2,fma"))) void loopSlopeGainsLanes(float slope, const double* position, double loopStart,
                                                             int n, float* gain) {
    int t = 0;
    for (; t + 4 <= n; t += 4) _mm_storeu_ps(gain + t, slopeGainLanes(slope, position + t, loopStart));
    if (t == n) return;
    alignas(32) double rest[4] = {loopStart, loopStart, loopStart, loopStart};
    alignas(16) float out[4];
    for (int k = t; k < n; ++k) rest[k - t] = position[k];
    _mm_store_ps(out, slopeGainLanes(slope, rest, loopStart));
    for (int k = t; k < n; ++k) gain[k] = out[k - t];
}

}  // namespace corvalune
