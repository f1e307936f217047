#pragma once

// The set-up the per-source benchmarks share: sixteen held voices, each with
// up to eight sources of one type, timed a second of output at a time. One
// copy keeps the figures of the source types comparable with each other.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/heavy_patch.h"
#include "engine/sources/sample.h"
#include "engine/core/synth.h"
#include "instance/denormal_flush.h"

namespace corvalune::bench {

inline constexpr int kBlock = 64;
inline constexpr int kVoices = 16;

inline void sourceFiltersOff(Synth& synth, const std::string& osc) {
    set(synth, osc + "Filter1On", 0);
    set(synth, osc + "Filter2On", 0);
}

inline void sumFiltersOff(Synth& synth) {
    set(synth, "filter1On", 0);
    set(synth, "filter2On", 0);
}

// Prepares the engine, lets one block take the settings, and strikes kVoices
// notes from `lowest` up, `step` semitones apart.
inline void holdVoices(Synth& synth, int lowest, int step) {
    synth.prepare(kRate);
    std::vector<float> left(kBlock), right(kBlock);
    synth.process(left.data(), right.data(), kBlock, 0);
    for (int k = 0; k < kVoices; ++k) synth.noteOn(lowest + step * k, 0.8f);
}

// The time this thread has run: on a machine shared with other work, the
// time it waited for a core does not count.
inline double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Runs the whole engine for one second of output per iteration and returns
// the mean time that second took: the share of one core it needs at 48 kHz.
inline double coreShare(benchmark::State& state, Synth& synth) {
    std::vector<float> left(kBlock), right(kBlock);
    double seconds = 0;
    for (auto _ : state) {
        const double start = threadSeconds();
        for (int b = 0; b < kRate / kBlock; ++b) {
            // Every block runs in the floating-point mode the instance sets.
            const corvalune::DenormalFlush flush;
            synth.process(left.data(), right.data(), kBlock, 0);
            benchmark::DoNotOptimize(left.data());
        }
        seconds += threadSeconds() - start;
    }
    return seconds / state.iterations();
}

// A voice that fell silent would flatter the figures.
inline void requireAllSounding(benchmark::State& state, const Synth& synth) {
    if (synth.soundingVoices() != kVoices) state.SkipWithError("the voices did not all sound");
}

// The core share, and what one source costs per sample within it (whatever
// else the timed code ran included).
inline void reportSourceCost(benchmark::State& state, double share, int sources = kSources) {
    state.counters["core_share_48k"] = share;
    state.counters["ns_per_source_sample"] = share * 1e9 / (static_cast<double>(kRate) * kVoices * sources);
}

}  // namespace corvalune::bench
