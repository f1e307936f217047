#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_voices.h"
#include "engine/core/synth.h"

// The FM source at its heaviest: 16 voices of eight FM sources, each running
// all six operators with the operator envelopes, feedback and the longest
// modulation chain ("Stack"). The filters are off so the figures are the
// operators' own; the effects chain still runs in the whole-engine case.

namespace {

using namespace corvalune::bench;

std::unique_ptr<corvalune::Synth> fmWorstCase() {
    auto synth = std::make_unique<corvalune::Synth>();
    setUpSources(*synth, kSources, [&](const std::string& osc, int) {
        set(*synth, osc + "Type", 2);
        set(*synth, osc + "FmAlgorithm", 1);
        set(*synth, osc + "FmCarrierEnv", 1);
        set(*synth, osc + "FmIndex", 0.5f);
        set(*synth, osc + "FmFeedback", 0.5f);
        set(*synth, osc + "FmModEnv", 1);
        sourceFiltersOff(*synth, osc);
    });
    sumFiltersOff(*synth);
    holdVoices(*synth, 36, 3);
    return synth;
}

// The whole engine, one second of output per iteration.
void BM_FmWorstCaseEngine(benchmark::State& state) {
    auto synth = fmWorstCase();
    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    reportSourceCost(state, share);
}

// The operator pass alone over one second of sub-blocks, for every voice and
// FM slot.
void BM_FmOperatorPass(benchmark::State& state) {
    auto synth = fmWorstCase();
    synth->updateControl();
    float out[corvalune::kControlInterval];
    double seconds = 0;
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        const double start = threadSeconds();
        for (int b = 0; b < kRate / corvalune::kControlInterval; ++b)
            for (corvalune::Voice& v : synth->voices)
                for (int slot = 0; slot < kSources; ++slot) {
                    synth->renderFm(v, slot, out, corvalune::kControlInterval);
                    benchmark::DoNotOptimize(out);
                }
        seconds += threadSeconds() - start;
    }
    reportSourceCost(state, seconds / state.iterations());
}

BENCHMARK(BM_FmWorstCaseEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmOperatorPass)->Unit(benchmark::kMillisecond);

}  // namespace
