#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_voices.h"
#include "engine/core/synth.h"

namespace {

using namespace corvalune::bench;

// Sixteen held voices through the whole engine (block loop, control ticks,
// effects off), one second of output per iteration. Arg 0: one Wave source
// on a built-in table; 1: eight Wave sources on built-in tables; 2: eight Air
// sources of all four types.
void BM_HeldVoices(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int sources = kind == 0 ? 1 : 8;
    auto synth = std::make_unique<corvalune::Synth>();
    setUpSources(*synth, sources, [&](const std::string& osc, int s) {
        if (kind == 2) {
            set(*synth, osc + "Type", 4);
            set(*synth, osc + "AirType", static_cast<float>(s % 4));
        } else {
            set(*synth, osc + "Wave", static_cast<float>(12 + s));  // "Saw Square" onwards
            set(*synth, osc + "Pos", 0.3f);                        // two frames crossfaded
        }
    });
    set(*synth, "spread", 20);
    holdVoices(*synth, 36, 3);

    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    reportSourceCost(state, share, sources);
    state.counters["ns_per_voice_sample"] = share * 1e9 / kRate / kVoices;
    state.SetItemsProcessed(static_cast<int64_t>(static_cast<double>(kRate) * state.iterations()));
}
BENCHMARK(BM_HeldVoices)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
