#include "engine/sources/sample_playback.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "engine/core/dsp_math.h"
#include "engine/core/lane_taps.h"
#include "engine/core/lane_transpose.h"
#include "engine/sources/sample.h"
#include "engine/core/synth.h"

// Sample playback: One-shot, a crossfaded Loop that evens out a decaying
// recording, and Grains. Playheads count frames of the full-rate copy in
// double precision; the reader picks the half- or quarter-rate copy when the
// playback runs fast enough to alias from the full one.

namespace corvalune {
namespace {


constexpr int kMode = sourceOffset("osc1Mode");
constexpr int kLength = sourceOffset("osc1Length");
constexpr int kGrain = sourceOffset("osc1Grain");
constexpr int kDensity = sourceOffset("osc1Density");
constexpr int kSpray = sourceOffset("osc1Spray");
static_assert(param("osc8Spray") == sourceParam(7, kSpray));

constexpr int kModeLoop = 1;
constexpr int kModeGrains = 2;

// 30 dB in natural-log units: the most the loop's level compensation moves.
constexpr double kMaxSlope = 3.4538777;
// About -54 dB: quieter stretches carry too little of the note to level by.
constexpr float kQuietLevel = -6.2077556f;

inline float white(uint32_t x) { return static_cast<float>(static_cast<int32_t>(x)) * (1.0f / 2147483648.0f); }

// The level compensation at a playhead: the loop's slope counted from its start.
inline float slopeGain(float slope, double position, double loopStart) {
    const double e = std::clamp(static_cast<double>(slope) * (position - loopStart), -kMaxSlope, kMaxSlope);
    return std::exp(static_cast<float>(e));
}

// Frames kept by copy c: ceil(frames / 2^c), never more than its array holds.
inline int64_t copyFrames(const Sample& sample, int c, int channel) {
    const int64_t n = (static_cast<int64_t>(sample.frames) + (int64_t{1} << c) - 1) >> c;
    const int64_t stored = static_cast<int64_t>(sample.levels[c][channel].size()) - Sample::kLead - Sample::kTail;
    return std::min(n, stored);
}

// Catmull-Rom through the frames i - 1 .. i + 2 around d[0].
inline float cubic(const float* d, float t) {
    const float ym1 = d[-1], y0 = d[0], y1 = d[1], y2 = d[2];
    return ((((y2 - ym1) * 0.5f + (y0 - y1) * 1.5f) * t + (-0.5f * y2 + 2 * y1 - 2.5f * y0 + ym1)) * t +
            (y1 - ym1) * 0.5f) *
               t +
           y0;
}

// The copy that suits one step, chosen once for every read made with it.
struct Reader {
    const float* left = nullptr;   // first frame of each channel
    const float* right = nullptr;  // null for a mono sample
    double scale = 1;              // full-rate frames to frames of the copy
    double last = -1;              // last frame of the copy, -1 when it is empty
};

inline Reader readerFor(const Sample& sample, float step) {
    const int c = step > 3 ? 2 : step > 1.5f ? 1 : 0;
    Reader r;
    const int64_t frames = copyFrames(sample, c, 0);
    if (frames < 1) return r;
    r.left = sample.levels[c][0].data() + Sample::kLead;
    if (sample.channels >= 2 && copyFrames(sample, c, 1) == frames)
        r.right = sample.levels[c][1].data() + Sample::kLead;
    r.scale = 1.0 / static_cast<double>(int64_t{1} << c);
    r.last = static_cast<double>(frames - 1);
    return r;
}

// Clamped inside the copy, so any position (not a number included) is safe.
inline void read(const Reader& r, double position, float& left, float& right) {
    if (r.last < 0) {
        left = right = 0;
        return;
    }
    double p = position * r.scale;
    if (!(p >= 0)) p = 0;
    if (p > r.last) p = r.last;
    const int64_t i = static_cast<int64_t>(p);
    const float t = static_cast<float>(p - static_cast<double>(i));
    left = cubic(r.left + i, t);
    right = r.right ? cubic(r.right + i, t) : left;
}

// Catmull-Rom through the frames around each lane's index, as cubic().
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

// The grain clock: counts down to the next grain and starts it in the first
// free grain (isFree(k) tells), with its jittered start, window and pan.
// Returns the grain started, or -1.
template <class IsFree>
int scheduleGrain(SamplePlayback& pb, const SampleSettings& st, double last, float step, IsFree isFree) {
    bool due;
    float leftover;
    if (pb.retrigger) {
        pb.retrigger = 0;
        due = true;
        leftover = -1;
    } else {
        pb.grainCountdown -= 1;
        due = !(pb.grainCountdown > 0);
        leftover = pb.grainCountdown;
    }
    if (!due) return -1;

    const uint32_t r1 = nextRandom(pb.grainRng);
    // +-20 % jitter on the interval.
    pb.grainCountdown = (0.2f * white(r1) + 1) * st.grainInterval + leftover;
    pb.grainRng = r1;
    int free = -1;
    for (int k = 0; k < kGrainCount; ++k)
        if (isFree(k)) {
            free = k;
            break;
        }
    if (free < 0) return -1;
    Grain* g = &pb.grains[free];
    const double span = static_cast<double>(step) * st.grainLength;
    const uint32_t r2 = nextRandom(r1);
    double start = static_cast<double>(st.position) * last +
                   0.2 * static_cast<double>(st.spray) * white(r2) * last - span / 2;
    start = std::max(std::min(start, last - span), 0.0);
    g->position = start;
    g->remaining = static_cast<int32_t>(st.grainLength);
    const double turn = kPiD / st.grainLength;
    g->stepSin = static_cast<float>(std::sin(turn));
    g->stepCos = static_cast<float>(std::cos(turn));
    g->windowSin = 0;
    g->windowCos = 1;
    const uint32_t r3 = nextRandom(r2);
    pb.grainRng = r3;
    const float d = 0.6f * st.spray * white(r3);
    g->panL = d > 0 ? std::sqrt(1 - d) : 1.0f;
    g->panR = d < 0 ? std::sqrt(1 + d) : 1.0f;
    return free;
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
// changes no sum). The output as renderSampleRun would give it. False
// where the processor lacks AVX2 or the copy is empty or too long for 32-bit
// indices: then the scalar path plays.
__attribute__((target("default"))) bool renderGrainLanes(SamplePlayback&, const Sample&, const SampleSettings&,
                                                          float, int, float, float, float*, float*, float*) {
    return false;
}

__attribute__((target("avx2"))) bool renderGrainLanes(SamplePlayback& pb, const Sample& sample,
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

void startSamplePlayback(SamplePlayback& playback, bool fresh) {
    if (fresh) {
        playback.oldGain = 0;
        for (Grain& g : playback.grains) g.remaining = 0;
    } else if (!playback.retrigger && !playback.done) {
        // The running playhead fades out while the new one starts.
        playback.oldPosition = playback.position;
        playback.oldGain = 1;
    }
    playback.retrigger = 1;
}

void Synth::setupSampleSettings(int slot, int source) {
    const float* p = &params[sourceParam(source, 0)];
    SampleSettings& st = slotSampleSettings[slot];
    st.mode = static_cast<int32_t>(p[kMode]);
    st.position = smoothedFrame[source] / 7;
    st.length = p[kLength];
    st.grainLength = p[kGrain] * sampleRate;
    st.grainInterval = sampleRate / p[kDensity];
    st.spray = p[kSpray];
    st.grainGain = 1 / std::sqrt(std::max(1.0f, 0.75f * st.grainLength / st.grainInterval));
    slotStereo[slot] = slotSample[slot] && slotSample[slot]->channels >= 2 ? 1 : 0;
}

void Synth::setupSampleLoop(SampleSettings& st, const Sample& sample) {
    const double last = static_cast<double>(sample.frames) - 1;
    const double rate = sample.rate;
    // The start stays at least 10 ms before the end when the sample is that long.
    st.loopStart = std::min(static_cast<double>(st.position) * last, std::max(last - 0.01 * rate, 0.0));
    double length = std::max(0.01 * rate, static_cast<double>(st.length) * (last - st.loopStart));
    if (st.loopStart + length > last) length = last - st.loopStart;
    st.loopEnd = st.loopStart + length;
    st.crossfade = std::min(0.1 * rate, 0.25 * length);
    st.slope = 0;
    st.correlation = 0;
    if (st.mode != kModeLoop || st.crossfade <= 1) return;

    // Level compensation: raise the loop's end to the level of its start.
    const double window = std::min(0.25 * rate, 0.25 * length);
    const float a = sample.level(st.loopStart, st.loopStart + window);
    const float b = sample.level(st.loopEnd - window, st.loopEnd);
    if (a > kQuietLevel && b > kQuietLevel)
        st.slope = static_cast<float>(std::clamp(static_cast<double>(a - b), -kMaxSlope, kMaxSlope) /
                                      (length - window));

    // How alike the stretches on either side of the seam are decides how the
    // crossfade keeps its loudness; at most 1024 frames per channel are read.
    const int64_t n = static_cast<int64_t>(st.crossfade);
    const int64_t d = n / 1024 + 1;
    const int64_t tail = static_cast<int64_t>(st.loopEnd - st.crossfade);
    const int64_t head = static_cast<int64_t>(st.loopStart);
    double xy = 0, xx = 0, yy = 0;
    for (int ch = 0; ch < sample.channels && ch < 2; ++ch) {
        const int64_t frames = copyFrames(sample, 0, ch);
        if (tail + n > frames || head + n > frames) continue;
        const float* data = sample.levels[0][ch].data() + Sample::kLead;
        for (int64_t k = 0; k < n; k += d) {
            const double x = data[tail + k], y = data[head + k];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
    }
    if (xx > 0 && yy > 0) st.correlation = static_cast<float>(std::max(0.0, xy / std::sqrt(xx * yy)));
}

void Synth::setupSampleLoop(SampleSettings& st, const Sample& sample, SampleLoopCache& cache) {
    const uint32_t positionBits = std::bit_cast<uint32_t>(st.position);
    const uint32_t lengthBits = std::bit_cast<uint32_t>(st.length);
    if (cache.sampleSerial == sample.serial && cache.positionBits == positionBits && cache.lengthBits == lengthBits &&
        cache.mode == st.mode) {
        st.loopStart = cache.loopStart;
        st.loopEnd = cache.loopEnd;
        st.crossfade = cache.crossfade;
        st.slope = cache.slope;
        st.correlation = cache.correlation;
        return;
    }
    setupSampleLoop(st, sample);
    cache.sampleSerial = sample.serial;
    cache.positionBits = positionBits;
    cache.lengthBits = lengthBits;
    cache.mode = st.mode;
    cache.loopStart = st.loopStart;
    cache.loopEnd = st.loopEnd;
    cache.crossfade = st.crossfade;
    cache.slope = st.slope;
    cache.correlation = st.correlation;
}

void Synth::readSample(const Sample& sample, float& left, float& right, double position, float step) {
    read(readerFor(sample, step), position, left, right);
}

namespace {

// One sample of Loop or One-shot playback, read with the reader that suits
// the step (worked out once for all the samples of a step).
inline void playSample(SamplePlayback& pb, const Sample& sample, const Reader& reader, const SampleSettings& st,
                       float& left, float& right, float step, float rampStep) {
    const double last = static_cast<double>(sample.frames) - 1;
    const bool loop = st.mode == kModeLoop;

    if (pb.retrigger) {
        pb.retrigger = 0;
        pb.done = 0;
        pb.position = static_cast<double>(st.position) * last;
        // Starting inside the sound, or over a fading playhead, needs a fade-in.
        pb.fadeIn = st.position > 0 || pb.oldGain > 0 ? 0.0f : 1.0f;
    }

    if (pb.oldGain > 0) {
        float l, r;
        read(reader, pb.oldPosition, l, r);
        float g = pb.oldGain;
        if (loop && st.slope != 0) g *= slopeGain(st.slope, pb.oldPosition, st.loopStart);
        left += l * g;
        right += r * g;
        pb.oldPosition += step;
        // A 9 ms linear fade.
        if (pb.oldPosition >= last)
            pb.oldGain = 0;
        else
            pb.oldGain -= rampStep / 3;
    }

    if (pb.done) return;

    // A loop shortened under the playhead leaves it past the new end, where
    // the wrap below would bring it back one loop per sample, a burst: it
    // goes back into the loop at once, where that wrap would end.
    const double cycle = st.loopEnd - st.loopStart - st.crossfade;
    if (loop && pb.position >= st.loopEnd && cycle > 0)
        pb.position = st.loopStart + st.crossfade + std::fmod(pb.position - st.loopEnd, cycle);

    float l, r;
    read(reader, pb.position, l, r);
    if (loop) {
        if (st.slope != 0) {
            const float g = slopeGain(st.slope, pb.position, st.loopStart);
            l *= g;
            r *= g;
        }
        if (st.crossfade > 1 && pb.position >= st.loopEnd - st.crossfade) {
            const double m = pb.position - (st.loopEnd - st.crossfade);
            const double u = std::min(1.0, m / st.crossfade), v = 1 - u;
            // Constant loudness: norm 1 for correlated stretches, equal power
            // for uncorrelated ones.
            const double norm = 1 / std::sqrt(2 * static_cast<double>(st.correlation) * u * v + u * u + v * v);
            const double h = st.loopStart + m;
            float lh, rh;
            read(reader, h, lh, rh);
            const float tailGain = static_cast<float>(v * norm);
            const float headGain = static_cast<float>(u * norm) * slopeGain(st.slope, h, st.loopStart);
            l = l * tailGain + lh * headGain;
            r = r * tailGain + rh * headGain;
        }
        double p = pb.position + step;
        // The head has already played its first crossfade frames.
        if (p >= st.loopEnd) p = p - st.loopEnd + st.loopStart + st.crossfade;
        pb.position = p < last ? p : st.loopStart;
    } else {
        pb.position += step;
        if (pb.position >= last) pb.done = 1;
    }

    if (pb.fadeIn < 1) {
        l *= pb.fadeIn;
        r *= pb.fadeIn;
        pb.fadeIn += rampStep;
    }
    left += l;
    right += r;
}

}  // namespace

void Synth::renderSample(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, float& left,
                         float& right, float step, float rampStep) {
    if (st.mode == kModeGrains) {
        pb.oldGain = 0;
        renderGrains(pb, sample, st, left, right, step);
        return;
    }
    playSample(pb, sample, readerFor(sample, step), st, left, right, step, rampStep);
}

void Synth::renderGrains(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, float& left,
                         float& right, float step) {
    const double last = static_cast<double>(sample.frames) - 1;

    scheduleGrain(pb, st, last, step, [&](int k) { return pb.grains[k].remaining <= 0; });

    const Reader reader = readerFor(sample, step);
    // Sums kept in registers; the additions are the same, in the same order.
    float sumL = left, sumR = right;
    for (Grain& g : pb.grains) {
        if (g.remaining <= 0) continue;
        float l, r;
        read(reader, g.position, l, r);
        // sin^2 over half a turn: a Hann window across the grain.
        const float w = g.windowSin * g.windowSin * st.grainGain;
        sumL += l * w * g.panL;
        sumR += r * w * g.panR;
        const float s = g.windowSin * g.stepCos + g.windowCos * g.stepSin;
        g.windowCos = g.windowCos * g.stepCos - g.windowSin * g.stepSin;
        g.windowSin = s;
        g.position += step;
        if (g.remaining < 2 || g.position >= last)
            g.remaining = 0;
        else
            --g.remaining;
    }
    left = sumL;
    right = sumR;
}

void renderSampleRun(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, const SampleRun& run, int n,
                     float* heard, float* left, float* right) {
    const float step = run.step;
    const float rampStep = run.rampStep;
    float gain = run.gain;
    const float gainStep = run.gainStep;
    if (st.mode == kModeGrains && renderGrainLanes(pb, sample, st, step, n, gain, gainStep, heard, left, right))
        return;
    // The step holds for the whole run, and so does the copy it reads.
    const Reader reader = readerFor(sample, step);
    for (int t = 0; t < n; ++t) {
        float l = 0, r = 0;
        if (st.mode == kModeGrains)
            Synth::renderSample(pb, sample, st, l, r, step, rampStep);
        else
            playSample(pb, sample, reader, st, l, r, step, rampStep);
        heard[t] = 0.5f * (l + r);
        left[t] = l * gain;
        right[t] = r * gain;
        gain += gainStep;
    }
}

int Synth::samplePlayheads(int slot, float* out, int capacity) const {
    const Sample* sample = slotSample[slot];
    if (!sample || sample->frames < 1 || !out || capacity <= 0) return 0;
    const double frames = sample->frames;
    int j = 0;
    if (slotSampleSettings[slot].mode != kModeGrains) {
        for (const Voice& v : voices) {
            if (j >= capacity) break;
            const SamplePlayback& pb = v.playback[slot];
            if (v.state != VoiceState::kIdle && !pb.retrigger && !pb.done)
                out[j++] = static_cast<float>(pb.position / frames);
        }
        return j;
    }
    // Grains: only the newest voice, so the page shows one cloud.
    const Voice* newest = nullptr;
    for (const Voice& v : voices)
        if (v.state != VoiceState::kIdle && (!newest || v.startStamp > newest->startStamp)) newest = &v;
    if (!newest) return 0;
    for (const Grain& g : newest->playback[slot].grains) {
        if (j >= capacity) break;
        if (g.remaining > 0) out[j++] = static_cast<float>(g.position / frames);
    }
    return j;
}

}  // namespace corvalune
