#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_noise.h"
#include "engine/effects/ensemble.h"

// The ensemble over one second of music, its six taps read four lines at a
// time (lanes 1) and each on its own (lanes 0). Args: the BBD, lanes. The
// lanes must never be the slower.

namespace {

constexpr int kRate = 48000;

void BM_EnsembleForm(benchmark::State& state) {
    const bool bbd = state.range(0) != 0;
    const bool lanes = state.range(1) != 0;
    const std::vector<float> input = corvalune::bench::whiteNoise(kRate, 0.5f);
    corvalune::Ensemble ensemble;
    ensemble.prepare(kRate);
    ensemble.update({.bbd = bbd, .rate = 0.5f, .depth = 0.8f});
    for (auto _ : state) {
        float l = 0, r = 0;
        for (const float x : input) {
            if (lanes)
                ensemble.process(x, -x, l, r);
            else
                ensemble.processPlain(x, -x, l, r);
            benchmark::DoNotOptimize(l);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kRate) * state.iterations());
}

}  // namespace

BENCHMARK(BM_EnsembleForm)->ArgNames({"bbd", "lanes"})->ArgsProduct({{0, 1}, {0, 1}});
