#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "engine/sources/phase_rows.h"
#include "engine/sources/wave_runs.h"
#include "engine/sources/wave_source.h"
#include "engine/sources/wavetable_bank.h"
#include "instance/denormal_flush.h"

namespace {

// A Wave slot's per-sample work in its two forms side by side, on the same
// sub-blocks of the worst patch: the table read of two crossfaded frames, the
// wavefolder and the sub oscillator, one sample at a time (lanes 0) and eight
// samples in AVX2 lanes, the sub's phases stepped first (lanes 1). The lanes
// must never be the slower of the two on the machine at hand.
void BM_WaveRunsForm(benchmark::State& state) {
    const bool lanes = state.range(0) != 0;
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const corvalune::WavetableBank& bank = *corvalune::WavetableBank::get();
    const float* sine = bank.sine.data();
    const float* a = bank.frame(12, 2, 1);
    const float* b = bank.frame(12, 3, 1);
    constexpr int kBlockSamples = corvalune::kControlInterval;
    constexpr int kBlocks = 256;
    // A note near 590 Hz, its sub an octave down, as the render steps them.
    constexpr float kIncrement = 0.0123f;
    std::vector<float> phase(kBlocks * kBlockSamples);
    float p = 0;
    for (float& at : phase) {
        at = p;
        p += kIncrement;
        if (p >= 1) p -= 1;
    }
    constexpr float kSubLevel = 0.5f;
    float subPhase = 0;
    constexpr float kFold = 0.5f;
    const corvalune::FoldShape fold{corvalune::foldDrive(kFold), corvalune::foldMix(kFold), 0.0f,
                                    corvalune::foldCurve(sine, 0.0f)};
    std::vector<float> y(phase.size());
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int k = 0; k < kBlocks; ++k) {
            const size_t at = static_cast<size_t>(k) * kBlockSamples;
            float* out = y.data() + at;
            if (lanes) {
                corvalune::tableWaveRunLanes(a, b, phase.data() + at, 0.3f, out, kBlockSamples);
                corvalune::foldRunLanes(sine, fold, out, kBlockSamples);
                corvalune::addSubOscillator(sine, subPhase, 0.5f * kIncrement, kSubLevel, 0, out, kBlockSamples);
            } else {
                corvalune::tableWaveRunPlain(a, b, phase.data() + at, 0.3f, out, kBlockSamples);
                corvalune::foldRunPlain(sine, fold, out, kBlockSamples);
                corvalune::addSubOscillatorPlain(sine, subPhase, 0.5f * kIncrement, kSubLevel, 0, out, kBlockSamples);
            }
        }
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(phase.size()) * state.iterations());
}
BENCHMARK(BM_WaveRunsForm)->ArgName("lanes")->Arg(0)->Arg(1);

// A table-shaped slot's sub-block from phases to signal in its two forms: the
// steps one after another through memory (fused 0: the table read, folder,
// gain and sub, each in its own lanes where the processor has them) and every
// register of eight samples through all of them at once (fused 1), which must
// never be the slower.
void BM_WaveSlotForm(benchmark::State& state) {
    const bool fused = state.range(0) != 0;
    if (fused && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const corvalune::WavetableBank& bank = *corvalune::WavetableBank::get();
    const float* sine = bank.sine.data();
    constexpr int kBlocks = 256;
    constexpr int kRun = corvalune::kWaveSlotRun;
    constexpr float kIncrement = 0.0123f;  // a note near 590 Hz, its sub an octave down
    std::vector<float> phase(kBlocks * kRun), subPhase(phase.size());
    float p = 0, q = 0;
    for (size_t t = 0; t < phase.size(); ++t) {
        phase[t] = p;
        subPhase[t] = q;
        p += kIncrement;
        if (p >= 1) p -= 1;
        q += 0.5f * kIncrement;
        if (q >= 1) q -= 1;
    }
    constexpr float kFold = 0.5f;
    const corvalune::FoldShape fold{corvalune::foldDrive(kFold), corvalune::foldMix(kFold), 0.0f,
                                    corvalune::foldCurve(sine, 0.0f)};
    std::vector<float> heard(phase.size()), signal(phase.size());
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int k = 0; k < kBlocks; ++k) {
            const size_t at = static_cast<size_t>(k) * kRun;
            const corvalune::WaveSlotRun run{bank.frame(8 + k % 8, 2, 1), bank.frame(8 + k % 8, 3, 1), 0.3f,
                                             phase.data() + at, true, fold, 0.6f, 0, sine, subPhase.data() + at,
                                             0.5f, 0};
            if (fused)
                corvalune::waveSlotRunLanes(run, heard.data() + at, signal.data() + at);
            else
                corvalune::waveSlotRunPlain(run, heard.data() + at, signal.data() + at);
        }
        benchmark::DoNotOptimize(signal.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(phase.size()) * state.iterations());
}
BENCHMARK(BM_WaveSlotForm)->ArgName("fused")->Arg(0)->Arg(1);

// One voice's phase chains over a sub-block in their two forms: eight Wave
// slots and their subs, one chain after another (lanes 0) and eight side by
// side in AVX2 lanes (lanes 1). The lanes must never be the slower.
void BM_PhaseRowsForm(benchmark::State& state) {
    const bool lanes = state.range(0) != 0;
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    constexpr int kChains = 2 * corvalune::kSlotCount;
    constexpr int kBlockSamples = corvalune::kControlInterval;
    constexpr int kBlocks = 256;
    float phase[kChains], step[kChains];
    float rows[kChains][kBlockSamples];
    float* row[kChains];
    for (int c = 0; c < kChains; ++c) {
        // Eight notes a few semitones apart, their subs an octave down.
        const float increment = 0.0123f * (1 + 0.19f * static_cast<float>(c % corvalune::kSlotCount));
        step[c] = c < corvalune::kSlotCount ? increment : increment * 0.5f;
        phase[c] = 0.1f * static_cast<float>(c % 10);
        row[c] = rows[c];
    }
    for (auto _ : state) {
        for (int k = 0; k < kBlocks; ++k) {
            if (lanes)
                corvalune::stepPhaseRowsLanes(phase, step, row, kChains, kBlockSamples);
            else
                corvalune::stepPhaseRowsPlain(phase, step, row, kChains, kBlockSamples);
            benchmark::DoNotOptimize(rows);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kBlocks) * kBlockSamples * kChains * state.iterations());
}
BENCHMARK(BM_PhaseRowsForm)->ArgName("lanes")->Arg(0)->Arg(1);

}  // namespace
