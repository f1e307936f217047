#pragma once

#include <cstdint>

namespace iplug {

// One short MIDI message at a sample offset within the block.
struct IMidiMsg {
    int32_t offset = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};
static_assert(sizeof(IMidiMsg) == 8, "copied field for field into the engine's event record");

inline constexpr int kMaxSysExSize = 512;

// One system-exclusive message, held by value so it can travel in a queue.
struct SysExEntry {
    int32_t offset = 0;
    int32_t size = 0;  // bytes used of data
    uint8_t data[kMaxSysExSize] = {};
};

}  // namespace iplug
