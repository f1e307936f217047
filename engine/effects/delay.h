#pragma once

#include "engine/core/delay_line.h"
#include "engine/effects/bbd_stage.h"
#include "engine/effects/noise_gate.h"
#include "engine/effects/silent_run.h"

namespace corvalune {

// One tick's controls of the delay.
struct DelayControls {
    bool sync = false;      // the time follows the tempo
    int note = 0;           // the note length while synced (see noteLengthBeats)
    float time = 0;         // seconds while free
    double tempo = 120;     // beats per minute
    float feedback = 0;
    bool pingPong = false;
    bool bbd = false;
    float loCut = 0;  // Hz
    float hiCut = 0;  // Hz
};

// Stereo or ping-pong delay, free or synced to the tempo, with band-limited,
// softly saturating feedback and an optional bucket-brigade colouring whose
// chip size follows the delay time. Time, mode and BBD changes glide over
// 80 ms, so moving the time bends the echoes like tape.
struct Delay {
    float sampleRate = 48000;
    float smoothCoef = 0;
    float feedback = 0;
    float loCutPole = 0;
    float hiCutPole = 0;
    // Samples, gliding. Double: in single precision the glide stalls up to
    // 15 samples short of a long target, off the tempo grid.
    double time = 1000;
    float timeTarget = 1000;  // samples
    float pingPong = 0;       // 0 stereo .. 1 ping-pong, gliding
    float pingPongTarget = 0;
    float hiLow[2] = {};
    float loLow[2] = {};
    float feedbackSignal[2] = {};
    DelayLine lineL, lineR;
    BbdStage bbdL{.stages = 4096};
    BbdStage bbdR{.stages = 4096};
    float bbdAmount = 0;
    float bbdTarget = 0;
    // Follows what passes through the lines, so the chips' noise stops once
    // the last echo has died away.
    NoiseGate hissGate;
    // The first update after prepare has set the glides: until then the
    // targets are the construction values or the old rate's lengths.
    bool primed = false;
    SilentRun silent;  // of the lines' input

    void prepare(float rate);
    // Control rate.
    void update(const DelayControls& c);
    // One stereo sample in, the wet signal out.
    void process(float l, float r, float& outL, float& outR);
    // The filters after the lines and the feedback hold exact +0, so a +0
    // read leaves them there (no pole, gain or feedback is negative).
    bool resting() const {
        return zeroBits(hiLow[0], hiLow[1], loLow[0], loLow[1], bbdL.s1, bbdL.s2, bbdR.s1, bbdR.s2, feedbackSignal[0],
                        feedbackSignal[1]) == 0;
    }

    // Longest delay the lines hold, in samples.
    float maxTime() const { return 2.5f * sampleRate - 4; }
};

}  // namespace corvalune
