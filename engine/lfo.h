#pragma once

#include <cstdint>

namespace corvalune {

// One LFO: the four global ones and the two of every filter share this record.
struct FilterLfo {
    float phase = 0;  // exactly 1 while a finished single-shot cycle holds
    float output = 0;
    float previous = 0;
    float next = 0;
    uint32_t randomState = 0;
    bool finished = false;
};

}  // namespace corvalune
