#include "engine/sources/sample_grains.h"

#include <immintrin.h>

#include "engine/core/lane_taps.h"
#include "engine/core/lane_transpose.h"
#include "engine/sources/sample_reader_lanes.h"

// The grains' lane form: the eight grains of a voice side by side in AVX2
// lanes, chosen at run time where the processor has them.

namespace corvalune {
namespace grain_detail {
namespace {

// Where each lane's four frames start, in frames from the frame before the
// first of a channel: the same for both channels (or where its cubic row
// starts, in floats from the first row). (32 bits are enough for the
// copies the lanes take; a 32-bit value comes out of a vector lane into an
// address register with nothing more to do, and the address scales it to
// bytes, so the lanes' frames go out as they are, half by half.)
struct TapOffsets {
    alignas(16) uint32_t frames[kGrainCount];

    const float* in(const float* channel, int k) const { return channel + frames[k]; }
};

// Catmull-Rom through each lane's four frames of one channel, at fraction t.
__attribute__((target("avx2"))) inline __m256 cubicAt(const float* channel, const TapOffsets& at, __m256 t) {
    return cubicLanes(tapQuadsFromRows(loadTwoRows(at.in(channel, 0), at.in(channel, 4)),
                                       loadTwoRows(at.in(channel, 1), at.in(channel, 5)),
                                       loadTwoRows(at.in(channel, 2), at.in(channel, 6)),
                                       loadTwoRows(at.in(channel, 3), at.in(channel, 7))),
                      t);
}

// The same from each lane's row of coefficients, `at` counting floats from
// the first row.
__attribute__((target("avx2"))) inline __m256 cubicRowAt(const float* rows, const TapOffsets& at, __m256 t) {
    return cubicRowLanes(
        tapQuadsFromRows(loadTwoRows(at.in(rows, 0), at.in(rows, 4)), loadTwoRows(at.in(rows, 1), at.in(rows, 5)),
                         loadTwoRows(at.in(rows, 2), at.in(rows, 6)), loadTwoRows(at.in(rows, 3), at.in(rows, 7))),
        t);
}

// Lanes first .. first + 3 of both channels from their stereo rows (the left
// channel's coefficients, then the right's: 32 bytes, one load per lane):
// left in the low half of each field, right in the high one.
__attribute__((target("avx2"))) inline LaneTapQuad stereoRowQuads(const float* rows, const TapOffsets& at, int first) {
    return tapQuadsFromRows(_mm256_loadu_ps(at.in(rows, first)), _mm256_loadu_ps(at.in(rows, first + 1)),
                            _mm256_loadu_ps(at.in(rows, first + 2)), _mm256_loadu_ps(at.in(rows, first + 3)));
}

// Each lane's left and right read from its stereo row: lanes 0-3 and 4-7
// evaluated as they lie, each at its lanes' fractions (t03, t47), and the
// halves then brought together by channel.
__attribute__((target("avx2"))) inline void cubicStereoRowAt(const float* rows, const TapOffsets& at, __m128 t03,
                                                             __m128 t47, __m256& left, __m256& right) {
    const __m256 low = cubicRowLanes(stereoRowQuads(rows, at, 0), _mm256_set_m128(t03, t03));
    const __m256 high = cubicRowLanes(stereoRowQuads(rows, at, 4), _mm256_set_m128(t47, t47));
    left = _mm256_permute2f128_ps(low, high, 0x20);
    right = _mm256_permute2f128_ps(low, high, 0x31);
}

// The eight grains of a run kept in registers, one grain per lane (positions
// in two halves of four doubles).
struct GrainLanes {
    __m256d position[2];
    __m256 windowSin, windowCos, stepSin, stepCos, panL, panR;
    __m256i remaining;
};

// The grains straight from their rows in the playback, and back: what the
// lanes change (the window phasor, the playhead and the count) goes back, the
// rest stays as the grain's start left it.
__attribute__((target("avx2"))) inline GrainLanes lanesOf(const GrainBank& g) {
    GrainLanes v;
    v.position[0] = _mm256_loadu_pd(g.position);
    v.position[1] = _mm256_loadu_pd(g.position + 4);
    v.windowSin = _mm256_loadu_ps(g.windowSin);
    v.windowCos = _mm256_loadu_ps(g.windowCos);
    v.stepSin = _mm256_loadu_ps(g.stepSin);
    v.stepCos = _mm256_loadu_ps(g.stepCos);
    v.panL = _mm256_loadu_ps(g.panL);
    v.panR = _mm256_loadu_ps(g.panR);
    v.remaining = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.remaining));
    return v;
}

__attribute__((target("avx2"))) inline void keepLanes(const GrainLanes& v, GrainBank& g) {
    _mm256_storeu_pd(g.position, v.position[0]);
    _mm256_storeu_pd(g.position + 4, v.position[1]);
    _mm256_storeu_ps(g.windowSin, v.windowSin);
    _mm256_storeu_ps(g.windowCos, v.windowCos);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(g.remaining), v.remaining);
}

// What stays fixed through a run.
struct GrainRun {
    const float* left;   // frame -1 of each channel, where the tap offsets count from
    const float* right;  // null for a mono copy
    __m256d scale;       // full-rate frames to frames of the copy
    __m256d copyLast;    // last frame of the copy
    __m256d step;        // full-rate frames per sample
    __m256d last;        // last full-rate frame
    __m256d inside;      // last full-rate frame inside both the sample and the copy
    __m256 grainGain;
    bool fullRate;  // the copy is the sample itself (scale 1)
};

// A run whose reads take the copy's frames.
struct GrainFrameRun : GrainRun {
    static constexpr bool kRows = false;
};

// A run whose reads take the copy's cubic rows rather than its frames
// (kStereo: a stereo copy's rows, both channels in one).
template <bool kStereo>
struct GrainRowRun : GrainRun {
    const float* rows;
    static constexpr bool kRows = true;
    static constexpr int kRowShift = kStereo ? 3 : 2;  // frames to floats of rows
};

// Each lane's part of one sample, as the scalar read, windowed and panned.
// The read position is clamped inside the copy: not a number and below 0
// go to 0 (the mask; kNoneBelowZero where every position is known to be a
// number of at least 0, which the mask would leave as it is), past the end to
// the end (min returns its second operand unless the first is less: the
// scalar comparison exactly; kInsideCopy where every position is known to
// lie inside, which the min would leave as it is). kFullRate: the copy is the
// sample itself, where scaling by 1 would change nothing.
template <bool kNoneBelowZero, bool kInsideCopy = false, bool kFullRate = false, class Run>
__attribute__((target("avx2"))) inline void grainParts(const Run& run, const GrainLanes& v, __m256& partL,
                                                       __m256& partR) {
    __m128i whole[2];
    __m128 fraction[2];
    for (int h = 0; h < 2; ++h) {
        __m256d p = kFullRate ? v.position[h] : _mm256_mul_pd(v.position[h], run.scale);
        if (!kNoneBelowZero) p = _mm256_and_pd(p, _mm256_cmp_pd(p, _mm256_setzero_pd(), _CMP_GE_OQ));
        if (!kInsideCopy) p = _mm256_min_pd(run.copyLast, p);
        whole[h] = _mm256_cvttpd_epi32(p);
        fraction[h] = _mm256_cvtpd_ps(_mm256_sub_pd(p, _mm256_cvtepi32_pd(whole[h])));
    }
    // Offsets worked out in the lanes: one load per lane and channel then.
    TapOffsets at;
    const __m256 u = _mm256_set_m128(fraction[1], fraction[0]);
    __m256 l, r;
    if constexpr (Run::kRows) {
        _mm_store_si128(reinterpret_cast<__m128i*>(at.frames), _mm_slli_epi32(whole[0], Run::kRowShift));
        _mm_store_si128(reinterpret_cast<__m128i*>(at.frames + 4), _mm_slli_epi32(whole[1], Run::kRowShift));
        if constexpr (Run::kRowShift == 3) {
            cubicStereoRowAt(run.rows, at, fraction[0], fraction[1], l, r);
        } else {
            l = cubicRowAt(run.rows, at, u);
            r = l;
        }
    } else {
        _mm_store_si128(reinterpret_cast<__m128i*>(at.frames), whole[0]);
        _mm_store_si128(reinterpret_cast<__m128i*>(at.frames + 4), whole[1]);
        l = cubicAt(run.left, at, u);
        r = run.right ? cubicAt(run.right, at, u) : l;
    }
    // sin^2 over half a turn: a Hann window across the grain.
    const __m256 w = _mm256_mul_ps(_mm256_mul_ps(v.windowSin, v.windowSin), run.grainGain);
    partL = _mm256_mul_ps(_mm256_mul_ps(l, w), v.panL);
    partR = _mm256_mul_ps(_mm256_mul_ps(r, w), v.panR);
}

// The window phasor of each lane one step round.
__attribute__((target("avx2"))) inline void turnWindows(const GrainLanes& v, __m256& nextSin, __m256& nextCos) {
    nextSin = _mm256_add_ps(_mm256_mul_ps(v.windowSin, v.stepCos), _mm256_mul_ps(v.windowCos, v.stepSin));
    nextCos = _mm256_sub_ps(_mm256_mul_ps(v.windowCos, v.stepCos), _mm256_mul_ps(v.windowSin, v.stepSin));
}

// The two halves' 64-bit masks as eight 32-bit ones in grain order: the
// shuffle leaves grains 0, 1, 4, 5 | 2, 3, 6, 7, the permute puts them right.
__attribute__((target("avx2"))) inline __m256i narrowMasks(__m256d low, __m256d high) {
    return _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(low), _mm256_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0))),
        _MM_SHUFFLE(3, 1, 2, 0));
}

// One sample with some grains free: every lane masked by whether it sounds.
// A sounding grain's playhead moves, and the grain ends when its last sample
// has played or the playhead has reached the sample's end (a grain with 1
// left ends either way: 1 - 1 is 0). As renderGrains does it.
template <class Run>
__attribute__((target("avx2"))) inline void playSomeGrains(const Run& run, GrainLanes& v, float* partL, float* partR) {
    const __m256i sounding = _mm256_cmpgt_epi32(v.remaining, _mm256_setzero_si256());
    const __m256 active = _mm256_castsi256_ps(sounding);
    __m256 l, r;
    grainParts<false>(run, v, l, r);
    _mm256_store_ps(partL, _mm256_and_ps(active, l));
    _mm256_store_ps(partR, _mm256_and_ps(active, r));
    __m256 nextSin, nextCos;
    turnWindows(v, nextSin, nextCos);
    v.windowSin = _mm256_blendv_ps(v.windowSin, nextSin, active);
    v.windowCos = _mm256_blendv_ps(v.windowCos, nextCos, active);
    __m256d ended[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i half = h == 0 ? _mm256_castsi256_si128(sounding) : _mm256_extracti128_si256(sounding, 1);
        const __m256d moving = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(half));
        v.position[h] = _mm256_blendv_pd(v.position[h], _mm256_add_pd(v.position[h], run.step), moving);
        ended[h] = _mm256_cmp_pd(v.position[h], run.last, _CMP_GE_OQ);
    }
    // Sounding lanes count down by one (adding the all-ones mask) unless they end.
    const __m256i end = _mm256_and_si256(sounding, narrowMasks(ended[0], ended[1]));
    v.remaining = _mm256_andnot_si256(end, _mm256_add_epi32(v.remaining, sounding));
}

// One sample with all eight grains sounding and none ending by its count in
// this run, every playhead a number of at least 0 moving forward: nothing to
// mask, the counts taken down at the end. kSomeSound: the grains free in
// `sounding` play along unheard (their parts masked to +0, which changes no
// sum), and the span puts their lanes back when it ends. kInsideCopy: every
// playhead stays inside the copy (noneReachTheEnd of all eight lanes).
template <bool kSomeSound = false, bool kInsideCopy = false, bool kFullRate = false, class Run>
__attribute__((target("avx2"))) inline void playAllGrains(const Run& run, GrainLanes& v, float* partL, float* partR,
                                                          __m256 sounding = __m256()) {
    __m256 l, r;
    grainParts<true, kInsideCopy, kFullRate>(run, v, l, r);
    if (kSomeSound) {
        l = _mm256_and_ps(sounding, l);
        r = _mm256_and_ps(sounding, r);
    }
    _mm256_store_ps(partL, l);
    _mm256_store_ps(partR, r);
    __m256 nextSin, nextCos;
    turnWindows(v, nextSin, nextCos);
    v.windowSin = nextSin;
    v.windowCos = nextCos;
    for (int h = 0; h < 2; ++h) v.position[h] = _mm256_add_pd(v.position[h], run.step);
}

// As playAllGrains, watching for the sample's end: true where a playhead
// reached it, with `ended` its lanes (those grains end here).
template <class Run>
__attribute__((target("avx2"))) inline bool playAllGrainsToTheEnd(const Run& run, GrainLanes& v, float* partL,
                                                                  float* partR, __m256i& ended) {
    playAllGrains(run, v, partL, partR);
    __m256d end[2];
    for (int h = 0; h < 2; ++h) end[h] = _mm256_cmp_pd(v.position[h], run.last, _CMP_GE_OQ);
    const __m256d any = _mm256_or_pd(end[0], end[1]);
    if (_mm256_testz_pd(any, any)) return false;
    ended = narrowMasks(end[0], end[1]);
    return true;
}

// True where every playhead is a number of at least 0 moving forward (or
// standing): then it stays one, and the lanes' reads need no mask.
__attribute__((target("avx2"))) inline bool allOnward(const GrainRun& run, const GrainLanes& v) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d onward = _mm256_and_pd(
        _mm256_cmp_pd(run.step, zero, _CMP_GE_OQ),
        _mm256_and_pd(_mm256_cmp_pd(v.position[0], zero, _CMP_GE_OQ), _mm256_cmp_pd(v.position[1], zero, _CMP_GE_OQ)));
    return _mm256_movemask_pd(onward) == 0xf;
}

// True where no playhead, each a number of at least 0 moving forward, can
// reach the sample's end, nor read past the copy's, within `samples` steps.
// The steps added one by one round differently from their product, but by
// far less than the frame of room asked for: the lanes take no copy longer
// than kLongestLaneCopy, so the playheads stay below 2^33 and each addition
// is off by at most 2^-20.
// Only the lanes in `watched` count (every lane where it is not given).
__attribute__((target("avx2"))) inline bool noneReachTheEnd(const GrainRun& run, const GrainLanes& v, int samples,
                                                            const __m256d* watched = nullptr) {
    const __m256d reach = _mm256_add_pd(_mm256_mul_pd(run.step, _mm256_set1_pd(samples)), _mm256_set1_pd(1.0));
    __m256d short0 = _mm256_cmp_pd(_mm256_add_pd(v.position[0], reach), run.inside, _CMP_LT_OQ);
    __m256d short1 = _mm256_cmp_pd(_mm256_add_pd(v.position[1], reach), run.inside, _CMP_LT_OQ);
    if (watched) {
        short0 = _mm256_or_pd(short0, _mm256_xor_pd(watched[0], _mm256_castsi256_pd(_mm256_set1_epi64x(-1))));
        short1 = _mm256_or_pd(short1, _mm256_xor_pd(watched[1], _mm256_castsi256_pd(_mm256_set1_epi64x(-1))));
    }
    return _mm256_movemask_pd(_mm256_and_pd(short0, short1)) == 0xf;
}

// Eight samples' sums of their grains' parts (parts[j]: sample j), each
// taking the grains one after another from +0.
__attribute__((target("avx2"))) inline __m256 sumGrainsInOrder(const float (*parts)[kGrainCount]) {
    __m256 p[kGrainCount];
    for (int j = 0; j < kGrainCount; ++j) p[j] = _mm256_load_ps(parts[j]);
    transposeLanes8(p);
    __m256 sum = _mm256_setzero_ps();
    for (int k = 0; k < kGrainCount; ++k) sum = _mm256_add_ps(sum, p[k]);
    return sum;
}

// The samples one pass of the lanes plays: a whole sub-block of the control
// interval, so that the grains play it through in one go, with the checks
// made once, and their sums come out eight samples at a time.
constexpr int kPassSamples = 2 * kGrainCount;

// The grains' parts of up to kPassSamples samples, and the gain of each sample.
struct GrainParts {
    alignas(32) float left[kPassSamples][kGrainCount];  // [sample][grain]
    alignas(32) float right[kPassSamples][kGrainCount];
    alignas(32) float gains[kPassSamples];
};

// The gains of the next `count` samples of the ramp, added one after another;
// a whole pass as one unrolled stretch with the gain in a register.
inline void rampGains(GrainParts& parts, int count, float& gain, float gainStep) {
    float g = gain;
    if (count == kPassSamples) {
        for (int j = 0; j < kPassSamples; ++j) {
            parts.gains[j] = g;
            g += gainStep;
        }
    } else {
        for (int j = 0; j < count; ++j) {
            parts.gains[j] = g;
            g += gainStep;
        }
    }
    gain = g;
}

// Up to eight samples' grain parts, from row `first` on, summed and put out.
// Each sample's sum takes its grains one after another from +0, as the scalar
// form adds them, but the eight samples side by side; only the first `count`
// samples are written.
__attribute__((target("avx2"))) inline void sumGrainParts(GrainParts& parts, int first, int count, float* heard,
                                                          float* left, float* right) {
    // Rows past a short run's end are summed and dropped: zeros keep them defined.
    for (int j = first + count; j < first + kGrainCount; ++j) {
        std::fill(parts.left[j], parts.left[j] + kGrainCount, 0.0f);
        std::fill(parts.right[j], parts.right[j] + kGrainCount, 0.0f);
        parts.gains[j] = 0;
    }
    const __m256 sumL = sumGrainsInOrder(parts.left + first), sumR = sumGrainsInOrder(parts.right + first);
    const __m256 g = _mm256_load_ps(parts.gains + first);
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

// `samples` samples from here with some grains free, where every playhead
// (the free ones' too) is a number of at least 0 moving forward and no
// sounding grain ends in them, by its count or at the sample's end: the free
// grains play along unheard, unmasked like the rest, and get their lanes back
// at the end, where the sounding ones' counts come down. False, with nothing
// played, where that does not hold.
template <class Run>
__attribute__((target("avx2"))) inline bool playSteadySpan(const Run& run, GrainLanes& v, GrainParts& parts, int from,
                                                           int to) {
    const int samples = to - from;
    const __m256i sounding = _mm256_cmpgt_epi32(v.remaining, _mm256_setzero_si256());
    const __m256i lasting = _mm256_cmpgt_epi32(v.remaining, _mm256_set1_epi32(samples));
    __m256d moving[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i half = h == 0 ? _mm256_castsi256_si128(sounding) : _mm256_extracti128_si256(sounding, 1);
        moving[h] = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(half));
    }
    // Sounding lanes must outlast the span; free ones need not.
    const int outlasting =
        _mm256_movemask_ps(_mm256_castsi256_ps(lasting)) | ~_mm256_movemask_ps(_mm256_castsi256_ps(sounding));
    if ((outlasting & 0xff) != 0xff || !allOnward(run, v) || !noneReachTheEnd(run, v, samples, moving)) return false;
    const __m256 heard = _mm256_castsi256_ps(sounding);
    // The lanes and the run played from copies of their own, which the
    // stores of the parts cannot touch: so they stay in registers, where
    // through the references they would go to memory and back every sample.
    GrainLanes w = v;
    const Run r = run;
    // Where the copy is the sample itself and the free lanes too stay clear
    // of its end, the reads need neither the scaling nor the clamp.
    if (r.fullRate && noneReachTheEnd(r, w, samples))
        for (int j = from; j < to; ++j) playAllGrains<true, true, true>(r, w, parts.left[j], parts.right[j], heard);
    else
        for (int j = from; j < to; ++j) playAllGrains<true>(r, w, parts.left[j], parts.right[j], heard);
    v.windowSin = _mm256_blendv_ps(v.windowSin, w.windowSin, heard);
    v.windowCos = _mm256_blendv_ps(v.windowCos, w.windowCos, heard);
    for (int h = 0; h < 2; ++h) v.position[h] = _mm256_blendv_pd(v.position[h], w.position[h], moving[h]);
    v.remaining = _mm256_sub_epi32(v.remaining, _mm256_and_si256(sounding, _mm256_set1_epi32(samples)));
    return true;
}

// Samples `from` to `to` of a pass played, with no grain starting among them:
// unmasked while all sound (allSounding), masked from where a playhead
// reaches the sample's end; where none can reach it in the span, nothing
// watches for it. `before`: the samples of the sub-block before this pass.
// (Kept inline: called apart, the lanes would go through memory at each call.)
template <class Run>
__attribute__((target("avx2"), always_inline)) inline void playGrainSpan(const Run& run, GrainLanes& v,
                                                                         bool& allSounding, GrainParts& parts,
                                                                         int before, int from, int to) {
    int j = from;
    if (allSounding) {
        if (noneReachTheEnd(run, v, to - from)) {
            if (run.fullRate)
                for (; j < to; ++j) playAllGrains<false, true, true>(run, v, parts.left[j], parts.right[j]);
            else
                for (; j < to; ++j) playAllGrains<false, true>(run, v, parts.left[j], parts.right[j]);
            return;
        }
        __m256i ended;
        bool reachedEnd = false;
        while (j < to && !reachedEnd) {
            reachedEnd = playAllGrainsToTheEnd(run, v, parts.left[j], parts.right[j], ended);
            ++j;
        }
        if (reachedEnd) {
            const __m256i played = _mm256_set1_epi32(before + j);
            v.remaining = _mm256_andnot_si256(ended, _mm256_sub_epi32(v.remaining, played));
            allSounding = false;
        }
    }
    if (j < to && playSteadySpan(run, v, parts, j, to)) return;
    for (; j < to; ++j) playSomeGrains(run, v, parts.left[j], parts.right[j]);
}

// The sub-block played in the lanes (see grainLanes).
template <class Run>
__attribute__((target("avx2"))) void playGrains(const Run& run, SamplePlayback& pb, const SampleSettings& st,
                                                double last, float step, int n, float gain, float gainStep,
                                                float* heard, float* left, float* right) {
    GrainLanes v = lanesOf(pb.grains);
    pb.oldGain = 0;

    // While all eight sound and none can run out of samples in this run (each
    // has more left than the run is long), nothing is free and nothing needs
    // masking; the counts come down once, when the run ends or a playhead
    // reaches the sample's end and the masked form takes over. Playheads
    // that start at 0 or on and step forward stay there.
    const __m256i runLength = _mm256_set1_epi32(n);
    bool allSounding = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(v.remaining, runLength))) == 0xff &&
                       allOnward(run, v);

    GrainParts parts;
    for (int start = 0; start < n; start += kPassSamples) {
        const int count = std::min(kPassSamples, n - start);
        rampGains(parts, count, gain, gainStep);
        int j = 0;
        while (j < count) {
            // The clock runs on to the next grain due among these samples
            // (none: `due` is `count`); the grains play up to it.
            const int due = j + grainClockRun(pb, st, count - j);
            playGrainSpan(run, v, allSounding, parts, start, j, due);
            if (due == count) break;
            // With all eight sounding none is free: the grain due starts nowhere.
            if (!allSounding) {
                const int free =
                    ~_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(v.remaining, _mm256_setzero_si256())));
                // The grain starts in the rows, which take the lanes first.
                keepLanes(v, pb.grains);
                if (startGrain(pb, st, last, step, [free](int k) { return (free >> k & 1) != 0; }) >= 0)
                    v = lanesOf(pb.grains);
            }
            playGrainSpan(run, v, allSounding, parts, start, due, due + 1);
            j = due + 1;
        }
        for (int first = 0; first < count; first += kGrainCount) {
            const int at = start + first;
            sumGrainParts(parts, first, std::min(kGrainCount, count - first), heard + at, left + at, right + at);
        }
    }
    if (allSounding) v.remaining = _mm256_sub_epi32(v.remaining, runLength);

    keepLanes(v, pb.grains);
}

// A run of one of the kinds above for the copy `reader` reads (`more`: the
// kind's own fields), built in place.
template <class Run, class... More>
__attribute__((target("avx2"))) inline Run runOf(const Reader& reader, const SampleSettings& st, double last,
                                                 float step, More... more) {
    return Run{{reader.left - 1,
                reader.right ? reader.right - 1 : nullptr,
                _mm256_set1_pd(reader.scale),
                _mm256_set1_pd(reader.last),
                _mm256_set1_pd(static_cast<double>(step)),
                _mm256_set1_pd(last),
                // Scaling by a power of 2 is exact: a position below this
                // one is read below the copy's last frame.
                _mm256_set1_pd(std::min(last, reader.last / reader.scale)),
                _mm256_set1_ps(st.grainGain),
                reader.scale == 1},
               more...};
}

}  // namespace

// The last frame of the longest copy the lanes read: its frames fit in the
// lanes' signed 32-bit whole parts.
constexpr double kLongestLaneCopy = 1e9;

// A sub-block of Grains with the eight grains side by side in vector lanes,
// each lane doing the scalar read's operations; the sums still take the
// grains one after another in their order (a silent grain adds +0, which
// changes no sum). The output as renderGrains, one sample at a time under
// the gain ramp, would give it. The lanes read the copy's cubic rows where
// the sample has them, its frames where not. False where the processor lacks
// AVX2 or the copy is empty or too long for 32-bit tap offsets: then the
// scalar path plays.
__attribute__((target("default"))) bool grainLanes(SamplePlayback&, const Sample&, const SampleSettings&, float, int,
                                                   float, float, float*, float*, float*) {
    return false;
}

__attribute__((target("avx2"))) bool grainLanes(SamplePlayback& pb, const Sample& sample, const SampleSettings& st,
                                                float step, int n, float gain, float gainStep, float* heard,
                                                float* left, float* right) {
    const Reader reader = readerFor(sample, step);
    if (reader.last < 0 || reader.last > kLongestLaneCopy) return false;
    const double last = static_cast<double>(sample.frames) - 1;
    // (Emptiness asked of the vector itself: a cleared one may still hold its data.)
    const auto& rows = sample.cubicRows[reader.copy];
    if (rows.empty())
        playGrains(runOf<GrainFrameRun>(reader, st, last, step), pb, st, last, step, n, gain, gainStep, heard, left,
                   right);
    else if (reader.right)
        playGrains(runOf<GrainRowRun<true>>(reader, st, last, step, rows.data()), pb, st, last, step, n, gain,
                   gainStep, heard, left, right);
    else
        playGrains(runOf<GrainRowRun<false>>(reader, st, last, step, rows.data()), pb, st, last, step, n, gain,
                   gainStep, heard, left, right);
    return true;
}

}  // namespace grain_detail

bool renderGrainLanes(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, float step, int n, float gain,
                      float gainStep, float* heard, float* left, float* right) {
    return grain_detail::grainLanes(pb, sample, st, step, n, gain, gainStep, heard, left, right);
}

}  // namespace corvalune
