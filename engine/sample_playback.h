#pragma once

#include <cstdint>

namespace corvalune {

// Playback state of a sample in one slot of one voice.
struct SamplePlayback {
    uint32_t grainRng = 0;  // grain random generator, seeded per voice by the engine
};

}  // namespace corvalune
