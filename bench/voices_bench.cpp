#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/synth.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 64;
constexpr int kVoices = 16;

void set(corvalune::Synth& synth, const std::string& id, float value) {
    synth.setParam(corvalune::paramIndex(id.c_str()), value);
}

// Sixteen held voices through the whole engine (block loop, control ticks,
// effects off), one second of output per iteration. Arg 0: one Wave source
// on a built-in table; 1: eight Wave sources on built-in tables; 2: eight Air
// sources of all four types.
void BM_HeldVoices(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int sources = kind == 0 ? 1 : 8;
    auto synth = std::make_unique<corvalune::Synth>();
    set(*synth, "oscCount", static_cast<float>(sources - 1));
    for (int s = 0; s < sources; ++s) {
        const std::string osc = "osc" + std::to_string(s + 1);
        if (kind == 2) {
            set(*synth, osc + "Type", 4);
            set(*synth, osc + "AirType", static_cast<float>(s % 4));
        } else {
            set(*synth, osc + "Wave", static_cast<float>(12 + s));  // "Saw Square" onwards
            set(*synth, osc + "Pos", 0.3f);                        // two frames crossfaded
        }
    }
    set(*synth, "spread", 20);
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

    const double samples = static_cast<double>(blocks) * kBlock * state.iterations();
    const double perSampleNs = seconds * 1e9 / samples;
    state.counters["ns_per_voice_sample"] = perSampleNs / kVoices;
    state.counters["ns_per_source_sample"] = perSampleNs / (kVoices * sources);
    // Seconds of one core per second of audio at 48 kHz.
    state.counters["core_share_48k"] = perSampleNs * 1e-9 * kRate;
    state.SetItemsProcessed(static_cast<int64_t>(samples));
}
BENCHMARK(BM_HeldVoices)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
