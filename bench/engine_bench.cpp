#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/synth.h"
#include "instance/denormal_flush.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int kSeconds = 10;

// Ten seconds of output with no note held: the fixed cost of the block loop,
// the control tick and the effects chain.
void BM_EngineIdleChain(benchmark::State& state) {
    auto synth = std::make_unique<corvalune::Synth>();
    synth->prepare(kRate);
    std::vector<float> left(kBlock), right(kBlock);
    const int blocks = kRate * kSeconds / kBlock;
    for (auto _ : state) {
        for (int b = 0; b < blocks; ++b) {
            // The floating-point mode the instance sets for every block.
            const corvalune::DenormalFlush flush;
            synth->process(left.data(), right.data(), kBlock, 0);
            benchmark::DoNotOptimize(left.data());
        }
    }
    const double samples = static_cast<double>(blocks) * kBlock * state.iterations();
    // Shown in seconds with an SI prefix: "34.5n" is 34.5 ns per output sample.
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(samples));
}
BENCHMARK(BM_EngineIdleChain)->Unit(benchmark::kMillisecond);

}  // namespace
