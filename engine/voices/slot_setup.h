#pragma once

#include <cstdint>

#include "engine/core/param_catalogue.h"
#include "engine/sources/sample_playback.h"
#include "engine/voices/voice.h"

namespace corvalune {

struct UserWavetable;
struct Sample;

// What the voice render needs of every slot in play, rebuilt by the control tick
// from the sources' parameters. The render reads these arrays every sub-block, so
// they stay together and in this order.
struct SlotSetup {
    int32_t activeSlotCount = 1;
    int32_t slotSource[kSlotCount] = {};
    int32_t sourceSlot[kSourceCount];  // -1 = the source is not in play
    int32_t slotWave[kSlotCount] = {};
    float slotLevel[kSlotCount] = {};
    float slotFrame[kSlotCount] = {};
    float slotSubGain[kSlotCount] = {};
    float slotSub[kSlotCount] = {};
    float slotRatio[kSlotCount] = {};
    // Copies of the sources' user wavetable and sample pointers taken at the tick,
    // so one sub-block never sees a pointer change halfway.
    const UserWavetable* slotTable[kSlotCount] = {};
    const Sample* slotSample[kSlotCount] = {};
    SampleSettings slotSampleSettings[kSlotCount];
    uint8_t slotIsResonator[kSlotCount] = {};
    uint8_t slotIsFm[kSlotCount] = {};
    uint8_t slotIsPd[kSlotCount] = {};
    uint8_t slotIsAir[kSlotCount] = {};
    int32_t slotAirType[kSlotCount] = {};
    uint8_t slotStereo[kSlotCount] = {};
    float slotFoldDrive[kSlotCount] = {};
    float slotFoldMix[kSlotCount] = {};
    float slotSymmetry[kSlotCount] = {};
    float slotPanL[kSlotCount] = {};
    float slotPanR[kSlotCount] = {};
};

}  // namespace corvalune
