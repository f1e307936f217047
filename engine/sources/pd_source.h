#pragma once

#include <cstdint>

#include "engine/sources/pd_tables.h"

namespace corvalune {

// What one phase-distortion source is set up from at a control tick.
struct PdControls {
    int32_t shape = 0;        // "osc1PdShape", 0-7
    int32_t shape2 = 0;       // "osc1PdShape2": 0 Off, else the shape + 1
    float amount = 0;         // with the mod wheel's share
    float resonance = 1;      // with the mod wheel's share
    float skew = 0;
    float envAmount = 0;
    float resEnv = 0;
    float velocitySens = 0;   // 0..1
    float attack = 0;         // DCW envelope times in seconds
    float decay = 0;
    float sustain = 0;
    float release = 0;        // the source's amplitude release, seconds
};

// The phase-distortion settings of one source, renewed at every control tick
// while the source plays as phase distortion.
struct PdSettings {
    int32_t shape = 0;         // 0-7
    int32_t shape2 = -1;       // the shape of every other cycle, -1 none
    float amount = 0;          // with the mod wheel's share
    float resonance = 1;       // with the mod wheel's share
    float skew = 0;
    float envAmount = 0;       // how far the DCW envelope moves the amount
    float resEnv = 0;          // how far it moves the resonance, in 4-octave units
    float velocitySens = 0;
    float attackStep = 0;      // per sample
    float decayCoef = 0;       // per sample
    float sustain = 0;
    float releaseCoef = 0;     // per sample, from the source's amplitude release
    float smoothCoef = 0;      // per sample, 5 ms
};

// Where the DCW envelope is; kDecay holds the sustain too.
enum class PdStage : int32_t { kAttack = 0, kDecay = 1, kRelease = 2 };

// Phase-distortion state of one source in one voice.
struct PdVoice {
    float env = 0;             // DCW envelope level
    float amountNow = 0;       // the smoothed controls
    float resonanceNow = 0;
    float skewNow = 0;
    float lastSubPhase = -1;   // a smaller sub-phase means a new cycle
    PdStage stage = PdStage::kAttack;
    uint8_t oddCycle = 0;      // the cycle plays the second shape
    // The newest inputs of each decimator, every one stored twice so that a
    // whole filter span always lies in one piece.
    float history1[32] = {};
    float history2[64] = {};
    int32_t index1 = 0;
    int32_t index2 = 0;
};

// One source's settings from its controls.
void setupPdSettings(PdSettings& settings, const PdControls& controls, float sampleRate);

// One output sample of one voice: phase and increment are the slot's, gate is
// false once the voice is released, velocity 0..1.
float renderPdSample(PdVoice& pd, const PdSettings& settings, const PdTables& tables, bool gate, float phase,
                     float increment, float velocity);

// A voice start. A voice that was idle starts clean, its controls at the
// current settings; a sounding one only attacks again from its DCW level.
void startPdVoice(PdVoice& pd, const PdSettings& settings, bool fresh);

}  // namespace corvalune
