#include <benchmark/benchmark.h>

#include "engine/core/synth.h"
#include "engine/modulation/envelope_lanes.h"

// A voice's amplitude envelopes over one second of sub-blocks: each envelope
// on its own (form 0), side by side (form 1), and as the voice steps them
// (form 2: side by side where envelopeLanesPay says so). Args: the stage they
// hold (0 Log attack, 1 Exp decay, 2 Exp release, 3 the three in turn), form,
// how many. Form 2 must never be the slower than form 0.

namespace {

constexpr float kRate = 48000;
constexpr int kBlock = corvalune::kControlInterval;
constexpr int kBlocks = static_cast<int>(kRate) / kBlock;

void BM_AmpEnvelopesForm(benchmark::State& state) {
    using corvalune::Envelope;
    using corvalune::EnvelopeRates;
    using corvalune::EnvelopeStage;
    const int stage = static_cast<int>(state.range(0));
    const int64_t form = state.range(1);
    const int count = static_cast<int>(state.range(2));
    constexpr int kCount = corvalune::kEnvelopeLanes;
    // Times long enough that every envelope holds its stage for the second.
    EnvelopeRates rates[kCount];
    Envelope start[kCount];
    for (int k = 0; k < kCount; ++k) {
        rates[k] = EnvelopeRates::compute(2 + 0.1f * static_cast<float>(k), 1, 3, 2, 0.5f, 20, 2, 1 / kRate);
        const int held = stage == 3 ? k % 3 : stage;
        start[k].stage = held == 0   ? EnvelopeStage::kAttack
                         : held == 1 ? EnvelopeStage::kDecay
                                     : EnvelopeStage::kRelease;
        start[k].level = 0.8f;
    }
    Envelope envelopes[kCount];
    float levels[kCount][kBlock];
    Envelope* envelopePointers[kCount];
    const EnvelopeRates* ratePointers[kCount];
    float* rows[kCount];
    for (int k = 0; k < kCount; ++k) {
        envelopePointers[k] = &envelopes[k];
        ratePointers[k] = &rates[k];
        rows[k] = levels[k];
    }
    for (auto _ : state) {
        std::copy(start, start + kCount, envelopes);
        for (int b = 0; b < kBlocks; ++b) {
            if (form == 2)
                corvalune::advanceEnvelopes(envelopePointers, ratePointers, rows, count, kBlock);
            else if (form == 1)
                corvalune::advanceEnvelopesLanes(envelopePointers, ratePointers, rows, count, kBlock);
            else
                corvalune::advanceEnvelopesPlain(envelopePointers, ratePointers, rows, count, kBlock);
            benchmark::DoNotOptimize(levels);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kBlocks) * count * kBlock * state.iterations());
}

}  // namespace

BENCHMARK(BM_AmpEnvelopesForm)->ArgNames({"stage", "form", "count"})->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}, {1, 2, 3, 4, 5, 6, 7, 8}});
