#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/voices/slot_join.h"

// A voice's eight slots into its sums over one second of sub-blocks, slot by
// slot through memory (lanes 0), in registers of four (lanes 1) and of eight
// (lanes 2). Args: whether the pans ramp, lanes. The registers must never be
// the slower, nor the eight slower than the four.

namespace {

constexpr int kRate = 48000;
constexpr int kSlots = 8;
constexpr int kBlocks = kRate / corvalune::kJoinBlock;

void BM_SlotJoinForm(benchmark::State& state) {
    const bool ramps = state.range(0) != 0;
    const int lanes = static_cast<int>(state.range(1));
    if (lanes == 2 && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    std::vector<float> signal(3 * kSlots * corvalune::kJoinBlock);
    uint32_t seed = 1;
    for (float& x : signal) {
        seed = corvalune::nextRandom(seed);
        x = corvalune::signedUnit(seed);
    }
    corvalune::SlotJoin joins[kSlots];
    for (int k = 0; k < kSlots; ++k) {
        const float* at = signal.data() + 3 * k * corvalune::kJoinBlock;
        // Every third slot has a right channel of its own.
        const float* right = k % 3 == 0 ? at + corvalune::kJoinBlock : at;
        joins[k] = {at, right, at + 2 * corvalune::kJoinBlock, 0.9f, 0.7f, ramps ? 1e-4f : 0, ramps ? -1e-4f : 0};
    }
    float sumL[corvalune::kJoinBlock], sumR[corvalune::kJoinBlock];
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            if (lanes == 2)
                corvalune::joinSlotsLanes8(joins, kSlots, 0.03f, sumL, sumR, corvalune::kJoinBlock);
            else if (lanes == 1)
                corvalune::joinSlotsLanes4(joins, kSlots, 0.03f, sumL, sumR, corvalune::kJoinBlock);
            else
                corvalune::joinSlotsPlain(joins, kSlots, 0.03f, sumL, sumR, corvalune::kJoinBlock);
            benchmark::DoNotOptimize(sumL);
            benchmark::DoNotOptimize(sumR);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kBlocks) * kSlots * corvalune::kJoinBlock * state.iterations());
}

}  // namespace

BENCHMARK(BM_SlotJoinForm)->ArgNames({"ramps", "lanes"})->ArgsProduct({{0, 1}, {0, 1, 2}});
