#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_voices.h"
#include "engine/core/synth.h"

// The phase-distortion source at its heaviest: 16 voices of eight PD sources,
// each with a second shape (two shape set-ups per sample), the DCW envelope
// and resonance envelope moving, filters off so the figure is the source's.

namespace {

using namespace corvalune::bench;

void BM_PdSourceVoices(benchmark::State& state) {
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

    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    reportSourceCost(state, share);
}

BENCHMARK(BM_PdSourceVoices)->Unit(benchmark::kMillisecond);

}  // namespace
