#pragma once

// The per-sample work of a Wave slot over a sub-block: the table read, the
// wavefolder and the sub oscillator. Each takes its phases already stepped
// (a phase is a chain from one sample to the next; the voice's chains step
// side by side, see phase_rows.h), so the samples no longer wait on each other; where the processor has AVX2,
// eight of them run at once, every lane doing exactly the plain form's
// operations (the build never fuses a multiply and an add), and the output is
// the same bits on every processor. The plain and lane forms stay callable by
// name so that they can be compared.

namespace corvalune {

// The folder's settings for one slot and sub-block (see foldWave).
struct FoldShape {
    float drive;
    float mix;
    float sym;
    float zero;
};

// y[t] = tableWave(a, b, phase[t], fraction); every phase in [0, 1).
void tableWaveRun(const float* a, const float* b, const float* phase, float fraction, float* y, int n);
void tableWaveRunPlain(const float* a, const float* b, const float* phase, float fraction, float* y, int n);
__attribute__((target("avx2"))) void tableWaveRunLanes(const float* a, const float* b, const float* phase,
                                                       float fraction, float* y, int n);

// y[t] = foldWave(sine, y[t], ...) in place.
void foldRun(const float* sine, const FoldShape& fold, float* y, int n);
void foldRunPlain(const float* sine, const FoldShape& fold, float* y, int n);
__attribute__((target("avx2"))) void foldRunLanes(const float* sine, const FoldShape& fold, float* y, int n);

// The sub oscillator into x: x[t] += level[t] * sineLookup(sine, phase[t])
// wherever level[t] > 0; elsewhere x[t] keeps its bits.
void addSubRun(const float* sine, const float* phase, const float* level, float* x, int n);
void addSubRunPlain(const float* sine, const float* phase, const float* level, float* x, int n);
__attribute__((target("avx2"))) void addSubRunLanes(const float* sine, const float* phase, const float* level, float* x,
                                                    int n);

// A slot's sub oscillator, one octave down, over n samples into x: its phase
// steps by phaseStep (running also while the level is 0) and is written back;
// the level ramps by levelStep per sample, and the oscillator adds to x
// wherever it is above 0. The plain form is the one-sample loop; the other
// steps the phases and levels first and adds in runs.
void addSubOscillator(const float* sine, float& phase, float phaseStep, float level, float levelStep, float* x, int n);
void addSubOscillatorPlain(const float* sine, float& phase, float phaseStep, float level, float levelStep, float* x,
                           int n);

// The same with the sub's phases already stepped (phase[t] for sample t), so
// that they can be stepped beside other chains.
void addSubLevels(const float* sine, const float* phase, float level, float levelStep, float* x, int n);

// The sub-block a table-shaped slot runs whole, every step in registers.
inline constexpr int kWaveSlotRun = 16;

// A table-shaped slot's sub-block from its phases to its signal: the table
// read, the folder where `folded` (without a symmetry, whose DC blocker is a
// chain through the samples), the gain ramping from gain by gainStep as
// applyRamp steps it, and the sub oscillator as addSubLevels adds it.
struct WaveSlotRun {
    const float* a;
    const float* b;
    float fraction;
    const float* phase;
    bool folded;
    FoldShape fold;
    float gain, gainStep;
    const float* sine;
    const float* subPhase;
    float subLevel, subStep;
};

// heard[t] is the shape after the folder, signal[t] the same after the gain
// with the sub added, for kWaveSlotRun samples. The plain form runs the steps
// one after another through memory (tableWaveRun, foldRun, applyRamp,
// addSubLevels); the lane form takes each register of eight samples through
// all of them before storing it.
void waveSlotRun(const WaveSlotRun& run, float* heard, float* signal);
void waveSlotRunPlain(const WaveSlotRun& run, float* heard, float* signal);
__attribute__((target("avx2"))) void waveSlotRunLanes(const WaveSlotRun& run, float* heard, float* signal);

}  // namespace corvalune
