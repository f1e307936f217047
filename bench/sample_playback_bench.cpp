#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_voices.h"
#include "engine/sources/sample.h"
#include "engine/sources/sample_loop_lanes.h"
#include "engine/core/synth.h"

// The Sample source at its heaviest: 16 voices of eight Sample sources playing
// a stereo recording transposed over four octaves (every copy of it read), in
// Loop mode (playhead, crossfade head and level compensation) or in Grains
// mode with all eight grains busy. Filters off, so the figure is the source's.

namespace {

using namespace corvalune::bench;

std::unique_ptr<corvalune::Synth> samplePlayback(int mode, const corvalune::Sample* sample) {
    auto synth = std::make_unique<corvalune::Synth>();
    setUpSources(*synth, kSources, [&](const std::string& osc, int s) {
        set(*synth, osc + "Wave", 40);
        set(*synth, osc + "Mode", static_cast<float>(mode));
        set(*synth, osc + "Pos", 0.1f);
        set(*synth, osc + "Length", 0.5f);
        set(*synth, osc + "Density", 50);
        set(*synth, osc + "Grain", 0.5f);
        set(*synth, osc + "Spray", 0.5f);
        sourceFiltersOff(*synth, osc);
        synth->oscSamples[s].store(sample, std::memory_order_release);
    });
    holdVoices(*synth, 33, 3);
    return synth;
}

// Arg: the mode (1 Loop, 2 Grains).
void BM_SamplePlaybackVoices(benchmark::State& state) {
    const auto sample = recording();
    auto synth = samplePlayback(static_cast<int>(state.range(0)), sample.get());
    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    reportSourceCost(state, share);
}

// One second of sub-blocks for every voice and slot in `mode` (1 Loop, 2
// Grains), rendered in one of two forms: one sample at a time (the form for
// processors without the vector instructions) or by renderSampleSlot, which
// takes the lane form where the processor has it. Without `cubicRows` the
// sample has no cubic rows, as a long one has none, and the lanes read its frames.
void timeRenderForm(benchmark::State& state, int mode, bool lanes, bool cubicRows = true) {
    const auto sample = recording();
    if (!cubicRows)
        for (auto& rows : sample->cubicRows) rows.clear();
    auto synth = samplePlayback(mode, sample.get());
    synth->updateControl();
    constexpr int n = corvalune::kControlInterval;
    const float rampStep = 1 / (0.003f * static_cast<float>(kRate));
    float heard[n], left[n], right[n];
    double seconds = 0;
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        const double start = threadSeconds();
        for (int b = 0; b < kRate / n; ++b)
            for (corvalune::Voice& v : synth->voices)
                for (int slot = 0; slot < kSources; ++slot) {
                    if (lanes) {
                        synth->renderSampleSlot(v, slot, n, 0.7f, 0, heard, left, right);
                    } else {
                        const float step = v.increment[slot] * sample->rate / sample->rootHz;
                        for (int t = 0; t < n; ++t) {
                            float l = 0, r = 0;
                            corvalune::Synth::renderSample(v.playback[slot], *sample,
                                                           synth->setup.slotSampleSettings[slot], l, r, step, rampStep);
                            heard[t] = 0.5f * (l + r);
                            left[t] = l * 0.7f;
                            right[t] = r * 0.7f;
                        }
                    }
                    benchmark::DoNotOptimize(heard);
                    benchmark::DoNotOptimize(left);
                    benchmark::DoNotOptimize(right);
                }
        seconds += threadSeconds() - start;
    }
    reportSourceCost(state, seconds / state.iterations());
}

// The Grains render's forms side by side: one sample at a time (Arg 0), the
// eight grains in AVX2 lanes reading the sample's cubic rows (Arg 1) and
// reading its frames (Arg 2, a sample without rows). The lanes must never be
// the slower on the machine at hand, nor the rows slower than the frames.
void BM_GrainRenderForm(benchmark::State& state) {
    const bool lanes = state.range(0) != 0;
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    timeRenderForm(state, 2, lanes, state.range(0) != 2);
}

// The Loop render's two forms side by side: one sample at a time (Arg 0) and
// the run in AVX2 lanes (Arg 1), which must never be the slower here either.
void BM_LoopRenderForm(benchmark::State& state) {
    const bool lanes = state.range(0) != 0;
    if (lanes && !corvalune::loopLanesAvailable()) {
        state.SkipWithError("no AVX2 and FMA on this processor");
        return;
    }
    timeRenderForm(state, 1, lanes);
}

BENCHMARK(BM_SamplePlaybackVoices)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrainRenderForm)->ArgName("lanes")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopRenderForm)->ArgName("lanes")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
