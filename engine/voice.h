#pragma once

#include <cstdint>

#include "engine/air_source.h"
#include "engine/envelope.h"
#include "engine/filter.h"
#include "engine/fm_source.h"
#include "engine/pd_source.h"
#include "engine/resonator.h"
#include "engine/sample_playback.h"

namespace corvalune {

inline constexpr int kVoiceCount = 16;
inline constexpr int kSlotCount = 8;

// One of the 16 voices. Plain data; the engine's voice operations run it.
struct Voice {
    int32_t state = 0;  // 0 idle, 1 playing, 3 released
    int32_t key = -1;
    int32_t note = 0;
    float pitch = 0;
    float sweep = 0;
    uint8_t gate = 0;
    float phase[kSlotCount] = {};
    float increment[kSlotCount] = {};
    float subPhase[kSlotCount] = {};
    float pinkState[3] = {};
    int32_t bandLevel[kSlotCount] = {};
    SamplePlayback playback[kSlotCount];
    ResonatorVoice resonator[kSlotCount];
    FmVoice fm[kSlotCount];
    PdVoice pd[kSlotCount];
    Envelope ampEnv[kSlotCount];
    FilterVoice filters[kFilterUnitCount];
    AirVoice air[kSlotCount];
    float velocity = 0;
    Envelope env1;
    Envelope env2;
    bool perVoiceModulated = false;
    bool rampSnap = true;
    // Per-voice modulation results, valid while their flag bit is set.
    float voiceLevel[kSlotCount] = {};
    float voicePitch[kSlotCount] = {};
    float voicePan[kSlotCount] = {};
    float voicePosition[kSlotCount] = {};
    uint8_t voiceModFlags[kSlotCount] = {};  // bit 0 position, 1 level, 2 pitch, 3 pan
    float gainNow[kSlotCount] = {};
    float subGainNow[kSlotCount] = {};
    float panLNow[kSlotCount] = {};
    float panRNow[kSlotCount] = {};
    float sourceFilterMod[kSlotCount][2][4] = {};  // cutoff, resonance, key track, envelope amount
    uint8_t sourceFilterFlags[kSlotCount][2] = {};
    float sumFilterMod[2][4] = {};
    uint8_t sumFilterFlags[2] = {};
    float driftPhase = 0;
    float driftPrevious = 0;
    float driftNext = 0;
    uint32_t driftState = 1;
    uint32_t noiseState = 1;
    uint64_t startStamp = 0;
};

}  // namespace corvalune
