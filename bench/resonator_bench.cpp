#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_voices.h"
#include "engine/core/synth.h"

// The Resonator source at its heaviest: 16 voices of eight Resonator sources,
// each excited for as long as the key is held so that none falls silent. Low
// notes keep all 32 modal partials below the band edge. The filters are off so
// the figures are the resonators' own; the effects chain still runs.

namespace {

using namespace corvalune::bench;

enum Case { kModalNoise, kModalBow, kStringBlow, kStringBowBbd };

std::unique_ptr<corvalune::Synth> resonatorWorstCase(int which) {
    auto synth = std::make_unique<corvalune::Synth>();
    const bool string = which == kStringBlow || which == kStringBowBbd;
    const float exciter = which == kModalNoise ? 1 : which == kStringBlow ? 4 : 6;
    setUpSources(*synth, kSources, [&](const std::string& osc, int) {
        set(*synth, osc + "Type", 1);
        set(*synth, osc + "Model", string ? 1 : 0);
        set(*synth, osc + "Exciter", exciter);
        set(*synth, osc + "ExSustain", 1);
        set(*synth, osc + "Damping", 0.3f);
        set(*synth, osc + "Bbd", which == kStringBowBbd ? 1 : 0);
        sourceFiltersOff(*synth, osc);
    });
    sumFiltersOff(*synth);
    holdVoices(*synth, 24, 2);
    return synth;
}

// The whole engine, one second of output per iteration.
void BM_ResonatorWorstCaseEngine(benchmark::State& state) {
    auto synth = resonatorWorstCase(static_cast<int>(state.range(0)));
    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    for (const corvalune::Voice& v : synth->voices)
        for (const corvalune::ResonatorVoice& r : v.resonator)
            if (r.silent) state.SkipWithError("a resonator fell silent");
    reportSourceCost(state, share);
}

BENCHMARK(BM_ResonatorWorstCaseEngine)
    ->ArgName("modalNoise_modalBow_stringBlow_stringBowBbd")
    ->DenseRange(kModalNoise, kStringBowBbd)
    ->Unit(benchmark::kMillisecond);

}  // namespace
