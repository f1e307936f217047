#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_noise.h"
#include "engine/effects/lofi.h"
#include "instance/denormal_flush.h"

// The lo-fi stages at their place over one second of music, neutral as the
// chain runs them while switched off (wow and flutter at no depth), their
// unheard reads made (skip 0) and left out (skip 1). Leaving them out must
// never be the slower.

namespace {

constexpr int kRate = 48000;
constexpr int kTick = 16;

void BM_LofiNeutralForm(benchmark::State& state) {
    const bool skip = state.range(0) != 0;
    const std::vector<float> input = corvalune::bench::whiteNoise(kRate, 0.5f);
    using corvalune::Lofi;
    constexpr int kMask = Lofi::kWow | Lofi::kFlutter | Lofi::kCrush | Lofi::kTape;
    Lofi lofi;
    lofi.prepare(kRate);
    lofi.skipUnheardTaps = skip;
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int i = 0; i < kRate; ++i) {
            if (i % kTick == 0) {
                lofi.update({.n = kTick, .wowRate = 0.5f, .flutterRate = 8, .crushBits = 16, .crushRate = kRate});
                lofi.updateMedia({});
            }
            float l = input[static_cast<size_t>(i)], r = -l;
            lofi.tick();
            lofi.process(l, r, kMask);
            benchmark::DoNotOptimize(l);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kRate) * state.iterations());
}

}  // namespace

BENCHMARK(BM_LofiNeutralForm)->ArgNames({"skip"})->Arg(0)->Arg(1);
