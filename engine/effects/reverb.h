#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/delay_line.h"
#include "engine/effects/pitch_shifter.h"
#include "engine/effects/silent_run.h"
#include "engine/effects/spring_reverb.h"

namespace corvalune {

inline constexpr int kDiffuserStages = 4;
inline constexpr int kReverbLines = 8;

// One tick's choice of reverberator and what goes with it.
struct ReverbTypeControls {
    int type = 0;         // 0 Hall, 1 Shimmer, 2 Spring
    bool freeze = false;
    float shimmer = 0;    // the amount, 0..1
    int shift = 0;        // 0 octave, 1 fifth, 2 two octaves, 3 octave down
};

// One tick's controls of the hall and the spring.
struct ReverbControls {
    int n = 0;             // samples since the last update
    float size = 0;        // 0..1
    float decay = 0;       // seconds to -60 dB
    float predelay = 0;    // seconds
    float damping = 0;     // 0..1
    float loCut = 0;       // Hz
    float mod = 0;         // 0..1
};

// The last effect of the chain: a hall (pre-delay, four eight-line diffusion
// stages, an eight-line feedback delay network) that can feed an octave or
// fifth of itself back as shimmer, and a spring tank. A type change crossfades
// the two over 30 ms; the one left behind rings out and then sleeps.
struct Reverb {
    float sampleRate = 48000;
    float smoothCoef = 0;  // 150 ms glide of lengths and pre-delay
    float modPhase = 0;    // 0..1, the FDN's slow wobble
    bool primedLengths = false;
    DelayLine preDelayL, preDelayR;
    DelayLine diffusers[kDiffuserStages][kReverbLines];
    DelayLine fdnLines[kReverbLines];
    float diffuserFactor[kDiffuserStages][kReverbLines] = {};
    float diffuserSign[kDiffuserStages][kReverbLines] = {};
    int32_t diffuserOrder[kDiffuserStages][kReverbLines] = {};
    int32_t diffuserFrom[kDiffuserStages][kReverbLines] = {};  // the line whose tap lands at each place of the order
    float diffuserLength[kDiffuserStages][kReverbLines] = {};  // samples
    float diffuserTarget[kDiffuserStages][kReverbLines] = {};
    // A glide step that moved no length leaves them where they are until the
    // targets change, so the steps after it are skipped.
    bool diffusersSettled = false, fdnSettled = false;
    float fdnLength[kReverbLines] = {-1, -1, -1, -1, -1, -1, -1, -1};  // samples; -1 = not yet set
    float fdnTarget[kReverbLines] = {};
    float fdnGain[kReverbLines] = {};
    float fdnDamp[kReverbLines] = {};
    float dampPole = 0;
    float loCutPole = 0;
    float loCutState[2] = {};
    float preDelay = 0, preDelayTarget = 0;  // samples
    SpringReverb spring;
    PitchShifter shifterL, shifterR;
    bool springSelected = false;
    bool hallActive = true, springActive = false;
    bool primedType = false;
    int32_t hallSilence = 0, springSilence = 0;  // samples
    float typeCoef = 0;
    float freezeCoef = 0;
    float hallIn = 1, hallOut = 1, springIn = 0, springOut = 0;
    float freeze = 0;  // smoothed Freeze switch, 0..1: the dry signal stays at full level while frozen
    float freezeTarget = 0;
    float shimmer = 0, shimmerTarget = 0;
    int32_t shiftIndex = 0;  // the interval choice, 0..3
    float shimmerFeedback[2] = {};
    float shimmerLow[2] = {}, shimmerHigh[2] = {};
    float shimmerLowPole = 0, shimmerHighPole = 0;
    // With nothing coming in the hall's lines come to rest, each group of
    // eight holding one pushed vector again and again: +0 in the first stage
    // and the feedback network, the ±0 that the signs and mix make of +0 in
    // the later stages. Lines full of it read +0, so once every line is full
    // the hall gives +0 without reading them.
    alignas(16) float restingPush[kDiffuserStages][kReverbLines] = {};
    SilentRun hallRest;        // of the hall lines' pushes, against restingPush and +0
    SilentRun preDelaySilent;  // of the pre-delay's input

    // `sineTable` is the shared 2049-point sine cycle the shimmer's shifters
    // crossfade with.
    void prepare(float rate, const float* sineTable);
    // Control rate, before update.
    void updateType(const ReverbTypeControls& c);
    // Control rate.
    void update(const ReverbControls& c);
    // Within update, after the decay gains: keeps the shimmer's loop gain
    // below one; `shortest` is the shortest nominal line in seconds, size
    // and decay as update takes them.
    void limitShimmer(float shortest, float size, float decay);
    // The measured stability edge of the shimmer's feedback for the interval
    // chosen last and this size and decay.
    float shimmerEdge(float size, float decay) const;
    // One stereo sample in, the wet signal out.
    void process(float l, float r, float& outL, float& outR);
    // The hall's diffusers and feedback network for one sample: a and b (the
    // left and right input) in, the eight line outputs in o. Eight lines a
    // register where the processor has AVX2, else four.
    void hallLines(float a, float b, float entry, float frozen, float* o);
    // The same to the bit, four lines a register.
    void hallLinesPlain(float a, float b, float entry, float frozen, float* o);
    // The same to the bit, all eight lines in one register; only where the
    // processor has AVX2.
    __attribute__((target("avx2"))) void hallLinesLanes(float a, float b, float entry, float frozen, float* o);
};

}  // namespace corvalune
