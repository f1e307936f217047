#pragma once

#include <cstdint>

namespace corvalune {

// The arpeggiator's clock and note pool.
struct Arp {
    uint8_t order[48] = {};
    uint8_t pressed[128] = {};
    int32_t length = 0;
    int32_t mode = 0;
    int32_t octaves = 1;
    int32_t counter = 0;
    float gate = 0.5f;
    float swing = 0;
    bool hold = false;
    bool hostSync = false;
    bool gateOpen = false;
    double stepPos = 0;
    double stepsPerSample = 0;
    double beatsPerStep = 0.25;
    int64_t lastStep = -1;
    uint32_t random = 195948557u;
    bool running = false;

    // What one clock tick asks of the block loop.
    struct Tick {
        bool release = false;
        bool newStep = false;
        int32_t octave = 0;
        int32_t note = -1;
    };
    Tick tick();
};

}  // namespace corvalune
