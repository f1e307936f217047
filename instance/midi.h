#pragma once

#include <cmath>
#include <cstdint>

namespace corvalune {

// One MIDI event of an audio block, laid out like the framework's own message
// record so the plug-in can hand its arrays over as they are.
struct Midi {
    int32_t offset;  // sample offset within the block; 0 for events from the page
    uint8_t status;  // kind in the high nibble, channel 0-15 in the low nibble
    uint8_t data1;
    uint8_t data2;  // 0 when the message has one data byte
};
static_assert(sizeof(Midi) == 8, "the framework's arrays are handed over as they are");

// A velocity 0..1 as a note-on data byte: rounded, halves away from zero, and
// never 0, which a receiver would read as a note off.
inline uint8_t midiVelocity(float velocity) {
    const float v = std::round(velocity * 127.0f);
    if (v >= 127.0f) return 127;
    if (v >= 1.0f) return static_cast<uint8_t>(v);
    return 1;
}

}  // namespace corvalune
