#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>

#include "engine/core/synth.h"
#include "engine/modulation/envelope_lanes.h"

// A voice's amplitude envelopes over one second of sub-blocks in each of
// three forms, taken in turn within every iteration (the order turning from
// one iteration to the next) so that a processor whose speed drifts weighs on
// all three alike: each envelope on its own (plain), side by side (lanes),
// and as the voice steps them (voice: side by side where envelopeLanesPay
// says so). The counters are thread time per sub-block in ns; voice must
// never be slower than plain. Args: the stage they hold (0 Log attack,
// 1 Exp decay, 2 Exp release, 3 the three in turn, 4 an Exp decay at its
// sustain, as a held note stands), how many.

namespace {

constexpr float kRate = 48000;
constexpr int kBlock = corvalune::kControlInterval;
constexpr int kBlocks = static_cast<int>(kRate) / kBlock;
constexpr int kForms = 3;

double threadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e9 * static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec);
}

void BM_AmpEnvelopesForm(benchmark::State& state) {
    using corvalune::Envelope;
    using corvalune::EnvelopeRates;
    using corvalune::EnvelopeStage;
    const int stage = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    constexpr int kCount = corvalune::kEnvelopeLanes;
    // Times long enough that every envelope holds its stage for the second.
    EnvelopeRates rates[kCount];
    Envelope start[kCount];
    for (int k = 0; k < kCount; ++k) {
        rates[k] = EnvelopeRates::compute(2 + 0.1f * static_cast<float>(k), 1, 3, 2, 0.5f, 20, 2, 1 / kRate);
        const int held = stage == 3 ? k % 3 : stage == 4 ? 1 : stage;
        start[k].stage = held == 0   ? EnvelopeStage::kAttack
                         : held == 1 ? EnvelopeStage::kDecay
                                     : EnvelopeStage::kRelease;
        start[k].level = stage == 4 ? rates[k].sustain : 0.8f;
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
    double spent[kForms] = {};
    int turn = 0;
    for (auto _ : state) {
        for (int step = 0; step < kForms; ++step) {
            const int form = (turn + step) % kForms;
            std::copy(start, start + kCount, envelopes);
            const double began = threadNanoseconds();
            for (int b = 0; b < kBlocks; ++b) {
                if (form == 2)
                    corvalune::advanceEnvelopes(envelopePointers, ratePointers, rows, count, kBlock);
                else if (form == 1)
                    corvalune::advanceEnvelopesLanes(envelopePointers, ratePointers, rows, count, kBlock);
                else
                    corvalune::advanceEnvelopesPlain(envelopePointers, ratePointers, rows, count, kBlock);
                benchmark::DoNotOptimize(levels);
            }
            spent[form] += threadNanoseconds() - began;
        }
        ++turn;
    }
    const double blocks = static_cast<double>(state.iterations()) * kBlocks;
    state.counters["plain"] = spent[0] / blocks;
    state.counters["lanes"] = spent[1] / blocks;
    state.counters["voice"] = spent[2] / blocks;
    state.counters["voice_vs_plain"] = spent[2] / spent[0];
}

}  // namespace

BENCHMARK(BM_AmpEnvelopesForm)->ArgNames({"stage", "count"})->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7, 8}});
