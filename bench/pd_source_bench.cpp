#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/synth.h"

// The phase-distortion source at its heaviest: 16 voices of eight PD sources,
// each with a second shape (two shape set-ups per sample), the DCW envelope
// and resonance envelope moving, filters off so the figure is the source's.

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int kVoices = 16;
constexpr int kSources = 8;

void set(corvalune::Synth& synth, const std::string& id, float value) {
    synth.setParam(corvalune::paramIndex(id.c_str()), value);
}

void BM_PdSourceVoices(benchmark::State& state) {
    auto synth = std::make_unique<corvalune::Synth>();
    set(*synth, "oscCount", kSources - 1);
    for (int s = 0; s < kSources; ++s) {
        const std::string osc = "osc" + std::to_string(s + 1);
        set(*synth, osc + "On", 1);
        set(*synth, osc + "Type", 3);
        set(*synth, osc + "PdShape", static_cast<float>(s));
        set(*synth, osc + "PdShape2", static_cast<float>(8 - s));
        set(*synth, osc + "PdAmount", 0.6f);
        set(*synth, osc + "PdSkew", 0.3f);
        set(*synth, osc + "PdResEnv", 0.5f);
        set(*synth, osc + "PdDecay", 10);
    }
    synth->prepare(kRate);
    std::vector<float> left(kBlock), right(kBlock);
    synth->process(left.data(), right.data(), kBlock, 0);
    for (int k = 0; k < kVoices; ++k) synth->noteOn(36 + 3 * k, 0.8f);

    const int blocks = kRate / kBlock;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b) {
            synth->process(left.data(), right.data(), kBlock, 0);
            benchmark::DoNotOptimize(left.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (synth->soundingVoices() != kVoices) state.SkipWithError("the voices did not all sound");
    const double perSecond = seconds / state.iterations();
    // Seconds of one core per second of audio at 48 kHz, and what one source
    // costs per sample within it (the rest of the engine included).
    state.counters["core_share_48k"] = perSecond;
    state.counters["ns_per_source_sample"] = perSecond * 1e9 / (static_cast<double>(kRate) * kVoices * kSources);
}

BENCHMARK(BM_PdSourceVoices)->Unit(benchmark::kMillisecond);

}  // namespace
