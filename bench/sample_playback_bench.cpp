#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_voices.h"
#include "engine/sources/sample.h"
#include "engine/core/synth.h"

// The Sample source at its heaviest: 16 voices of eight Sample sources playing
// a stereo recording transposed over four octaves (every copy of it read), in
// Loop mode (playhead, crossfade head and level compensation) or in Grains
// mode with all eight grains busy. Filters off, so the figure is the source's.

namespace {

using namespace corvalune::bench;

// Arg: the mode (1 Loop, 2 Grains).
void BM_SamplePlaybackVoices(benchmark::State& state) {
    const auto sample = recording();
    auto synth = std::make_unique<corvalune::Synth>();
    setUpSources(*synth, kSources, [&](const std::string& osc, int s) {
        set(*synth, osc + "Wave", 40);
        set(*synth, osc + "Mode", static_cast<float>(state.range(0)));
        set(*synth, osc + "Pos", 0.1f);
        set(*synth, osc + "Length", 0.5f);
        set(*synth, osc + "Density", 50);
        set(*synth, osc + "Grain", 0.5f);
        set(*synth, osc + "Spray", 0.5f);
        sourceFiltersOff(*synth, osc);
        synth->oscSamples[s].store(sample.get(), std::memory_order_release);
    });
    holdVoices(*synth, 33, 3);

    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    reportSourceCost(state, share);
}

BENCHMARK(BM_SamplePlaybackVoices)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
