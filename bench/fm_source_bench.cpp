#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_voices.h"
#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "engine/sources/fm_source.h"
#include "engine/sources/wavetable_bank.h"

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
// FM slot, as the voice render runs it (the voices of a slot side by side).
void BM_FmOperatorPass(benchmark::State& state) {
    auto synth = fmWorstCase();
    synth->updateControl();
    double seconds = 0;
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        const double start = threadSeconds();
        for (int b = 0; b < kRate / corvalune::kControlInterval; ++b) {
            synth->renderFmSlots(corvalune::kControlInterval);
            benchmark::DoNotOptimize(synth->fmRendered);
        }
        seconds += threadSeconds() - start;
    }
    reportSourceCost(state, seconds / state.iterations());
}

// The operator kernel's two forms side by side on the same phases: one sample
// at a time (Arg 0) and eight samples in AVX2 lanes (Arg 1). The lanes must
// never be the slower of the two on the machine at hand.
void BM_FmOperatorBlockForm(benchmark::State& state) {
    const bool lanes = state.range(0) != 0;
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const float* sine = corvalune::WavetableBank::get()->sine.data();
    constexpr int kBlockSamples = corvalune::kControlInterval;
    constexpr int kBlocks = 256;
    std::vector<float> phases(kBlocks * kBlockSamples), level(kBlockSamples, 0.5f);
    uint32_t seed = 1;
    for (float& p : phases) {
        seed = corvalune::nextRandom(seed);
        p = static_cast<float>(seed >> 8) * (4.0f / 16777216.0f) - 2;  // -2 .. 2 turns
    }
    std::vector<float> x(phases.size());
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        std::copy(phases.begin(), phases.end(), x.begin());
        for (int b = 0; b < kBlocks; ++b) {
            float* block = x.data() + b * kBlockSamples;
            if (lanes)
                corvalune::fmOperatorBlockLanes(sine, block, level.data(), 0.7f, kBlockSamples);
            else
                corvalune::fmOperatorBlockPlain(sine, block, level.data(), 0.7f, kBlockSamples);
        }
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(phases.size()) * state.iterations());
}
BENCHMARK(BM_FmOperatorBlockForm)->ArgName("lanes")->Arg(0)->Arg(1);

// The voices of one FM source in their two forms side by side: one voice
// after another (form 0) and side by side in AVX2 lanes (form 1), for one,
// two, three and eight voices of the worst case's source. The lanes must
// never be the slower of the two where they are taken (from three voices on).
void BM_FmLaneForms(benchmark::State& state) {
    const bool lanes = state.range(0) != 0;
    const int count = static_cast<int>(state.range(1));
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    auto synth = fmWorstCase();
    synth->updateControl();
    const corvalune::FmSettings& settings = synth->fmSettings[synth->setup.slotSource[0]];
    const float* sine = synth->bank->sine.data();
    corvalune::FmLane voices[corvalune::kFmLaneCount];
    float out[corvalune::kFmLaneCount][corvalune::kControlInterval];
    for (int l = 0; l < count; ++l)
        voices[l] = corvalune::FmLane{&synth->voices[l].fm[synth->setup.slotSource[0]], false, out[l]};
    constexpr int kBlocks = kRate / corvalune::kControlInterval;
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int b = 0; b < kBlocks; ++b) {
            if (lanes)
                corvalune::renderFmVoiceLanes(settings, sine, voices, count, corvalune::kControlInterval);
            else
                corvalune::renderFmVoices(settings, sine, voices, count, corvalune::kControlInterval);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kBlocks) * corvalune::kControlInterval * count * state.iterations());
}
BENCHMARK(BM_FmLaneForms)->ArgNames({"lanes", "voices"})->ArgsProduct({{0, 1}, {1, 2, 3, 8}});

BENCHMARK(BM_FmWorstCaseEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmOperatorPass)->Unit(benchmark::kMillisecond);

}  // namespace
