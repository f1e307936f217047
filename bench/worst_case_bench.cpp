#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/bench_voices.h"
#include "engine/synth.h"

// The heaviest patch a player can build for the voices: 16 voices of eight
// Wave sources (two table frames crossfaded, sub oscillator and wavefolder
// on), both filters of every source and both sum filters running in one type,
// every filter with its envelope and both LFOs moving, and the four LFOs and
// both envelopes routed to per-voice destinations. The effects stay off (the
// chain still runs, as it always does).

namespace {

using namespace corvalune::bench;

void setFilter(corvalune::Synth& synth, const std::string& prefix, int type) {
    set(synth, prefix + "On", 1);
    set(synth, prefix + "Type", static_cast<float>(type));
    set(synth, prefix + "Cutoff", 2000);  // a low-pass this low never bypasses itself
    set(synth, prefix + "Res", 0.4f);
    set(synth, prefix + "Key", 0.5f);
    set(synth, prefix + "Env", 0.3f);
    set(synth, prefix + "LfoADepth", 0.3f);
    set(synth, prefix + "LfoBDepth", 0.3f);
}

// Arg: the type of all 18 filters (0 LP 24, 8 All-pass, 9 Vox).
std::unique_ptr<corvalune::Synth> worstCase(int filterType) {
    auto synth = std::make_unique<corvalune::Synth>();
    setUpSources(*synth, kSources, [&](const std::string& osc, int s) {
        set(*synth, osc + "Wave", static_cast<float>(12 + s));
        set(*synth, osc + "Pos", 0.3f);
        set(*synth, osc + "Sub", 0.5f);
        set(*synth, osc + "Fold", 0.5f);
        setFilter(*synth, osc + "Filter1", filterType);
        setFilter(*synth, osc + "Filter2", filterType);
    });
    setFilter(*synth, "filter1", filterType);
    setFilter(*synth, "filter2", filterType);
    set(*synth, "spread", 20);

    // Per-voice destinations for the six modulators: level and pan ramp the
    // render, pitch retunes the slot, the filter fields reach settleFilter.
    const char* targets[6] = {"osc1Level",     "osc2Pan",   "osc3Filter1Cutoff",
                              "filter1Cutoff", "osc4Pitch", "osc5Filter2Res"};
    for (int slot = 0; slot < 6; ++slot) synth->setModTarget(slot, corvalune::paramIndex(targets[slot]));
    for (int n = 1; n <= 4; ++n) set(*synth, "lfo" + std::to_string(n) + "Rate", 1.0f + n);

    holdVoices(*synth, 36, 3);
    return synth;
}

// The whole engine, one second of output per iteration.
void BM_WorstCaseVoices(benchmark::State& state) {
    auto synth = worstCase(static_cast<int>(state.range(0)));
    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    if (!synth->anyPerVoiceTarget) state.SkipWithError("no per-voice routing");
    // Seconds of one core per second of audio at 48 kHz.
    state.counters["core_share_48k"] = share;
}

// The control ticks of one second of output alone (3000 at 48 kHz), on the
// same patch: the share of the control rate in the figure above.
void BM_WorstCaseControlTicks(benchmark::State& state) {
    auto synth = worstCase(static_cast<int>(state.range(0)));
    const int ticks = kRate / corvalune::kControlInterval;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < ticks; ++t) {
            synth->updateControl();
            benchmark::ClobberMemory();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    requireAllSounding(state, *synth);
    state.counters["core_share_48k"] = seconds / state.iterations();
}

BENCHMARK(BM_WorstCaseVoices)->ArgName("filter")->Arg(0)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorstCaseControlTicks)->ArgName("filter")->Arg(0)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
