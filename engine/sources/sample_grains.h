#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/dsp_math.h"
#include "engine/sources/sample.h"
#include "engine/sources/sample_playback.h"
#include "engine/sources/sample_reader.h"

// The Grains mode of a Sample slot: up to eight Hann-windowed reads started
// by a jittered clock at sprayed places around the start position, each
// panned on its own. The scalar form plays one sample at a time; the lane
// form plays a sub-block with the eight grains side by side, bit for bit the same.

namespace corvalune {

// The grain clock, one sample on: true when a grain is due, the next then
// counted from here.
inline bool grainDue(SamplePlayback& pb, const SampleSettings& st) {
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
    if (!due) return false;

    const uint32_t r1 = nextRandom(pb.grainRng);
    // +-20 % jitter on the interval.
    pb.grainCountdown = (0.2f * signedUnit(r1) + 1) * st.grainInterval + leftover;
    pb.grainRng = r1;
    return true;
}

// The grain clock run on through up to `samples` samples, stopping at the
// first where a grain is due: returns how many samples it passed before that
// one (`samples` where none is due). A countdown of more than `samples` and
// below 2^24 counts down by whole samples without rounding at any step, so it
// is taken down once for the whole stretch: the same bits as sample by sample.
inline int grainClockRun(SamplePlayback& pb, const SampleSettings& st, int samples) {
    constexpr float kWholeSteps = 16777216.0f;  // 2^24: below it a float minus 1 is exact
    if (!pb.retrigger && pb.grainCountdown > static_cast<float>(samples) && pb.grainCountdown < kWholeSteps) {
        pb.grainCountdown -= static_cast<float>(samples);
        return samples;
    }
    int passed = 0;
    while (passed < samples && !grainDue(pb, st)) ++passed;
    return passed;
}

// A due grain started in the first free grain (isFree(k) tells), with its
// jittered start, window and pan. Returns the grain started, or -1 where
// none is free (nothing changes then).
template <class IsFree>
inline int startGrain(SamplePlayback& pb, const SampleSettings& st, double last, float step, IsFree isFree) {
    const uint32_t r1 = pb.grainRng;
    int free = -1;
    for (int k = 0; k < kGrainCount; ++k)
        if (isFree(k)) {
            free = k;
            break;
        }
    if (free < 0) return -1;
    GrainBank& g = pb.grains;
    const double span = static_cast<double>(step) * st.grainLength;
    const uint32_t r2 = nextRandom(r1);
    double start = static_cast<double>(st.position) * last +
                   0.2 * static_cast<double>(st.spray) * signedUnit(r2) * last - span / 2;
    start = std::max(std::min(start, last - span), 0.0);
    g.position[free] = start;
    g.remaining[free] = static_cast<int32_t>(st.grainLength);
    const double turn = kPiD / st.grainLength;
    g.stepSin[free] = static_cast<float>(std::sin(turn));
    g.stepCos[free] = static_cast<float>(std::cos(turn));
    g.windowSin[free] = 0;
    g.windowCos[free] = 1;
    const uint32_t r3 = nextRandom(r2);
    pb.grainRng = r3;
    const float d = 0.6f * st.spray * signedUnit(r3);
    g.panL[free] = d > 0 ? std::sqrt(1 - d) : 1.0f;
    g.panR[free] = d < 0 ? std::sqrt(1 + d) : 1.0f;
    return free;
}

// The grain clock moved on by a sample, and a grain started if one is due.
// Returns the grain started, or -1.
template <class IsFree>
inline int scheduleGrain(SamplePlayback& pb, const SampleSettings& st, double last, float step, IsFree isFree) {
    return grainDue(pb, st) ? startGrain(pb, st, last, step, isFree) : -1;
}

// One sample of the grains added to left and right (step: full-rate frames
// per output sample).
inline void renderGrains(SamplePlayback& pb, const Sample& sample, const SampleSettings& st, float& left, float& right,
                         float step) {
    const double last = static_cast<double>(sample.frames) - 1;

    GrainBank& g = pb.grains;
    scheduleGrain(pb, st, last, step, [&](int k) { return g.remaining[k] <= 0; });

    const Reader reader = readerFor(sample, step);
    // Sums kept in registers; the additions are the same, in the same order.
    float sumL = left, sumR = right;
    for (int k = 0; k < kGrainCount; ++k) {
        if (g.remaining[k] <= 0) continue;
        float l, r;
        readFrame(reader, g.position[k], l, r);
        // sin^2 over half a turn: a Hann window across the grain.
        const float w = g.windowSin[k] * g.windowSin[k] * st.grainGain;
        sumL += l * w * g.panL[k];
        sumR += r * w * g.panR[k];
        const float s = g.windowSin[k] * g.stepCos[k] + g.windowCos[k] * g.stepSin[k];
        g.windowCos[k] = g.windowCos[k] * g.stepCos[k] - g.windowSin[k] * g.stepSin[k];
        g.windowSin[k] = s;
        g.position[k] += step;
        if (g.remaining[k] < 2 || g.position[k] >= last)
            g.remaining[k] = 0;
        else
            --g.remaining[k];
    }
    left = sumL;
    right = sumR;
}

// n <= 16 samples of Grains, gain ramping by gainStep per sample: heard the
// mean of both channels before the gain, left and right after it. False
// where the processor lacks AVX2 or the copy is empty or too long for 32-bit
// tap offsets, with nothing played: then renderGrains plays them one by one.
bool renderGrainLanes(SamplePlayback& playback, const Sample& sample, const SampleSettings& settings, float step, int n,
                      float gain, float gainStep, float* heard, float* left, float* right);

}  // namespace corvalune
