#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/sample.h"
#include "engine/synth.h"

// The Sample source at its heaviest: 16 voices of eight Sample sources playing
// a stereo recording transposed over four octaves (every copy of it read), in
// Loop mode (playhead, crossfade head and level compensation) or in Grains
// mode with all eight grains busy. Filters off, so the figure is the source's.

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int kVoices = 16;
constexpr int kSources = 8;

void set(corvalune::Synth& synth, const std::string& id, float value) {
    synth.setParam(corvalune::paramIndex(id.c_str()), value);
}

std::shared_ptr<corvalune::Sample> recording() {
    std::vector<float> left(2 * kRate), right(2 * kRate);
    for (int i = 0; i < 2 * kRate; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double decay = std::exp(-1.5 * t);
        left[i] = static_cast<float>(decay * std::sin(2 * 3.14159265358979 * 220 * t));
        right[i] = static_cast<float>(decay * std::sin(2 * 3.14159265358979 * 330 * t));
    }
    const float* channels[2] = {left.data(), right.data()};
    return corvalune::Sample::fromPcm(channels, 2, 2 * kRate, kRate, "Bench A3.wav");
}

// Arg: the mode (1 Loop, 2 Grains).
void BM_SamplePlaybackVoices(benchmark::State& state) {
    const auto sample = recording();
    auto synth = std::make_unique<corvalune::Synth>();
    set(*synth, "oscCount", kSources - 1);
    for (int s = 0; s < kSources; ++s) {
        const std::string osc = "osc" + std::to_string(s + 1);
        set(*synth, osc + "On", 1);
        set(*synth, osc + "Wave", 40);
        set(*synth, osc + "Mode", static_cast<float>(state.range(0)));
        set(*synth, osc + "Pos", 0.1f);
        set(*synth, osc + "Length", 0.5f);
        set(*synth, osc + "Density", 50);
        set(*synth, osc + "Grain", 0.5f);
        set(*synth, osc + "Spray", 0.5f);
        set(*synth, osc + "Filter1On", 0);
        set(*synth, osc + "Filter2On", 0);
        synth->oscSamples[s].store(sample.get(), std::memory_order_release);
    }
    synth->prepare(kRate);
    std::vector<float> left(kBlock), right(kBlock);
    synth->process(left.data(), right.data(), kBlock, 0);
    for (int k = 0; k < kVoices; ++k) synth->noteOn(33 + 3 * k, 0.8f);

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

BENCHMARK(BM_SamplePlaybackVoices)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
