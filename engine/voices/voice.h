#pragma once

#include <cstdint>

#include "engine/sources/air_source.h"
#include "engine/modulation/envelope.h"
#include "engine/filters/dc_blocker.h"
#include "engine/filters/filter.h"
#include "engine/sources/fm_source.h"
#include "engine/sources/pd_source.h"
#include "engine/sources/resonator.h"
#include "engine/sources/sample_playback.h"

namespace corvalune {

inline constexpr int kVoiceCount = 16;
inline constexpr int kSlotCount = 8;

// A voice's life; the values are the ones the engine always used (2 is not one of them).
enum class VoiceState : int32_t { kIdle = 0, kPlaying = 1, kReleased = 3 };

// Bits of Voice::voiceModFlags: which per-voice modulation results a slot holds this tick.
enum class VoiceMod : uint8_t { kPosition = 1 << 0, kLevel = 1 << 1, kPitch = 1 << 2, kPan = 1 << 3 };

constexpr bool has(uint8_t flags, VoiceMod m) { return (flags & static_cast<uint8_t>(m)) != 0; }

// One of the 16 voices. Plain data; the engine's voice operations run it.
struct Voice {
    VoiceState state = VoiceState::kIdle;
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
    DcBlocker dcBlock[kSlotCount];  // per source, where its formula leaves DC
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
    uint8_t voiceModFlags[kSlotCount] = {};  // VoiceMod bits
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
