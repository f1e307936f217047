#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_voices.h"
#include "engine/sources/sample.h"
#include "engine/core/synth.h"
#include "engine/filters/filter.h"
#include "engine/filters/filter_settling.h"
#include "engine/filters/low_pass_lanes.h"

// The heaviest patch a player can build for the voices (bench/heavy_patch.h),
// held by 16 voices. The effects stay off (the chain still runs, as it
// always does).

namespace {

using namespace corvalune::bench;

std::unique_ptr<corvalune::Synth> worstCase(HeavyKind kind, int filterType, const corvalune::Sample* sample) {
    auto synth = std::make_unique<corvalune::Synth>();
    setUpHeavyPatch(*synth, kind, filterType, sample);
    holdVoices(*synth, heavyLowestNote(kind), heavyNoteStep(kind));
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
    auto synth = worstCase(static_cast<HeavyKind>(state.range(0)), static_cast<int>(state.range(1)), sample.get());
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

// The filter job runner's two forms side by side on a voice's worst loads
// (eight sources' filters of one type, 16 jobs where the sources are stereo,
// each job one filter or a chain of two in series): four filters per SSE
// register (lanes 0) and eight per AVX2 register (lanes 1), and eight with
// single Vox jobs a register at a time (lanes 2: what lanes 1 runs two
// registers side by side). Args: the filter type, lanes, chained, jobs. The
// eight lanes must never be the slower on the machine at hand, nor lanes 1
// than lanes 2.
void BM_FilterJobsForm(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    const int64_t form = state.range(1);
    const bool lanes = form != 0;
    const bool chained = state.range(2) != 0;
    const int kJobs = static_cast<int>(state.range(3));
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    constexpr int kBlockSamples = corvalune::kControlInterval;
    constexpr int kBlocks = kRate / kBlockSamples;
    std::vector<corvalune::FilterVoice> filters(2 * kJobs);
    std::vector<float> input(kJobs * kBlockSamples), signal(input.size());
    uint32_t seed = 1;
    for (float& x : input) {
        seed = corvalune::nextRandom(seed);
        x = static_cast<float>(seed >> 8) * (2.0f / 16777216.0f) - 1;
    }
    std::vector<corvalune::FilterJob> jobs(kJobs);
    for (int f = 0; f < 2 * kJobs; ++f)
        filters[f].setCoefficients(type, 400.0f + 300.0f * static_cast<float>(f % kJobs) + 50.0f * static_cast<float>(f / kJobs), 0.5f,
                                   0.1f * static_cast<float>(f), 20000, kRate, 0.8f);
    for (int j = 0; j < kJobs; ++j) {
        jobs[j] = {&filters[j], &filters[j].channel[0], signal.data() + j * kBlockSamples};
        if (chained) {
            jobs[j].thenFilter = &filters[kJobs + j];
            jobs[j].thenState = &filters[kJobs + j].channel[0];
        }
    }
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int b = 0; b < kBlocks; ++b) {
            std::copy(input.begin(), input.end(), signal.begin());
            if (form == 2)
                corvalune::processFilterJobsLanesVoxSingly(jobs.data(), kJobs, kBlockSamples);
            else if (lanes)
                corvalune::processFilterJobsLanes(jobs.data(), kJobs, kBlockSamples);
            else
                corvalune::processFilterJobsPlain(jobs.data(), kJobs, kBlockSamples);
            benchmark::DoNotOptimize(signal.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(kBlocks) * kJobs * kBlockSamples * state.iterations());
}

// What the settling benches share: Arg 0 chooses the form (lanes), Arg 1
// how many filters a voice has, Arg 2 how many voices. Their units are on, of
// the type typeOf(i) gives, their envelopes (decays of their own lengths)
// attacking in each voice; run settles a second of control ticks per
// iteration with tick(), each unit's cutoff moved by its LFOs first.
struct Settling {
    static constexpr int kMostVoices = 16;
    static constexpr int kTicks = kRate / corvalune::kControlInterval;
    bool lanes;
    int filterCount, voiceCount;
    corvalune::FilterUnit units[corvalune::kFilterUnitCount];
    corvalune::FilterVoice filters[kMostVoices][corvalune::kFilterUnitCount];

    template <class TypeOf>
    Settling(const benchmark::State& state, TypeOf typeOf)
        : lanes(state.range(0) != 0),
          filterCount(static_cast<int>(state.range(1))),
          voiceCount(static_cast<int>(state.range(2))) {
        for (int i = 0; i < filterCount; ++i) {
            units[i].on = true;
            units[i].type = typeOf(i);
            units[i].rates = corvalune::EnvelopeRates::compute(0.01f, 0, 0.5f + 0.1f * static_cast<float>(i), 2, 0.3f,
                                                               0.3f, 2,
                                                               static_cast<float>(corvalune::kControlInterval) / kRate);
            for (int v = 0; v < voiceCount; ++v) corvalune::attackFromCurrent(filters[v][i].envelope);
        }
    }

    template <class Tick>
    void run(benchmark::State& state, Tick tick) {
        int at = 0;
        for (auto _ : state) {
            const corvalune::DenormalFlush flush;
            for (int t = 0; t < kTicks; ++t, ++at) {
                for (int i = 0; i < filterCount; ++i)
                    units[i].cutoffOffset = 0.5f * std::sin(0.01f * static_cast<float>(at + 7 * i));
                tick();
                benchmark::DoNotOptimize(filters);
            }
        }
        state.SetItemsProcessed(static_cast<int64_t>(kTicks) * filterCount * voiceCount * state.iterations());
    }
};

// Voices' low-pass filters settled one at a time (lanes 0) and side by side,
// every voice's together (lanes 1), their envelopes in the decay and their
// cutoffs moving. From kLowPassLanesFrom filters a voice the lanes must never
// be the slower.
void BM_LowPassSettleForm(benchmark::State& state) {
    auto b = std::make_unique<Settling>(state, [](int i) { return i % 2; });
    for (int i = 0; i < b->filterCount; ++i) b->units[i].resonanceModulated = i % 3 == 0;
    const auto note = [](int v) { return static_cast<float>(7 + 3 * v); };
    auto gathered = std::make_unique<corvalune::LowPassLanes>();
    const float cutoff = 2000, res = 0.4f, key = 0.5f, env = 0.3f;
    b->run(state, [&] {
        if (b->lanes) {
            gathered->count = 0;
            for (int v = 0; v < b->voiceCount; ++v)
                for (int i = 0; i < b->filterCount; ++i)
                    gathered->add(b->filters[v][i], b->units[i], cutoff, res, key, env, note(v));
            corvalune::settleLowPassLanes(*gathered, 0, 20000, kRate);
        } else {
            for (int v = 0; v < b->voiceCount; ++v)
                for (int i = 0; i < b->filterCount; ++i)
                    corvalune::settleVoiceFilter(b->filters[v][i], b->units[i],
                                                 {.cutoff = cutoff,
                                                  .resonance = res,
                                                  .keyTrack = key,
                                                  .envelopeAmount = env,
                                                  .noteSemitones = note(v),
                                                  .maxCutoff = 20000,
                                                  .sampleRate = kRate});
        }
    });
}

// Voices' Vox filters, each unit's vowel moved by its LFO at every tick, so
// that each tick works every unit's formants out afresh: each where it is
// missed (lanes 0), or a voice's missed ones gathered and worked out together
// at its end (lanes 1), their tangents side by side from
// kVoxTangentLanesFrom set-ups. From two filters a voice the gathering must
// never be the slower, nor the lanes from where they start; a voice's lone
// set-up pays for the gathering (about a tenth of its time on the processor
// measured).
void BM_VoxSettleForm(benchmark::State& state) {
    auto b = std::make_unique<Settling>(state, [](int) { return corvalune::filter_types::kVox; });
    const corvalune::FilterSettings settings{
        .cutoff = 900, .resonance = 0.4f, .keyTrack = 0.5f, .envelopeAmount = 0, .maxCutoff = 20000, .sampleRate = kRate};
    b->run(state, [&] {
        for (int v = 0; v < b->voiceCount; ++v) {
            corvalune::VoxSetUps later;
            for (int i = 0; i < b->filterCount; ++i)
                corvalune::settleVoiceFilterInline(b->filters[v][i], b->units[i], settings, b->lanes ? &later : nullptr);
            if (later.count > 0) corvalune::settleVoxSetUps(later);
        }
    });
}

BENCHMARK(BM_WorstCaseVoices)->ArgName("filter")->Arg(0)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SourceWorstCase)
    ->ArgNames({"wave_fm_pd_modal_string_loop_grains_air", "filter"})
    ->ArgsProduct({{kWave, kFm, kPd, kModal, kString, kLoop, kGrains, kAir}, {0, 8, 9}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterJobsForm)
    ->ArgNames({"type", "lanes", "chained", "jobs"})
    ->ArgsProduct({{0, 1, 3, 8, 9}, {0, 1}, {0, 1}, {8, 16}})
    ->ArgsProduct({{9}, {2}, {0}, {8, 16}});
BENCHMARK(BM_LowPassSettleForm)
    ->ArgNames({"lanes", "filters", "voices"})
    ->ArgsProduct({{0, 1}, {1, 2, 3, 4, 5, 6, 8, 18}, {1, 2, 16}});
BENCHMARK(BM_VoxSettleForm)->ArgNames({"lanes", "filters", "voices"})->ArgsProduct({{0, 1}, {1, 2, 3, 4, 5, 6, 8, 18}, {1, 16}});
BENCHMARK(BM_WorstCaseControlTicks)->ArgName("filter")->Arg(0)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
