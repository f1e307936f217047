#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_noise.h"
#include "engine/effects/reverb.h"
#include "engine/sources/wavetable_bank.h"
#include "instance/denormal_flush.h"

// The hall's lines over one second of music, four lines a register (lanes 0)
// and all eight in one (lanes 1), a size glide under way at the start and
// the lines wobbling. The eight lanes must never be the slower.

namespace {

constexpr int kRate = 48000;
constexpr int kTick = 16;

void BM_HallLinesForm(benchmark::State& state) {
    const bool lanes = state.range(0) != 0;
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const std::vector<float> input = corvalune::bench::whiteNoise(kRate, 0.25f);
    auto reverb = std::make_unique<corvalune::Reverb>();
    reverb->prepare(kRate, corvalune::WavetableBank::get()->sine.data());
    reverb->updateType({});
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        float o[corvalune::kReverbLines];
        for (int i = 0; i < kRate; ++i) {
            if (i % kTick == 0)
                reverb->update({.n = kTick, .size = i < kRate / 2 ? 0.4f : 0.7f, .decay = 2.5f, .damping = 0.3f,
                                .loCut = 80, .mod = 0.5f});
            const float x = input[static_cast<size_t>(i)];
            if (lanes)
                reverb->hallLinesLanes(x, -x, 1, 0, o);
            else
                reverb->hallLinesPlain(x, -x, 1, 0, o);
            benchmark::DoNotOptimize(o);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kRate) * state.iterations());
}

}  // namespace

BENCHMARK(BM_HallLinesForm)->ArgNames({"lanes"})->Arg(0)->Arg(1);
