#pragma once

#include <cmath>

namespace corvalune {

// A point on the unit circle as its sine and cosine: the state of a
// quadrature LFO, or the turn it takes each sample. Turning costs four
// multiplications and needs neither a table nor a phase to wrap.
struct Rotation {
    float sin = 0;
    float cos = 1;

    // The turn by `radians`.
    static Rotation by(float radians) { return {std::sin(radians), std::cos(radians)}; }

    void turn(const Rotation& step) {
        const float s = sin * step.cos + cos * step.sin;
        cos = cos * step.cos - sin * step.sin;
        sin = s;
    }

    // Back onto the circle: rounding in the turns would otherwise let the
    // oscillator grow or die out.
    void normalise() {
        const float length = std::sqrt(sin * sin + cos * cos);
        if (length > 0) {
            sin /= length;
            cos /= length;
        }
    }
};

}  // namespace corvalune
