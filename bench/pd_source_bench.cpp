#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_voices.h"
#include "engine/core/synth.h"
#include "engine/sources/pd_lanes.h"

// The phase-distortion source at its heaviest: 16 voices of eight PD sources,
// each with a second shape (two shape set-ups per sample), the DCW envelope
// and resonance envelope moving, filters off so the figure is the source's.

namespace {

using namespace corvalune::bench;

// The heaviest settings on every source, 16 voices held.
std::unique_ptr<corvalune::Synth> heaviestPd() {
    auto synth = std::make_unique<corvalune::Synth>();
    setUpSources(*synth, kSources, [&](const std::string& osc, int s) {
        set(*synth, osc + "Type", 3);
        set(*synth, osc + "PdShape", static_cast<float>(s));
        set(*synth, osc + "PdShape2", static_cast<float>(8 - s));
        set(*synth, osc + "PdAmount", 0.6f);
        set(*synth, osc + "PdSkew", 0.3f);
        set(*synth, osc + "PdResEnv", 0.5f);
        set(*synth, osc + "PdDecay", 10);
    });
    holdVoices(*synth, 36, 3);
    return synth;
}

void BM_PdSourceVoices(benchmark::State& state) {
    auto synth = heaviestPd();
    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    reportSourceCost(state, share);
}

BENCHMARK(BM_PdSourceVoices)->Unit(benchmark::kMillisecond);

// One slot's voices side by side in lanes (1) and one by one (0), for 1 to 8
// voices: on this processor the lanes must never be slower than the plain
// form they replace. The figure is thread time per voice-sample.
void BM_PdLaneForms(benchmark::State& state) {
    using namespace corvalune;
    const bool inLanes = state.range(0) != 0;
    const int count = static_cast<int>(state.range(1));
    auto synth = heaviestPd();
    constexpr int kSlot = 3;  // Double sine, second shape Saw pulse
    PdVoice pd[kPdLaneCount];
    float phase[kPdLaneCount];
    float out[kPdLaneCount][kControlInterval];
    PdLane lanes[kPdLaneCount];
    for (int j = 0; j < count; ++j) {
        const Voice& v = synth->voices[j];
        pd[j] = v.pd[kSlot];
        phase[j] = v.phase[kSlot];
        lanes[j] = PdLane{&pd[j], &phase[j], v.increment[kSlot], v.velocity, true, out[j]};
    }
    const PdSettings& settings = synth->pdSettings[kSlot];
    const PdTables& tables = *synth->pdTables;
    constexpr int kBlocks = kRate / kControlInterval;
    for (auto _ : state) {
        const double start = threadSeconds();
        for (int b = 0; b < kBlocks; ++b) {
            if (inLanes)
                renderPdLanes(settings, tables, lanes, count, kControlInterval);
            else
                renderPdVoices(settings, tables, lanes, count, kControlInterval);
            benchmark::DoNotOptimize(out);
        }
        state.SetIterationTime(threadSeconds() - start);
    }
    state.counters["ns_per_voice_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRate * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PdLaneForms)
    ->ArgNames({"lanes", "voices"})
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
