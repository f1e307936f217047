#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/synth.h"

// The Resonator source at its heaviest: 16 voices of eight Resonator sources,
// each excited for as long as the key is held so that none falls silent. Low
// notes keep all 32 modal partials below the band edge. The filters are off so
// the figures are the resonators' own; the effects chain still runs.

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int kVoices = 16;
constexpr int kSources = 8;
constexpr double kSourceSamples = double(kVoices) * kSources * kRate;  // per second of output

enum Case { kModalNoise, kModalBow, kStringBlow, kStringBowBbd };

void set(corvalune::Synth& synth, const std::string& id, float value) {
    synth.setParam(corvalune::paramIndex(id.c_str()), value);
}

std::unique_ptr<corvalune::Synth> resonatorWorstCase(int which) {
    auto synth = std::make_unique<corvalune::Synth>();
    set(*synth, "oscCount", kSources - 1);
    const bool string = which == kStringBlow || which == kStringBowBbd;
    const float exciter = which == kModalNoise ? 1 : which == kStringBlow ? 4 : 6;
    for (int s = 0; s < kSources; ++s) {
        const std::string osc = "osc" + std::to_string(s + 1);
        set(*synth, osc + "On", 1);
        set(*synth, osc + "Type", 1);
        set(*synth, osc + "Model", string ? 1 : 0);
        set(*synth, osc + "Exciter", exciter);
        set(*synth, osc + "ExSustain", 1);
        set(*synth, osc + "Damping", 0.3f);
        set(*synth, osc + "Bbd", which == kStringBowBbd ? 1 : 0);
        set(*synth, osc + "Filter1On", 0);
        set(*synth, osc + "Filter2On", 0);
    }
    set(*synth, "filter1On", 0);
    set(*synth, "filter2On", 0);
    synth->prepare(kRate);
    std::vector<float> left(kBlock), right(kBlock);
    synth->process(left.data(), right.data(), kBlock, 0);
    for (int k = 0; k < kVoices; ++k) synth->noteOn(24 + 2 * k, 0.8f);
    return synth;
}

// The whole engine, one second of output per iteration.
void BM_ResonatorWorstCaseEngine(benchmark::State& state) {
    auto synth = resonatorWorstCase(static_cast<int>(state.range(0)));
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
    for (const corvalune::Voice& v : synth->voices)
        for (const corvalune::ResonatorVoice& r : v.resonator)
            if (r.silent) state.SkipWithError("a resonator fell silent");
    state.counters["core_share_48k"] = seconds / state.iterations();
    state.counters["ns_per_source_sample"] = 1e9 * seconds / state.iterations() / kSourceSamples;
}

BENCHMARK(BM_ResonatorWorstCaseEngine)
    ->ArgName("modalNoise_modalBow_stringBlow_stringBowBbd")
    ->DenseRange(kModalNoise, kStringBowBbd)
    ->Unit(benchmark::kMillisecond);

}  // namespace
