#pragma once

#include <cstdint>

namespace corvalune {

// The most notes the arpeggiator keeps sounding at once.
inline constexpr int kArpNoteCapacity = 48;

// Which keys are down, latched by Hold or held for the arpeggiator, the pool
// the arpeggiator plays from, and the notes it has sounding. One flag per MIDI key.
struct KeyPool {
    uint8_t keyDown[128] = {};
    uint8_t latched[128] = {};
    uint8_t arpHeld[128] = {};
    uint8_t inPool[128] = {};
    uint8_t heldInPool[128] = {};
    int32_t chordSignature = -1;  // the chord settings the pool was built with
    bool lastHold = false;        // Hold as the last tick saw it
    int32_t arpNotes[kArpNoteCapacity] = {};
    int32_t arpNoteCount = 0;
};

}  // namespace corvalune
