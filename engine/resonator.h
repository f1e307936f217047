#pragma once

#include <cstdint>

namespace corvalune {

// Resonator state of one source in one voice, with its two string delay lines
// inside the engine's shared string storage.
struct ResonatorVoice {
    int32_t lineA = 0;  // float offsets of the two lines in the string storage
    int32_t lineB = 0;
    int32_t mask = 0;
};

}  // namespace corvalune
