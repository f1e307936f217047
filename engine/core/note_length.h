#pragma once

namespace corvalune {

// Note lengths of the rate choices ("1/32" ... "1/2"), in beats (quarter notes).
// The delay's note choice uses the same list.
inline constexpr double kNoteLengthBeats[12] = {1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 3.0 / 8, 1.0 / 2,
                                                2.0 / 3, 3.0 / 4, 1.0,     4.0 / 3, 3.0 / 2, 2.0};

constexpr double noteLengthBeats(int index) {
    return kNoteLengthBeats[index < 0 ? 0 : index > 11 ? 11 : index];
}

}  // namespace corvalune
