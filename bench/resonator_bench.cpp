#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_voices.h"
#include "engine/core/synth.h"
#include "engine/sources/resonator.h"

// The Resonator source at its heaviest: 16 voices of eight Resonator sources,
// each excited for as long as the key is held so that none falls silent. Low
// notes keep all 32 modal partials below the band edge. The filters are off so
// the figures are the resonators' own; the effects chain still runs.

namespace {

using namespace corvalune::bench;

enum Case { kModalNoise, kModalBow, kStringBlow, kStringBowBbd };

std::unique_ptr<corvalune::Synth> resonatorWorstCase(int which) {
    auto synth = std::make_unique<corvalune::Synth>();
    const bool string = which == kStringBlow || which == kStringBowBbd;
    const float exciter = which == kModalNoise ? 1 : which == kStringBlow ? 4 : 6;
    setUpSources(*synth, kSources, [&](const std::string& osc, int) {
        set(*synth, osc + "Type", 1);
        set(*synth, osc + "Model", string ? 1 : 0);
        set(*synth, osc + "Exciter", exciter);
        set(*synth, osc + "ExSustain", 1);
        set(*synth, osc + "Damping", 0.3f);
        set(*synth, osc + "Bbd", which == kStringBowBbd ? 1 : 0);
        sourceFiltersOff(*synth, osc);
    });
    sumFiltersOff(*synth);
    holdVoices(*synth, 24, 2);
    return synth;
}

// The whole engine, one second of output per iteration.
void BM_ResonatorWorstCaseEngine(benchmark::State& state) {
    auto synth = resonatorWorstCase(static_cast<int>(state.range(0)));
    const double share = coreShare(state, *synth);
    requireAllSounding(state, *synth);
    for (const corvalune::Voice& v : synth->voices)
        for (const corvalune::ResonatorVoice& r : v.resonator)
            if (r.silent) state.SkipWithError("a resonator fell silent");
    reportSourceCost(state, share);
}

BENCHMARK(BM_ResonatorWorstCaseEngine)
    ->ArgName("modalNoise_modalBow_stringBlow_stringBowBbd")
    ->DenseRange(kModalNoise, kStringBowBbd)
    ->Unit(benchmark::kMillisecond);

// One resonator rendered alone in the engine's blocks, in its two forms side
// by side: one resonatorSample at a time (form 0) and the block render
// (form 1), which must never be the slower. One second of output per
// iteration. Args: the case as above, the form.
void BM_ResonatorForm(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const bool block = state.range(1) != 0;
    const bool string = which == kStringBlow || which == kStringBowBbd;
    const int exciter = which == kModalNoise ? 1 : which == kStringBlow ? 4 : 6;
    corvalune::ResonatorSettings settings;
    corvalune::setupResonatorSettings(
        settings, {.exciter = exciter, .inputSlot = corvalune::kResonatorInternal, .gated = false,
                   .model = string ? corvalune::kResonatorString : corvalune::kResonatorModal,
                   .bbd = which == kStringBowBbd, .exAttack = 0.01f, .exDecay = 0.3f, .exSustain = 1, .colour = 0.5f,
                   .structure = 0.3f, .brightness = 0.5f, .damping = 0.3f, .strike = 0.3f, .sampleRate = kRate});
    constexpr int kLine = 4096;
    std::vector<float> lines(2 * kLine);
    corvalune::ResonatorVoice voice;
    voice.mask = kLine - 1;
    voice.line1 = lines.data();
    voice.line2 = lines.data() + kLine;
    corvalune::startResonatorVoice(voice, true);
    // A low note: all 32 partials of the bank below the band edge.
    const float increment = 65.4f / kRate;
    corvalune::retuneResonator(voice, settings, increment);
    constexpr int kRun = corvalune::kControlInterval;
    float out[kRun];
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int at = 0; at < kRate; at += kRun) {
            if (block)
                corvalune::renderResonatorBlock(voice, settings, true, nullptr, increment, out, kRun);
            else
                corvalune::renderResonatorBlockPlain(voice, settings, true, nullptr, increment, out, kRun);
            benchmark::DoNotOptimize(out);
        }
    }
    if (voice.silent) state.SkipWithError("the resonator fell silent");
    state.SetItemsProcessed(static_cast<int64_t>(kRate) * state.iterations());
}

BENCHMARK(BM_ResonatorForm)
    ->ArgNames({"modalNoise_modalBow_stringBlow_stringBowBbd", "block"})
    ->ArgsProduct({{kModalNoise, kModalBow, kStringBlow, kStringBowBbd}, {0, 1}});

// Strings as one voice's Resonator slots hold them, chip lines on every
// other one, bowed or blown: sample by sample (form 0), as the engine
// renders them (form 1: side by side from kStringLanesFrom strings on) and
// string by string in blocks (form 2), which form 1 must never be slower
// than. One second of output per iteration. Args: blown, the count, the form.
void BM_StringsForm(benchmark::State& state) {
    const bool blown = state.range(0) != 0;
    const int strings = static_cast<int>(state.range(1));
    const int form = static_cast<int>(state.range(2));
    const bool lanes = form == 1;
    if (lanes && !__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    constexpr int kStrings = 8;
    constexpr int kLine = 4096;
    std::vector<float> lines(2 * kLine * kStrings);
    std::vector<corvalune::ResonatorSettings> settings(kStrings);
    std::vector<corvalune::ResonatorVoice> voices(kStrings);
    corvalune::ResonatorVoice* group[kStrings];
    const corvalune::ResonatorSettings* groupSettings[kStrings];
    float increments[kStrings];
    float out[kStrings][corvalune::kControlInterval];
    float* groupOut[kStrings];
    for (int s = 0; s < strings; ++s) {
        corvalune::setupResonatorSettings(
            settings[s], {.exciter = blown ? 4 : 6, .inputSlot = corvalune::kResonatorInternal, .gated = false,
                          .model = corvalune::kResonatorString, .bbd = s % 2 == 1, .exAttack = 0.01f,
                          .exDecay = 0.3f, .exSustain = 1, .colour = 0.5f, .structure = 0.3f, .brightness = 0.5f,
                          .damping = 0.3f, .strike = 0.3f, .sampleRate = kRate});
        corvalune::ResonatorVoice& r = voices[s];
        r.mask = kLine - 1;
        r.line1 = lines.data() + 2 * kLine * s;
        r.line2 = r.line1 + kLine;
        corvalune::startResonatorVoice(r, true);
        increments[s] = (65.4f + 20 * static_cast<float>(s)) / kRate;
        corvalune::retuneResonator(r, settings[s], increments[s]);
        group[s] = &r;
        groupSettings[s] = &settings[s];
        groupOut[s] = out[s];
    }
    constexpr int kRun = corvalune::kControlInterval;
    for (auto _ : state) {
        const corvalune::DenormalFlush flush;
        for (int at = 0; at < kRate; at += kRun) {
            if (form == 2)
                for (int s = 0; s < strings; ++s)
                    corvalune::renderResonatorBlock(*group[s], *groupSettings[s], true, nullptr, increments[s],
                                                    groupOut[s], kRun);
            else if (blown && lanes)
                corvalune::renderDrivenStrings(group, groupSettings, true, increments, groupOut, strings, kRun);
            else if (blown)
                corvalune::renderDrivenStringsPlain(group, groupSettings, true, increments, groupOut, strings, kRun);
            else if (lanes)
                corvalune::renderBowedStrings(group, groupSettings, true, groupOut, strings, kRun);
            else
                corvalune::renderBowedStringsPlain(group, groupSettings, true, groupOut, strings, kRun);
            benchmark::DoNotOptimize(out);
        }
    }
    for (int s = 0; s < strings; ++s)
        if (voices[s].silent) state.SkipWithError("a string fell silent");
    state.SetItemsProcessed(static_cast<int64_t>(kRate) * strings * state.iterations());
}

BENCHMARK(BM_StringsForm)->ArgNames({"blown", "strings", "form"})->ArgsProduct({{0, 1}, {2, 3, 4, 8}, {0, 1, 2}});

}  // namespace
