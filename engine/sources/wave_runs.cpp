#include "engine/sources/wave_runs.h"

#include <immintrin.h>

#include <algorithm>

#include "engine/core/lane_taps.h"
#include "engine/core/sine_lookup.h"
#include "engine/sources/wave_source.h"
#include "engine/voices/ramp_values.h"

// Each run has two versions chosen by the processor at load time. The choice
// is made only where both versions are seen together, so they live in
// wave_runs_detail and the rest of the engine calls the plain-named forwarder.
// The lane forms finish their tails inline rather than calling the plain
// form: plain code entered with the upper halves of the vector registers in
// use runs several times slower on some processors.

namespace corvalune {
namespace {

constexpr float kCycle = 2048.0f;  // points in one table cycle

// Index and fraction of eight cycle positions x (0 <= x < 2048), as the scalar
// reads take them: truncated, and what the truncation left.
struct LaneRead {
    __m256i k;
    __m256 u;
};

__attribute__((target("avx2"))) inline LaneRead laneRead(__m256 x) {
    const __m256i k = _mm256_cvttps_epi32(x);
    return {k, _mm256_sub_ps(x, _mm256_cvtepi32_ps(k))};
}

// a[k] + u (a[k + 1] - a[k]) in each lane.
__attribute__((target("avx2"))) inline __m256 laneInterpolate(const float* table, const LaneRead& r) {
    const LaneTapPair s = loadTapPairs(table, r.k);
    return _mm256_add_ps(s.at, _mm256_mul_ps(r.u, _mm256_sub_ps(s.next, s.at)));
}

// wrapUnit in each lane: the same truncation, floor step and guards, so NaN
// and positions beyond 2^23 give 0 here as there.
__attribute__((target("avx2"))) inline __m256 laneWrapUnit(__m256 x) {
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 inRange = _mm256_cmp_ps(_mm256_and_ps(x, magnitude), _mm256_set1_ps(8388608.0f), _CMP_LT_OQ);
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 whole = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(x));
    whole = _mm256_blendv_ps(whole, _mm256_sub_ps(whole, one), _mm256_cmp_ps(whole, x, _CMP_GT_OQ));
    const __m256 u = _mm256_sub_ps(x, whole);
    return _mm256_and_ps(_mm256_and_ps(u, _mm256_cmp_ps(u, one, _CMP_LT_OQ)), inRange);
}

// sineLookup in each lane.
__attribute__((target("avx2"))) inline __m256 laneSineLookup(const float* sine, __m256 cycles) {
    return laneInterpolate(sine, laneRead(_mm256_mul_ps(laneWrapUnit(cycles), _mm256_set1_ps(kCycle))));
}

}  // namespace

void tableWaveRunPlain(const float* a, const float* b, const float* phase, float fraction, float* y, int n) {
    for (int t = 0; t < n; ++t) y[t] = tableWave(a, b, phase[t], fraction);
}

__attribute__((target("avx2"))) void tableWaveRunLanes(const float* a, const float* b, const float* phase,
                                                       float fraction, float* y, int n) {
    const __m256 cycle = _mm256_set1_ps(kCycle);
    const __m256 f = _mm256_set1_ps(fraction);
    int t = 0;
    for (; t + 8 <= n; t += 8) {
        const LaneRead r = laneRead(_mm256_mul_ps(_mm256_loadu_ps(phase + t), cycle));
        const __m256 ya = laneInterpolate(a, r);
        const __m256 yb = laneInterpolate(b, r);
        _mm256_storeu_ps(y + t, _mm256_add_ps(ya, _mm256_mul_ps(_mm256_sub_ps(yb, ya), f)));
    }
    for (; t < n; ++t) y[t] = tableWave(a, b, phase[t], fraction);
}

namespace wave_runs_detail {

__attribute__((target("default"))) void tableWaveRunChosen(const float* a, const float* b, const float* phase,
                                                           float fraction, float* y, int n) {
    tableWaveRunPlain(a, b, phase, fraction, y, n);
}
__attribute__((target("avx2"))) void tableWaveRunChosen(const float* a, const float* b, const float* phase,
                                                        float fraction, float* y, int n) {
    tableWaveRunLanes(a, b, phase, fraction, y, n);
}

}  // namespace wave_runs_detail

void tableWaveRun(const float* a, const float* b, const float* phase, float fraction, float* y, int n) {
    wave_runs_detail::tableWaveRunChosen(a, b, phase, fraction, y, n);
}

void foldRunPlain(const float* sine, const FoldShape& fold, float* y, int n) {
    for (int t = 0; t < n; ++t) y[t] = foldWave(sine, y[t], fold.drive, fold.mix, fold.sym, fold.zero);
}

__attribute__((target("avx2"))) void foldRunLanes(const float* sine, const FoldShape& fold, float* y, int n) {
    const __m256 drive = _mm256_set1_ps(fold.drive), mix = _mm256_set1_ps(fold.mix);
    const __m256 sym = _mm256_set1_ps(fold.sym), zero = _mm256_set1_ps(fold.zero);
    // foldCurve's quarter: sin(pi x / 2) is a quarter of a cycle per unit.
    const __m256 quarter = _mm256_set1_ps(0.25f);
    int t = 0;
    for (; t + 8 <= n; t += 8) {
        const __m256 x = _mm256_loadu_ps(y + t);
        const __m256 curve = laneSineLookup(sine, _mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(x, sym), drive), quarter));
        _mm256_storeu_ps(y + t, _mm256_add_ps(x, _mm256_mul_ps(mix, _mm256_sub_ps(_mm256_sub_ps(curve, zero), x))));
    }
    for (; t < n; ++t) y[t] = foldWave(sine, y[t], fold.drive, fold.mix, fold.sym, fold.zero);
}

namespace wave_runs_detail {

__attribute__((target("default"))) void foldRunChosen(const float* sine, const FoldShape& fold, float* y, int n) {
    foldRunPlain(sine, fold, y, n);
}
__attribute__((target("avx2"))) void foldRunChosen(const float* sine, const FoldShape& fold, float* y, int n) {
    foldRunLanes(sine, fold, y, n);
}

}  // namespace wave_runs_detail

void foldRun(const float* sine, const FoldShape& fold, float* y, int n) {
    wave_runs_detail::foldRunChosen(sine, fold, y, n);
}

void addSubRunPlain(const float* sine, const float* phase, const float* level, float* x, int n) {
    for (int t = 0; t < n; ++t)
        if (level[t] > 0) x[t] += level[t] * sineLookup(sine, phase[t]);
}

__attribute__((target("avx2"))) void addSubRunLanes(const float* sine, const float* phase, const float* level, float* x,
                                                    int n) {
    const __m256 none = _mm256_setzero_ps();
    int t = 0;
    for (; t + 8 <= n; t += 8) {
        const __m256 l = _mm256_loadu_ps(level + t);
        const __m256 in = _mm256_loadu_ps(x + t);
        const __m256 added = _mm256_add_ps(in, _mm256_mul_ps(l, laneSineLookup(sine, _mm256_loadu_ps(phase + t))));
        // A blend, not a masked addend: x + 0 would turn -0 into +0.
        _mm256_storeu_ps(x + t, _mm256_blendv_ps(in, added, _mm256_cmp_ps(l, none, _CMP_GT_OQ)));
    }
    for (; t < n; ++t)
        if (level[t] > 0) x[t] += level[t] * sineLookup(sine, phase[t]);
}

namespace wave_runs_detail {

__attribute__((target("default"))) void addSubRunChosen(const float* sine, const float* phase, const float* level,
                                                        float* x, int n) {
    addSubRunPlain(sine, phase, level, x, n);
}
__attribute__((target("avx2"))) void addSubRunChosen(const float* sine, const float* phase, const float* level,
                                                     float* x, int n) {
    addSubRunLanes(sine, phase, level, x, n);
}

}  // namespace wave_runs_detail

void addSubRun(const float* sine, const float* phase, const float* level, float* x, int n) {
    wave_runs_detail::addSubRunChosen(sine, phase, level, x, n);
}

void addSubOscillatorPlain(const float* sine, float& phase, float phaseStep, float level, float levelStep, float* x,
                           int n) {
    float p = phase;
    for (int t = 0; t < n; ++t) {
        if (level > 0) x[t] += level * sineLookup(sine, p);
        p += phaseStep;
        if (p >= 1) p -= 1;
        level += levelStep;
    }
    phase = p;
}

namespace {

constexpr int kSubRun = 16;  // a control interval

// Up to kSubRun samples of the sub oscillator at the given phases, its level
// ramping from level, which is left where the ramp ends.
void addSubRamp(const float* sine, const float* phase, float& level, float levelStep, float* x, int count) {
    float levels[kSubRun];
    // A level standing still needs no chain of additions (level + 0 is
    // level but for -0, which is not above 0 either way).
    if (levelStep == 0) {
        if (!(level > 0)) return;
        std::fill_n(levels, kSubRun, level);  // the whole run: a few whole-register stores
    } else {
        for (int t = 0; t < count; ++t) {
            levels[t] = level;
            level += levelStep;
        }
    }
    // A ramp only rises or only falls (rounding keeps the order), so it is
    // above 0 somewhere only if it is at one of its ends.
    if (levels[0] > 0 || levels[count - 1] > 0) addSubRun(sine, phase, levels, x, count);
}

}  // namespace

void addSubOscillator(const float* sine, float& phase, float phaseStep, float level, float levelStep, float* x, int n) {
    float p = phase;
    for (int from = 0; from < n; from += kSubRun) {
        const int count = std::min(kSubRun, n - from);
        float phases[kSubRun];
        for (int t = 0; t < count; ++t) {
            phases[t] = p;
            p += phaseStep;
            if (p >= 1) p -= 1;
        }
        addSubRamp(sine, phases, level, levelStep, x + from, count);
    }
    phase = p;
}

void addSubLevels(const float* sine, const float* phase, float level, float levelStep, float* x, int n) {
    for (int from = 0; from < n; from += kSubRun)
        addSubRamp(sine, phase + from, level, levelStep, x + from, std::min(kSubRun, n - from));
}

void waveSlotRunPlain(const WaveSlotRun& run, float* heard, float* signal) {
    tableWaveRun(run.a, run.b, run.phase, run.fraction, heard, kWaveSlotRun);
    if (run.folded) foldRun(run.sine, run.fold, heard, kWaveSlotRun);
    applyRamp<kWaveSlotRun>(heard, run.gain, run.gainStep, kWaveSlotRun, signal);
    addSubLevels(run.sine, run.subPhase, run.subLevel, run.subStep, signal, kWaveSlotRun);
}

namespace {

constexpr int kSlotRegisters = kWaveSlotRun / 8;

// A slot's gains and sub levels over the run, a register per eight samples.
struct SlotRamps {
    __m256 gain[kSlotRegisters];
    __m256 level[kSlotRegisters];
};

// The run's registers through every step, with the folder and the sub known
// to be on or off, so that the whole run is one stretch of code the
// processor can overlap.
template <bool kFolded, bool kWithSub>
__attribute__((target("avx2"), always_inline)) inline void slotRegisters(const WaveSlotRun& run, const SlotRamps& ramps,
                                                                       float* heard, float* signal) {
    const float* a = run.a;
    const float* b = run.b;
    const float* sine = run.sine;
    const __m256 cycle = _mm256_set1_ps(kCycle);
    const __m256 fraction = _mm256_set1_ps(run.fraction);
    const __m256 drive = _mm256_set1_ps(run.fold.drive), mix = _mm256_set1_ps(run.fold.mix);
    const __m256 sym = _mm256_set1_ps(run.fold.sym), zero = _mm256_set1_ps(run.fold.zero);
    const __m256 quarter = _mm256_set1_ps(0.25f);
    const __m256 none = _mm256_setzero_ps();
    __m256 sub[kSlotRegisters];
    if (kWithSub)
        for (int r = 0; r < kSlotRegisters; ++r) sub[r] = laneSineLookup(sine, _mm256_loadu_ps(run.subPhase + 8 * r));
    __m256 y[kSlotRegisters];
    for (int r = 0; r < kSlotRegisters; ++r) {
        const LaneRead read = laneRead(_mm256_mul_ps(_mm256_loadu_ps(run.phase + 8 * r), cycle));
        const __m256 ya = laneInterpolate(a, read);
        const __m256 yb = laneInterpolate(b, read);
        y[r] = _mm256_add_ps(ya, _mm256_mul_ps(_mm256_sub_ps(yb, ya), fraction));
    }
    if (kFolded)
        for (int r = 0; r < kSlotRegisters; ++r) {
            const __m256 curve =
                laneSineLookup(sine, _mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(y[r], sym), drive), quarter));
            y[r] = _mm256_add_ps(y[r], _mm256_mul_ps(mix, _mm256_sub_ps(_mm256_sub_ps(curve, zero), y[r])));
        }
    for (int r = 0; r < kSlotRegisters; ++r) {
        _mm256_storeu_ps(heard + 8 * r, y[r]);
        __m256 x = _mm256_mul_ps(y[r], ramps.gain[r]);
        if (kWithSub) {
            const __m256 added = _mm256_add_ps(x, _mm256_mul_ps(ramps.level[r], sub[r]));
            x = _mm256_blendv_ps(x, added, _mm256_cmp_ps(ramps.level[r], none, _CMP_GT_OQ));
        }
        _mm256_storeu_ps(signal + 8 * r, x);
    }
}

}  // namespace

__attribute__((target("avx2"))) void waveSlotRunLanes(const WaveSlotRun& run, float* heard, float* signal) {
    static_assert(kWaveSlotRun == kSubRun && kWaveSlotRun % 8 == 0);
    SlotRamps ramps;
    // The gains as rampValues writes them out: a gain standing still is
    // start at the first sample and start + step after it.
    if (run.gainStep == 0) {
        const __m256 rest = _mm256_set1_ps(run.gain + run.gainStep);
        ramps.gain[0] = _mm256_blend_ps(rest, _mm256_set1_ps(run.gain), 1);
        for (int r = 1; r < kSlotRegisters; ++r) ramps.gain[r] = rest;
    } else {
        alignas(32) float values[kWaveSlotRun];
        rampValues<kWaveSlotRun>(run.gain, run.gainStep, kWaveSlotRun, values);
        for (int r = 0; r < kSlotRegisters; ++r) ramps.gain[r] = _mm256_load_ps(values + 8 * r);
    }
    // The sub's levels as addSubRamp takes them, and whether it adds at all.
    bool withSub;
    if (run.subStep == 0) {
        withSub = run.subLevel > 0;
        for (int r = 0; r < kSlotRegisters; ++r) ramps.level[r] = _mm256_set1_ps(run.subLevel);
    } else {
        alignas(32) float levels[kWaveSlotRun];
        float l = run.subLevel;
        for (int t = 0; t < kWaveSlotRun; ++t) {
            levels[t] = l;
            l += run.subStep;
        }
        withSub = levels[0] > 0 || levels[kWaveSlotRun - 1] > 0;
        for (int r = 0; r < kSlotRegisters; ++r) ramps.level[r] = _mm256_load_ps(levels + 8 * r);
    }
    if (run.folded) {
        if (withSub)
            slotRegisters<true, true>(run, ramps, heard, signal);
        else
            slotRegisters<true, false>(run, ramps, heard, signal);
    } else {
        if (withSub)
            slotRegisters<false, true>(run, ramps, heard, signal);
        else
            slotRegisters<false, false>(run, ramps, heard, signal);
    }
}

namespace wave_runs_detail {

__attribute__((target("default"))) void waveSlotRunChosen(const WaveSlotRun& run, float* heard, float* signal) {
    waveSlotRunPlain(run, heard, signal);
}
__attribute__((target("avx2"))) void waveSlotRunChosen(const WaveSlotRun& run, float* heard, float* signal) {
    waveSlotRunLanes(run, heard, signal);
}

}  // namespace wave_runs_detail

void waveSlotRun(const WaveSlotRun& run, float* heard, float* signal) {
    wave_runs_detail::waveSlotRunChosen(run, heard, signal);
}

}  // namespace corvalune
