#include "engine/sources/sample_grains.h"

#include <immintrin.h>

#include "engine/core/lane_taps.h"
#include "engine/core/lane_transpose.h"

// The grains' lane form: the eight grains of a voice side by side in AVX2
// lanes, chosen at run time where the processor has them.

namespace corvalune {
namespace grain_detail {
namespace {

// Catmull-Rom through the frames around each lane's index, as cubicFrame().
__attribute__((target("avx2"))) inline __m256 cubicLanes(const float* data, const int64_t* index, __m256 t) {
    const __m256 half = _mm256_set1_ps(0.5f), oneAndHalf = _mm256_set1_ps(1.5f), two = _mm256_set1_ps(2.0f);
    const __m256 twoAndHalf = _mm256_set1_ps(2.5f), minusHalf = _mm256_set1_ps(-0.5f);
    const LaneTapQuad y = loadTapQuads(data, index);
    const __m256 ym1 = y.before, y0 = y.at, y1 = y.next, y2 = y.after;
    const __m256 a = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(y2, ym1), half),
                                   _mm256_mul_ps(_mm256_sub_ps(y0, y1), oneAndHalf));
    const __m256 b = _mm256_add_ps(
        _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(minusHalf, y2), _mm256_mul_ps(two, y1)),
                      _mm256_mul_ps(twoAndHalf, y0)),
        ym1);
    const __m256 c = _mm256_mul_ps(_mm256_sub_ps(y1, ym1), half);
    return _mm256_add_ps(
        _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(a, t), b), t), c), t), y0);
}

// Each sounding grain one step on: its playhead moves, and it ends when its
// last sample has played or the playhead has reached the sample's end (a
// grain with 1 left ends either way: 1 - 1 is 0). As renderGrains does it.
__attribute__((target("avx2"))) inline void advanceGrainLanes(double* position, int32_t* remaining, __m256 active,
                                                              float step, double last) {
    const __m256i sounding = _mm256_castps_si256(active);
    const __m256d stepD = _mm256_set1_pd(static_cast<double>(step)), lastD = _mm256_set1_pd(last);
    __m256 ended[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i half = h == 0 ? _mm256_castsi256_si128(sounding) : _mm256_extracti128_si256(sounding, 1);
        const __m256d moving = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(half));
        __m256d p = _mm256_load_pd(position + 4 * h);
        p = _mm256_blendv_pd(p, _mm256_add_pd(p, stepD), moving);
        _mm256_store_pd(position + 4 * h, p);
        ended[h] = _mm256_castpd_ps(_mm256_and_pd(moving, _mm256_cmp_pd(p, lastD, _CMP_GE_OQ)));
    }
    // The two halves' 64-bit masks as eight 32-bit ones in grain order: the
    // shuffle leaves grains 0, 1, 4, 5 | 2, 3, 6, 7, the permute puts them right.
    const __m256i end = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(ended[0], ended[1], _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i r = _mm256_load_si256(reinterpret_cast<const __m256i*>(remaining));
    const __m256i counted = _mm256_andnot_si256(end, _mm256_sub_epi32(r, _mm256_set1_epi32(1)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(remaining), _mm256_blendv_epi8(r, counted, sounding));
}

// Up to eight samples' grain parts summed and put out: parts[j] holds the
// eight grains' parts of sample j. Each sample's sum takes its grains one
// after another from +0, as the scalar form adds them, but the eight samples
// side by side; only the first `count` samples are written.
__attribute__((target("avx2"))) inline void sumGrainParts(const float (*partsL)[kGrainCount],
                                                          const float (*partsR)[kGrainCount], const float* gains,
                                                          int count, float* heard, float* left, float* right) {
    __m256 l[kGrainCount], r[kGrainCount];
    for (int j = 0; j < kGrainCount; ++j) {
        l[j] = _mm256_load_ps(partsL[j]);
        r[j] = _mm256_load_ps(partsR[j]);
    }
    transposeLanes8(l);
    transposeLanes8(r);
    __m256 sumL = _mm256_setzero_ps(), sumR = _mm256_setzero_ps();
    for (int k = 0; k < kGrainCount; ++k) {
        sumL = _mm256_add_ps(sumL, l[k]);
        sumR = _mm256_add_ps(sumR, r[k]);
    }
    const __m256 g = _mm256_load_ps(gains);
    const __m256 h = _mm256_mul_ps(_mm256_set1_ps(0.5f), _mm256_add_ps(sumL, sumR));
    const __m256 outL = _mm256_mul_ps(sumL, g), outR = _mm256_mul_ps(sumR, g);
    if (count == kGrainCount) {
        _mm256_storeu_ps(heard, h);
        _mm256_storeu_ps(left, outL);
        _mm256_storeu_ps(right, outR);
        return;
    }
    alignas(32) float out[3][kGrainCount];
    _mm256_store_ps(out[0], h);
    _mm256_store_ps(out[1], outL);
    _mm256_store_ps(out[2], outR);
    std::copy(out[0], out[0] + count, heard);
    std::copy(out[1], out[1] + count, left);
    std::copy(out[2], out[2] + count, right);
}

}  // namespace

// A sub-block of Grains with the eight grains side by side in vector lanes,
// each lane doing the scalar read's operations; the sums still take the
// grains one after another in their order (a silent grain adds +0, which
// changes no sum). The output as renderGrains, one sample at a time under
// the gain ramp, would give it. False where the processor lacks AVX2 or the
// copy is empty or too long for 32-bit indices: then the scalar path plays.
__attribute__((target("default"))) bool grainLanes(SamplePlayback&, const Sample&, const SampleSettings&,
                                                          float, int, float, float, float*, float*, float*) {
    return false;
}

__attribute__((target("avx2"))) bool grainLanes(SamplePlayback& pb, const Sample& sample,
                                                       const SampleSettings& st, float step, int n, float gain,
                                                       float gainStep, float* heard, float* left, float* right) {
    const Reader reader = readerFor(sample, step);
    if (reader.last < 0 || reader.last > 2e9) return false;
    const double last = static_cast<double>(sample.frames) - 1;

    alignas(32) double position[kGrainCount];
    alignas(32) float windowSin[kGrainCount], windowCos[kGrainCount], stepSin[kGrainCount], stepCos[kGrainCount];
    alignas(32) float panL[kGrainCount], panR[kGrainCount];
    alignas(32) int32_t remaining[kGrainCount];
    auto load = [&](int k) {
        const Grain& g = pb.grains[k];
        position[k] = g.position;
        windowSin[k] = g.windowSin;
        windowCos[k] = g.windowCos;
        stepSin[k] = g.stepSin;
        stepCos[k] = g.stepCos;
        panL[k] = g.panL;
        panR[k] = g.panR;
        remaining[k] = g.remaining;
    };
    for (int k = 0; k < kGrainCount; ++k) load(k);

    const __m256d scale = _mm256_set1_pd(reader.scale);
    const __m256d copyLast = _mm256_set1_pd(reader.last);
    const __m256d zeroD = _mm256_setzero_pd();
    const __m256 grainGain = _mm256_set1_ps(st.grainGain);
    pb.oldGain = 0;
    // The grains' parts of up to eight samples, summed together by sumGrainParts
    // (rows past a short run's end hold zeros or older parts, never put out).
    alignas(32) float partsL[kGrainCount][kGrainCount] = {}, partsR[kGrainCount][kGrainCount] = {};
    alignas(32) float gains[kGrainCount] = {};
    for (int t = 0; t < n; ++t) {
        const int j = t % kGrainCount;
        const int started = scheduleGrain(pb, st, last, step, [&](int k) { return remaining[k] <= 0; });
        if (started >= 0) load(started);

        // The read position of each grain in the copy, clamped inside it.
        __m128i whole[2];
        __m128 fraction[2];
        for (int h = 0; h < 2; ++h) {
            __m256d p = _mm256_mul_pd(_mm256_load_pd(position + 4 * h), scale);
            p = _mm256_and_pd(p, _mm256_cmp_pd(p, zeroD, _CMP_GE_OQ));
            p = _mm256_blendv_pd(p, copyLast, _mm256_cmp_pd(p, copyLast, _CMP_GT_OQ));
            whole[h] = _mm256_cvttpd_epi32(p);
            fraction[h] = _mm256_cvtpd_ps(_mm256_sub_pd(p, _mm256_cvtepi32_pd(whole[h])));
        }
        alignas(32) int64_t i[kGrainCount];
        for (int h = 0; h < 2; ++h)
            _mm256_store_si256(reinterpret_cast<__m256i*>(i + 4 * h), _mm256_cvtepi32_epi64(whole[h]));
        const __m256 u = _mm256_set_m128(fraction[1], fraction[0]);
        const __m256 l = cubicLanes(reader.left, i, u);
        const __m256 r = reader.right ? cubicLanes(reader.right, i, u) : l;

        const __m256 active =
            _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(remaining)),
                                                   _mm256_setzero_si256()));
        const __m256 ws = _mm256_load_ps(windowSin), wc = _mm256_load_ps(windowCos);
        const __m256 ss = _mm256_load_ps(stepSin), sc = _mm256_load_ps(stepCos);
        // sin^2 over half a turn: a Hann window across the grain.
        const __m256 w = _mm256_mul_ps(_mm256_mul_ps(ws, ws), grainGain);
        _mm256_store_ps(partsL[j], _mm256_and_ps(active, _mm256_mul_ps(_mm256_mul_ps(l, w), _mm256_load_ps(panL))));
        _mm256_store_ps(partsR[j], _mm256_and_ps(active, _mm256_mul_ps(_mm256_mul_ps(r, w), _mm256_load_ps(panR))));
        const __m256 nextSin = _mm256_add_ps(_mm256_mul_ps(ws, sc), _mm256_mul_ps(wc, ss));
        const __m256 nextCos = _mm256_sub_ps(_mm256_mul_ps(wc, sc), _mm256_mul_ps(ws, ss));
        _mm256_store_ps(windowSin, _mm256_blendv_ps(ws, nextSin, active));
        _mm256_store_ps(windowCos, _mm256_blendv_ps(wc, nextCos, active));

        advanceGrainLanes(position, remaining, active, step, last);
        gains[j] = gain;
        gain += gainStep;
        if (j == kGrainCount - 1 || t == n - 1) {
            const int first = t - j;
            sumGrainParts(partsL, partsR, gains, j + 1, heard + first, left + first, right + first);
        }
    }

    for (int k = 0; k < kGrainCount; ++k) {
        Grain& g = pb.grains[k];
        g.position = position[k];
        g.windowSin = windowSin[k];
        g.windowCos = windowCos[k];
        g.remaining = remaining[k];
    }
    return true;
}

}  // namespace grain_detail

bool renderGrainLanes(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, float step, int n, float gain,
                      float gainStep, float* heard, float* left, float* right) {
    return grain_detail::grainLanes(pb, sample, st, step, n, gain, gainStep, heard, left, right);
}

}  // namespace corvalune
