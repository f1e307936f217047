#pragma once

#include <cstdint>

namespace corvalune {

// Longest chord: a seventh chord with its bass note.
inline constexpr int kMaxChordNotes = 5;

// Intervals in semitones from the played key, in the order the notes start.
// type is the "Chord" choice (0 "2nd inv" ... 6 "7th"); any other value plays
// the triad. The bass, when asked for, always comes last. Returns the count.
inline int chordIntervals(int type, bool minor, bool bass, int32_t (&out)[kMaxChordNotes]) {
    const int32_t t = minor ? 3 : 4;
    int n = 0;
    auto add = [&](int32_t x) { out[n++] = x; };
    switch (type) {
        case 0: add(-5); add(0); add(t); break;
        case 1: add(t); add(7); add(12); break;
        case 3: add(0); add(2); add(7); break;
        case 4: add(0); add(5); add(7); break;
        case 5: add(0); add(t); add(minor ? 6 : 8); break;
        case 6: add(0); add(t); add(7); add(minor ? 10 : 11); break;
        default: add(0); add(t); add(7); break;
    }
    if (bass) add(-12);
    return n;
}

}  // namespace corvalune
