#pragma once

#include <cstdint>

#include "engine/core/note_length.h"

namespace corvalune {

// The arpeggiator's clock and note pool.
struct Arp {
    uint8_t order[48] = {};
    uint8_t pressed[128] = {};
    int32_t length = 0;
    int32_t mode = 0;  // 0 Up, 1 Down, 2 Up Down, 3 Down Up, 4 Random, 5 As played, 6 Chord
    int32_t octaves = 1;
    // Unsigned: it counts every step for as long as the clock runs, and its
    // wrap must stay defined and non-negative.
    uint32_t counter = 0;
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

    static constexpr int32_t kChordMode = 6;

    // What one clock tick asks of the block loop.
    struct Tick {
        bool release = false;
        bool newStep = false;
        int32_t octave = 0;
        int32_t note = -1;
    };
    // Run at the start of every sub-block while the arpeggiator runs.
    Tick tick();
    // Picks the note of a new step and its octave offset in semitones; in
    // Chord mode only the offset (the whole pool plays).
    void nextNote(int32_t& note, int32_t& octave);

    // Back to step 0 with nothing sounding and nothing picked yet.
    void restartClock();
    bool contains(int note) const;
    // Appends when there is room; the 49th note stays out of the cycle.
    void append(int note);
    void remove(int note);
};

// Whole steps of a clock position, saturated so that any finite position
// converts without overflow.
int64_t stepIndex(double floored);

}  // namespace corvalune
