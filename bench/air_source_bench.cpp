/*
 * Times Air sources rendered one at a time against all of them rendered together, for 4, 6 or 8
 * sources. The noise and the voice settings are set up once, outside the timed loop. Each
 * iteration renders every block of one second through only one of the two paths.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "engine/sources/air_source.h"
#include "instance/denormal_flush.h"

// The Air sources of one voice one by one against side by side: `sources`
// Air sources cycling through the four types, at frequencies of their own,
// over one second of a voice's noise in control intervals.

namespace {

void BM_AirSourcesForm(benchmark::State& state) {
    const int sources = static_cast<int>(state.range(0));
    const bool lanes = state.range(1) != 0;
    // The side-by-side form runs only where the processor reports AVX2.
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    constexpr int kRate = 48000;
    constexpr int kBlockSamples = corvalune::kControlInterval;
    constexpr int kBlocks = kRate / kBlockSamples;
    constexpr int kMaxSources = 8;
    std::vector<float> white(kRate);
    uint32_t seed = 1;
    // With the seed fixed at 1, every run gets the same noise.
    for (float& w : white) w = corvalune::signedUnit(seed = corvalune::nextRandom(seed));
    corvalune::AirVoice voices[kMaxSources];
    corvalune::AirVoice* airs[kMaxSources];
    int types[kMaxSources];
    float out[kMaxSources][kBlockSamples];
    float* outs[kMaxSources];
    for (int k = 0; k < sources; ++k) {
        // Source k plays at 500 + 900k Hz: 500 Hz for source 0, 6800 Hz for source 7.
        corvalune::setAirFrequency(voices[k], 500.0f + 900.0f * static_cast<float>(k), kRate);
        airs[k] = &voices[k];
        // Types cycle 0 to 3, so six sources get 0, 1, 2, 3, 0, 1.
        types[k] = k % 4;
        outs[k] = out[k];
    }
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int b = 0; b < kBlocks; ++b) {
            const float* w = white.data() + b * kBlockSamples;
            if (lanes) {
                corvalune::renderAirBlocks(airs, types, w, outs, sources, kBlockSamples);
            } else {
                for (int k = 0; k < sources; ++k)
                    corvalune::renderAirBlock(voices[k], types[k], w, out[k], kBlockSamples);
            }
            benchmark::DoNotOptimize(out);
        }
    }
    // Each item is one sample of one source: kBlocks × sources × kBlockSamples per iteration.
    state.SetItemsProcessed(static_cast<int64_t>(kBlocks) * sources * kBlockSamples * state.iterations());
}

}  // namespace

BENCHMARK(BM_AirSourcesForm)->ArgNames({"sources", "lanes"})->ArgsProduct({{4, 6, 8}, {0, 1}});
