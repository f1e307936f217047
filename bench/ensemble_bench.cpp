#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_noise.h"
#include "engine/effects/ensemble.h"

// The ensemble over one second of music, its six taps each read on its own
// (taps 0), four lines a register (taps 1) and all in one register (taps 2).
// Args: the BBD, taps. The lanes must never be slower than each tap read on
// its own. (Eight and four run close: on one processor eight led with the
// BBD on, on another four did, by a few per cent.)

namespace {

constexpr int kRate = 48000;

void BM_EnsembleForm(benchmark::State& state) {
    const bool bbd = state.range(0) != 0;
    const int64_t taps = state.range(1);
    if (taps == 2 && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const std::vector<float> input = corvalune::bench::whiteNoise(kRate, 0.5f);
    corvalune::Ensemble ensemble;
    ensemble.prepare(kRate);
    ensemble.update({.bbd = bbd, .rate = 0.5f, .depth = 0.8f});
    for (auto _ : state) {
        float l = 0, r = 0;
        for (const float x : input) {
            if (taps == 2)
                ensemble.processEight(x, -x, l, r);
            else if (taps == 1)
                ensemble.processFour(x, -x, l, r);
            else
                ensemble.processPlain(x, -x, l, r);
            benchmark::DoNotOptimize(l);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kRate) * state.iterations());
}

}  // namespace

BENCHMARK(BM_EnsembleForm)->ArgNames({"bbd", "taps"})->ArgsProduct({{0, 1}, {0, 1, 2}});
