#include "engine/sources/wave_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/sine_lookup.h"
#include "engine/sources/phase_rows.h"
#include "engine/sources/wave_source.h"
#include "engine/sources/wavetable_bank.h"

namespace corvalune {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Every sub-block length a render can ask for, the lanes' tails included.
constexpr int kLengths[] = {1, 3, 7, 8, 9, 15, 16};
constexpr int kMaxRun = 16;

// Values for a run of length n starting at `from`, taken round the list.
void fill(const std::vector<float>& values, size_t from, int n, float* out) {
    for (int t = 0; t < n; ++t) out[t] = values[(from + static_cast<size_t>(t)) % values.size()];
}

std::vector<float> wavePhases() {
    // The cycle's ends, both sides of whole table steps, the guard's edge.
    std::vector<float> p = {0,           -0.0f,       1.0f / 2048, 0.5f, 0.99999994f, 2047.0f / 2048,
                            0.99951166f, 1.0f / 4096, 0.25f,       0.75f};
    for (int k = 0; k < 997; ++k) p.push_back(wrapUnit(0.6180339f * static_cast<float>(k) + 0.01f));
    return p;
}

// Wave shapes: silence of both signs, the folder's wrap limit (2^23) and
// beyond, infinities, NaN, and a spread of ordinary levels.
std::vector<float> waveSamples() {
    std::vector<float> y = {0,     -0.0f,  1,    -1,    4194303.5f, 8388607.0f, -8388607.0f, 8388608.0f,  -8388608.0f,
                            1e30f, -1e30f, kInf, -kInf, kNaN,       1e-30f,     -1e-30f,     0.99999994f, -0.99999994f};
    for (int k = 0; k < 1000; ++k) y.push_back(std::sin(0.37f * static_cast<float>(k)) * (1 + k % 5) * 1.7f);
    return y;
}

// The table read, in every form, against tableWave sample by sample: two
// different frames, crossfades at both ends and between.
TEST(WaveRuns, TableReadMatchesTheScalarRead) {
    using Form = void (*)(const float*, const float*, const float*, float, float*, int);
    std::vector<Form> forms = {tableWaveRun, tableWaveRunPlain};
    if (__builtin_cpu_supports("avx2")) forms.push_back(tableWaveRunLanes);
    const WavetableBank& bank = *WavetableBank::get();
    const float* a = bank.frame(5, 2, 1);
    const float* b = bank.frame(5, 3, 1);
    const std::vector<float> phases = wavePhases();
    for (Form form : forms)
        for (float fraction : {0.0f, 1.0f, 0.3f, 0.99999994f})
            for (int n : kLengths)
                for (size_t from = 0; from < phases.size(); from += static_cast<size_t>(n)) {
                    float phase[kMaxRun], y[kMaxRun];
                    fill(phases, from, n, phase);
                    form(a, b, phase, fraction, y, n);
                    for (int t = 0; t < n; ++t)
                        ASSERT_TRUE(sameBits(y[t], tableWave(a, b, phase[t], fraction)))
                            << "phase " << phase[t] << " fraction " << fraction << " n " << n;
                }
}

// The folder, in every form, against foldWave: with and without symmetry,
// light and full drive, inputs from silence to NaN.
TEST(WaveRuns, FoldMatchesTheScalarFold) {
    using Form = void (*)(const float*, const FoldShape&, float*, int);
    std::vector<Form> forms = {foldRun, foldRunPlain};
    if (__builtin_cpu_supports("avx2")) forms.push_back(foldRunLanes);
    const float* sine = WavetableBank::get()->sine.data();
    const std::vector<float> samples = waveSamples();
    for (Form form : forms)
        for (float fold : {0.05f, 0.5f, 1.0f})
            for (float sym : {0.0f, 0.37f, -1.0f}) {
                const float drive = foldDrive(fold);
                const FoldShape shape{drive, foldMix(fold), sym, foldCurve(sine, sym * drive)};
                for (int n : kLengths)
                    for (size_t from = 0; from < samples.size(); from += static_cast<size_t>(n)) {
                        float y[kMaxRun];
                        fill(samples, from, n, y);
                        form(sine, shape, y, n);
                        for (int t = 0; t < n; ++t) {
                            const float in = samples[(from + static_cast<size_t>(t)) % samples.size()];
                            ASSERT_TRUE(
                                sameBits(y[t], foldWave(sine, in, shape.drive, shape.mix, shape.sym, shape.zero)))
                                << "in " << in << " fold " << fold << " sym " << sym << " n " << n;
                        }
                    }
            }
}

// The sub oscillator, in every form, against the scalar sum: levels that are
// off (0, -0, below 0, NaN) leave the signal's bits alone, -0 included;
// phases anywhere, as the lookup wraps them itself.
TEST(WaveRuns, SubMatchesTheScalarSum) {
    using Form = void (*)(const float*, const float*, const float*, float*, int);
    std::vector<Form> forms = {addSubRun, addSubRunPlain};
    if (__builtin_cpu_supports("avx2")) forms.push_back(addSubRunLanes);
    const float* sine = WavetableBank::get()->sine.data();
    std::vector<float> phases = wavePhases();
    for (float far : waveSamples()) phases.push_back(far);
    const std::vector<float> levels = {0.5f, 0, -0.0f, -0.25f, kNaN, 1e-30f, 0.125f, 1, 0.75f, 0.3f, 0.9f};
    const std::vector<float> signal = {-0.0f, 0, 0.5f, -0.5f, 1e-30f, 0.25f, -0.75f};
    for (Form form : forms)
        for (int n : kLengths)
            for (size_t from = 0; from < phases.size(); from += static_cast<size_t>(n)) {
                float phase[kMaxRun], level[kMaxRun], x[kMaxRun];
                fill(phases, from, n, phase);
                fill(levels, from, n, level);
                fill(signal, from, n, x);
                form(sine, phase, level, x, n);
                for (int t = 0; t < n; ++t) {
                    float want = signal[(from + static_cast<size_t>(t)) % signal.size()];
                    if (level[t] > 0) want += level[t] * sineLookup(sine, phase[t]);
                    ASSERT_TRUE(sameBits(x[t], want)) << "phase " << phase[t] << " level " << level[t] << " n " << n;
                }
            }
}

// The whole sub oscillator against its one-sample loop: levels standing,
// rising from 0, falling to 0, crossing 0 either way inside a run, and broken
// ones; phases that wrap, that start out of their cycle or as NaN; lengths
// over several runs. The phase written back must match too.
TEST(WaveRuns, SubOscillatorMatchesTheSampleLoop) {
    const float* sine = WavetableBank::get()->sine.data();
    struct Ramp {
        float level, step;
    };
    const Ramp ramps[] = {{0.5f, 0},      {0, 0},           {-0.0f, 0},    {0, 0.03f},    {0.3f, -0.02f},
                          {0.1f, -0.02f}, {-0.1f, 0.013f},  {-0.2f, 0},    {0.4f, kNaN},  {0, kInf},
                          {kNaN, 0},      {1e-30f, 1e-30f}, {0.2f, -0.2f}, {-0.0f, 1e-7f}};
    const float starts[] = {0, 0.99f, -0.25f, 3.5f, kNaN};
    const float steps[] = {0.0061f, 0.2f, 0};
    for (const Ramp& ramp : ramps)
        for (float start : starts)
            for (float step : steps)
                for (int n : {1, 7, 16, 17, 40}) {
                    float got[40], want[40], given[40];
                    for (int t = 0; t < n; ++t)
                        got[t] = want[t] = given[t] = t % 3 == 0 ? -0.0f : 0.01f * static_cast<float>(t);
                    float gotPhase = start, wantPhase = start;
                    addSubOscillator(sine, gotPhase, step, ramp.level, ramp.step, got, n);
                    addSubOscillatorPlain(sine, wantPhase, step, ramp.level, ramp.step, want, n);
                    ASSERT_TRUE(sameBits(gotPhase, wantPhase)) << ramp.level << " " << ramp.step << " n " << n;
                    // With its phases stepped beside the voice's other chains.
                    float phases[40];
                    float* row[] = {phases};
                    float givenPhase = start;
                    stepPhaseRows(&givenPhase, &step, row, 1, n);
                    addSubLevels(sine, phases, ramp.level, ramp.step, given, n);
                    for (int t = 0; t < n; ++t) {
                        ASSERT_TRUE(sameBits(got[t], want[t]))
                            << "level " << ramp.level << " step " << ramp.step << " phase " << start << " t " << t;
                        ASSERT_TRUE(sameBits(given[t], want[t]))
                            << "level " << ramp.level << " step " << ramp.step << " phase " << start << " t " << t;
                    }
                }
}

// A table-shaped slot's whole sub-block in one pass against its steps one
// after another: unfolded and folded, gains standing (-0 among them) and
// ramping, sub levels standing, off, crossing 0 inside the run either way and
// broken, table phases across the cycle, sub phases anywhere.
TEST(WaveRuns, SlotRunMatchesItsStepsInTurn) {
    using Form = void (*)(const WaveSlotRun&, float*, float*);
    std::vector<Form> forms = {waveSlotRun};
    if (__builtin_cpu_supports("avx2")) forms.push_back(waveSlotRunLanes);
    const WavetableBank& bank = *WavetableBank::get();
    const float* sine = bank.sine.data();
    const float* a = bank.frame(9, 4, 2);
    const float* b = bank.frame(9, 5, 2);
    std::vector<float> subPhases = wavePhases();
    for (float far : waveSamples()) subPhases.push_back(far);
    const std::vector<float> phases = wavePhases();
    struct Ramp {
        float start, step;
    };
    const Ramp gains[] = {{0.7f, 0}, {-0.0f, 0}, {0.2f, 0.013f}, {0.5f, -0.031f}};
    const Ramp subs[] = {{0.5f, 0},      {0, 0},       {-0.0f, 0}, {-0.2f, 0}, {-0.1f, 0.013f},
                         {0.1f, -0.02f}, {0.4f, kNaN}, {kNaN, 0},  {0, 0.03f}};
    for (Form form : forms)
        for (bool folded : {false, true})
            for (const Ramp& gain : gains)
                for (const Ramp& sub : subs)
                    for (size_t from = 0; from < phases.size(); from += 37) {
                        float phase[kWaveSlotRun], subPhase[kWaveSlotRun];
                        fill(phases, from, kWaveSlotRun, phase);
                        fill(subPhases, 3 * from, kWaveSlotRun, subPhase);
                        constexpr float kFold = 0.7f;
                        const WaveSlotRun run{a,
                                              b,
                                              0.4f,
                                              phase,
                                              folded,
                                              {foldDrive(kFold), foldMix(kFold), 0, foldCurve(sine, 0)},
                                              gain.start,
                                              gain.step,
                                              sine,
                                              subPhase,
                                              sub.start,
                                              sub.step};
                        float heard[kWaveSlotRun], signal[kWaveSlotRun], wantHeard[kWaveSlotRun],
                            wantSignal[kWaveSlotRun];
                        form(run, heard, signal);
                        waveSlotRunPlain(run, wantHeard, wantSignal);
                        for (int t = 0; t < kWaveSlotRun; ++t) {
                            ASSERT_TRUE(sameBits(heard[t], wantHeard[t])) << "t " << t << " from " << from;
                            ASSERT_TRUE(sameBits(signal[t], wantSignal[t]))
                                << "t " << t << " from " << from << " gain " << gain.start << " sub " << sub.start
                                << " folded " << folded;
                        }
                    }
}

}  // namespace
}  // namespace corvalune
