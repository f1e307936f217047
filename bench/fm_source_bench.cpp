#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/synth.h"

// The FM source at its heaviest: 16 voices of eight FM sources, each running
// all six operators with the operator envelopes, feedback and the longest
// modulation chain ("Stack"). The filters are off so the figures are the
// operators' own; the effects chain still runs in the whole-engine case.

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int kVoices = 16;
constexpr int kSources = 8;
constexpr double kSourceSamples = double(kVoices) * kSources * kRate;  // per second of output

void set(corvalune::Synth& synth, const std::string& id, float value) {
    synth.setParam(corvalune::paramIndex(id.c_str()), value);
}

std::unique_ptr<corvalune::Synth> fmWorstCase() {
    auto synth = std::make_unique<corvalune::Synth>();
    set(*synth, "oscCount", kSources - 1);
    for (int s = 0; s < kSources; ++s) {
        const std::string osc = "osc" + std::to_string(s + 1);
        set(*synth, osc + "On", 1);
        set(*synth, osc + "Type", 2);
        set(*synth, osc + "FmAlgorithm", 1);
        set(*synth, osc + "FmCarrierEnv", 1);
        set(*synth, osc + "FmIndex", 0.5f);
        set(*synth, osc + "FmFeedback", 0.5f);
        set(*synth, osc + "FmModEnv", 1);
        set(*synth, osc + "Filter1On", 0);
        set(*synth, osc + "Filter2On", 0);
    }
    set(*synth, "filter1On", 0);
    set(*synth, "filter2On", 0);
    synth->prepare(kRate);
    std::vector<float> left(kBlock), right(kBlock);
    synth->process(left.data(), right.data(), kBlock, 0);
    for (int k = 0; k < kVoices; ++k) synth->noteOn(36 + 3 * k, 0.8f);
    return synth;
}

// The whole engine, one second of output per iteration.
void BM_FmWorstCaseEngine(benchmark::State& state) {
    auto synth = fmWorstCase();
    std::vector<float> left(kBlock), right(kBlock);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < kRate / kBlock; ++b) {
            synth->process(left.data(), right.data(), kBlock, 0);
            benchmark::DoNotOptimize(left.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (synth->soundingVoices() != kVoices) state.SkipWithError("the voices did not all sound");
    state.counters["core_share_48k"] = seconds / state.iterations();
    state.counters["ns_per_source_sample"] = 1e9 * seconds / state.iterations() / kSourceSamples;
}

// The operator pass alone over one second of sub-blocks, for every voice and
// FM slot.
void BM_FmOperatorPass(benchmark::State& state) {
    auto synth = fmWorstCase();
    synth->updateControl();
    float out[corvalune::kControlInterval];
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < kRate / corvalune::kControlInterval; ++b)
            for (corvalune::Voice& v : synth->voices)
                for (int slot = 0; slot < kSources; ++slot) {
                    synth->renderFm(v, slot, out, corvalune::kControlInterval);
                    benchmark::DoNotOptimize(out);
                }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["core_share_48k"] = seconds / state.iterations();
    state.counters["ns_per_source_sample"] = 1e9 * seconds / state.iterations() / kSourceSamples;
}

BENCHMARK(BM_FmWorstCaseEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmOperatorPass)->Unit(benchmark::kMillisecond);

}  // namespace
