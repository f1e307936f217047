#pragma once

#include <cstddef>  // delay_line.h uses size_t without including it
#include <cstdint>

#include "engine/core/delay_line.h"
#include "engine/effects/silent_run.h"

namespace corvalune {

// One tick's controls of the wow, flutter, crush and tape stages. Depths, mix,
// drive and hiss arrive as 0 for a stage that is switched off, so it keeps
// running neutrally.
struct LofiControls {
    bool randomWow = false;   // smooth random wow instead of the sine
    bool hissAlways = false;  // hiss also while nothing plays
    int n = 0;                // samples per tick
    float wowDepth = 0;
    float wowRate = 0;
    float flutterDepth = 0;
    float flutterRate = 0;
    float crushBits = 0;
    float crushRate = 0;
    float crushMix = 0;
    float tapeDrive = 0;
    float tapeHiss = 0;
};

// One tick's controls of the tape machine, the dropouts and the vinyl surface.
struct LofiMediaControls {
    int machine = 0;           // 0 Cassette, 1 VHS
    bool vinylAlways = false;  // surface noise also while nothing plays
    float dropouts = 0;        // 0 while the tape stage is off
    float crackle = 0;
    float noise = 0;
    float wear = 0;
};

// Worn-media imitation in five stages: wow and flutter (a modulated delay),
// a sample-rate and bit-depth crusher, tape (saturation, tone loss, hiss, a VHS
// head and dropouts) and vinyl (wear filtering, surface noise, crackle). One
// object serves the three places of the chain; each call runs only the stages
// placed there, while the random events and smoothing advance once per sample.
// Pairs of [2] are left, right.
struct Lofi {
    // Stage bits of a place mask.
    enum Stage : int32_t {
        kWow = 1,
        kFlutter = 2,
        kCrush = 4,
        kTape = 8,
        kVinyl = 16,
    };
    // The places of the chain a stage may run at, as the place parameters
    // number them: before the ensemble and chorus, after the phaser, and at
    // the output after the reverb.
    enum Place : int32_t {
        kPre = 0,
        kPost = 1,
        kOut = 2,
        kPlaceCount = 3,
    };

    float sampleRate = 48000;
    float fastCoef = 0;
    float slowCoef = 0;
    float followerRelease = 0;
    DelayLine lines[4];  // wow L, wow R, flutter L, flutter R
    SilentRun silentLines[4];  // of each line's input
    // How many pushes in a row each line has taken that were tame (see
    // modulate), up to its length: at its length every frame of it is.
    int32_t tameLines[4] = {};

    float wowRandomPhase = 0, wowRandomPrevious = 0, wowRandomNext = 0;
    uint32_t wowRandomState = 1;
    float wowPhase = 0, flutterPhase = 0;
    float wowDelay = 1, flutterDelay = 1;
    float wowDelayTarget = 1, flutterDelayTarget = 1;
    float wowAmount = 0, flutterAmount = 0;
    float wowAmountTarget = 0, flutterAmountTarget = 0;

    float crushLevels = 32768;
    float crushStep = 1;
    float crushPhase = 1;
    float crushMix = 0;
    float crushHeld[2] = {};
    bool crushTrigger = false;

    float tapeDrive = 0;
    float tapeDriveTarget = 0;
    float tapePreGain = 1;
    float tapeMakeup = 1;
    float tapeTonePole = 0;
    float tapeTone[2] = {};
    float hissGain = 0;
    float hissPole = 0;
    float hissLow[2] = {};
    float follower = 0;  // for the hiss gate
    float hissGate = 0;
    bool hissAlways = false;
    uint32_t hissRandom[2] = {523124044u, 1516993677u};
    float tapeDriveParam = 0;
    float vhs = 0, vhsTarget = 0;
    float vhsPole = 0;
    float bumpG = 0;
    float bumpLow[2] = {}, bumpBand[2] = {};
    float vhsHissPole = 0;
    float vhsHiss[2] = {};
    float vhsTone[2] = {};

    float dropouts = 0;
    float dropoutRate = 0;
    float dropoutDepth = 0;
    float dropoutGain = 0;
    float dropoutPole = 0;
    float dropoutTone[2] = {};
    float dropoutBurst = 0;
    float dropoutAttack = 0, dropoutRelease = 0;
    float burstDecay = 0;
    int32_t dropoutCounter = 0;
    uint32_t dropoutRandom = 795581745u;

    float crackleRate = 0;
    float crackleLevel = 0;
    float crackleEnv = 0;
    float crackleDecay = 0;
    float cracklePan = 0.5f;
    float crackleTone[2] = {};
    float vinylNoiseGain = 0;
    float vinylNoisePoleHigh = 0, vinylNoisePoleLow = 0;
    float vinylNoiseHigh[2] = {}, vinylNoiseLow[2] = {};
    float wearLowPole = 0, wearHighPole = 0;
    float wearA[2] = {}, wearB[2] = {};
    float vinylFollower = 0;  // for the vinyl gate; the same as `follower` while both listen alike
    float vinylGate = 0;
    bool vinylAlways = false;
    uint32_t crackleRandom = 2067541521u;
    uint32_t vinylRandom[2] = {324508639u, 610839776u};
    // The vinyl stage fades in and out of the chain (leaving at once clicks):
    // its weight, gliding towards 1 while "vinylOn" is on and to 0 when off;
    // the control tick keeps the stage placed until the weight reaches 0.
    float vinyl = 1, vinylTarget = 1;
    bool vinylPrimed = false;  // the first tick after prepare has set the weight
    // This sample's places have passed the tape or the vinyl stage: its gate
    // hears no further down the chain.
    bool tapeReached = false, vinylReached = false;
    // A place at rest passes +0 through with only the hiss generators moving
    // on. Off only where a test holds the plain form against it.
    bool skipAtRest = true;
    // A wow or flutter at an amount of 0 leaves out its read where it cannot
    // change the result (see modulate). Off only where a test holds the
    // plain form against it.
    bool skipUnheardTaps = true;

    // Sizes the lines and clears the playing state; the random generators keep
    // their sequences.
    void prepare(float rate);

    // Control rate: wow and flutter delays, crush, tape drive and hiss.
    void update(const LofiControls& c);
    // Control rate, right after update: machine, dropouts and the vinyl surface.
    void updateMedia(const LofiMediaControls& c);
    // Control rate: the "vinylOn" switch.
    void setVinyl(bool on) {
        vinylTarget = on ? 1.0f : 0.0f;
        if (!vinylPrimed) {
            vinylPrimed = true;
            vinyl = vinylTarget;
        }
    }

    // Once per sample, before the first place: smoothing, dropout and crackle
    // events, the crush clock.
    void tick();
    // The stages whose bits are set in `mask`, in the order wow, flutter,
    // crush, tape, vinyl, in place on one stereo sample.
    void process(float& left, float& right, int mask);
    // The stages of `mask` turn a +0 input into +0 and keep every state as
    // it is, but for the hiss generators: silent lines at finite delays, a
    // crush holding +0, tape filters at +0 with no dropout and no hiss let
    // through, and no vinyl, whose noise sounds on its own. Every pole, gain
    // and mix is at least +0, so +0 stays +0 through them.
    bool atRest(int mask) const;
    // One channel's wow (lines 0, 1) or flutter (2, 3): `x` pushed into
    // line k and its read at `delay` blended in by `amount`.
    float modulate(int k, float x, float delay, float amount);
};

}  // namespace corvalune
