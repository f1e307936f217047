#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_voices.h"
#include "engine/sources/sample.h"
#include "engine/core/synth.h"
#include "engine/filters/filter.h"

// The heaviest patch a player can build for the voices: 16 voices of eight
// sources of one type, both filters of every source and both sum filters
// running in one type, every filter with its envelope and both LFOs moving,
// and the four LFOs and both envelopes routed to per-voice destinations. The
// effects stay off (the chain still runs, as it always does).

namespace {

using namespace corvalune::bench;

enum Kind { kWave, kFm, kPd, kModal, kString, kLoop, kGrains, kAir };

// Each source at its own heaviest setting (as in the per-source benchmarks).
void configureSource(corvalune::Synth& synth, Kind kind, const std::string& osc, int s,
                     const corvalune::Sample* sample) {
    switch (kind) {
    case kWave:  // two table frames crossfaded, sub oscillator and wavefolder on
        set(synth, osc + "Wave", static_cast<float>(12 + s));
        set(synth, osc + "Pos", 0.3f);
        set(synth, osc + "Sub", 0.5f);
        set(synth, osc + "Fold", 0.5f);
        break;
    case kFm:  // all six operators enveloped, feedback, the longest chain
        set(synth, osc + "Type", 2);
        set(synth, osc + "FmAlgorithm", 1);
        set(synth, osc + "FmCarrierEnv", 1);
        set(synth, osc + "FmIndex", 0.5f);
        set(synth, osc + "FmFeedback", 0.5f);
        set(synth, osc + "FmModEnv", 1);
        break;
    case kPd:  // two shapes, both envelopes moving
        set(synth, osc + "Type", 3);
        set(synth, osc + "PdShape", static_cast<float>(s));
        set(synth, osc + "PdShape2", static_cast<float>(8 - s));
        set(synth, osc + "PdAmount", 0.6f);
        set(synth, osc + "PdSkew", 0.3f);
        set(synth, osc + "PdResEnv", 0.5f);
        set(synth, osc + "PdDecay", 10);
        break;
    case kModal:
    case kString:  // excited for as long as the key is held
        set(synth, osc + "Type", 1);
        set(synth, osc + "Model", kind == kString ? 1 : 0);
        set(synth, osc + "Exciter", kind == kString ? 6 : 1);
        set(synth, osc + "ExSustain", 1);
        set(synth, osc + "Damping", 0.3f);
        set(synth, osc + "Bbd", kind == kString ? 1 : 0);
        break;
    case kLoop:
    case kGrains:  // a stereo recording, all eight grains busy
        set(synth, osc + "Wave", 40);
        set(synth, osc + "Mode", kind == kLoop ? 1 : 2);
        set(synth, osc + "Pos", 0.1f);
        set(synth, osc + "Length", 0.5f);
        set(synth, osc + "Density", 50);
        set(synth, osc + "Grain", 0.5f);
        set(synth, osc + "Spray", 0.5f);
        synth.oscSamples[s].store(sample, std::memory_order_release);
        break;
    case kAir:
        set(synth, osc + "Type", 4);
        set(synth, osc + "AirType", static_cast<float>(s % 4));
        break;
    }
}

std::unique_ptr<corvalune::Synth> worstCase(Kind kind, int filterType, const corvalune::Sample* sample) {
    auto synth = std::make_unique<corvalune::Synth>();
    setUpSources(*synth, kSources, [&](const std::string& osc, int s) {
        configureSource(*synth, kind, osc, s, sample);
        setFilter(*synth, osc + "Filter1", filterType);
        setFilter(*synth, osc + "Filter2", filterType);
    });
    setFilter(*synth, "filter1", filterType);
    setFilter(*synth, "filter2", filterType);
    set(*synth, "spread", 20);

    // Per-voice destinations for the six modulators: level and pan ramp the
    // render, pitch retunes the slot, the filter fields reach settleFilter.
    const char* targets[6] = {"osc1Level",     "osc2Pan",   "osc3Filter1Cutoff",
                              "filter1Cutoff", "osc4Pitch", "osc5Filter2Res"};
    for (int slot = 0; slot < 6; ++slot) synth->setModTarget(slot, corvalune::paramIndex(targets[slot]));
    for (int n = 1; n <= 4; ++n) set(*synth, "lfo" + std::to_string(n) + "Rate", 1.0f + n);

    if (kind == kModal || kind == kString)
        holdVoices(*synth, 24, 2);  // low enough for all modal partials
    else if (kind == kLoop || kind == kGrains)
        holdVoices(*synth, 33, 3);
    else
        holdVoices(*synth, 36, 3);
    return synth;
}

// The whole engine, one second of output per iteration, Wave sources.
void BM_WorstCaseVoices(benchmark::State& state) {
    auto synth = worstCase(kWave, static_cast<int>(state.range(0)), nullptr);
    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    if (!synth->anyPerVoiceTarget) state.SkipWithError("no per-voice routing");
    reportSourceCost(state, share);
}

// The same for every source type. Args: the source kind (Wave, FM, PD, modal,
// string, sample Loop, Grains, Air) and the type of all 18 filters.
void BM_SourceWorstCase(benchmark::State& state) {
    const auto sample = recording();
    auto synth = worstCase(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)), sample.get());
    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    reportSourceCost(state, share);
}

// The control ticks of one second of output alone (3000 at 48 kHz), on the
// Wave patch: the share of the control rate in the figure above.
void BM_WorstCaseControlTicks(benchmark::State& state) {
    auto synth = worstCase(kWave, static_cast<int>(state.range(0)), nullptr);
    const int ticks = kRate / corvalune::kControlInterval;
    double seconds = 0;
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        const double start = threadSeconds();
        for (int t = 0; t < ticks; ++t) {
            synth->updateControl();
            benchmark::ClobberMemory();
        }
        seconds += threadSeconds() - start;
    }
    requireAllSounding(state, *synth);
    state.counters["core_share_48k"] = seconds / state.iterations();
}

// The filter job runner's two forms side by side on one voice's worst load
// (eight sources' filters of one type): four filters per SSE register (lanes
// 0) and eight per AVX2 register (lanes 1). Args: the filter type, lanes. The
// eight lanes must never be the slower on the machine at hand.
void BM_FilterJobsForm(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const bool lanes = state.range(1) != 0;
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    constexpr int kJobs = kSources;
    constexpr int kBlockSamples = corvalune::kControlInterval;
    constexpr int kBlocks = kRate / kBlockSamples;
    corvalune::FilterVoice filters[kJobs];
    std::vector<float> input(kJobs * kBlockSamples), signal(input.size());
    uint32_t seed = 1;
    for (float& x : input) {
        seed = corvalune::nextRandom(seed);
        x = static_cast<float>(seed >> 8) * (2.0f / 16777216.0f) - 1;
    }
    corvalune::FilterJob jobs[kJobs];
    for (int j = 0; j < kJobs; ++j) {
        filters[j].setCoefficients(type, 400.0f + 300.0f * static_cast<float>(j), 0.5f, 0.1f * static_cast<float>(j),
                                   20000, kRate, 0.8f);
        jobs[j] = {&filters[j], &filters[j].channel[0], signal.data() + j * kBlockSamples};
    }
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int b = 0; b < kBlocks; ++b) {
            std::copy(input.begin(), input.end(), signal.begin());
            if (lanes)
                corvalune::processFilterJobsLanes(jobs, kJobs, kBlockSamples);
            else
                corvalune::processFilterJobsPlain(jobs, kJobs, kBlockSamples);
            benchmark::DoNotOptimize(signal.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kBlocks) * kJobs * kBlockSamples * state.iterations());
}

BENCHMARK(BM_WorstCaseVoices)->ArgName("filter")->Arg(0)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceWorstCase)
    ->ArgNames({"wave_fm_pd_modal_string_loop_grains_air", "filter"})
    ->ArgsProduct({{kWave, kFm, kPd, kModal, kString, kLoop, kGrains, kAir}, {0, 8, 9}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterJobsForm)->ArgNames({"type", "lanes"})->ArgsProduct({{0, 1, 3, 8, 9}, {0, 1}});
BENCHMARK(BM_WorstCaseControlTicks)->ArgName("filter")->Arg(0)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
