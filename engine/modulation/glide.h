#pragma once

#include <cmath>

namespace corvalune {

// A smoothed control: every sample its value moves a fixed share of the way
// to its target, a one-pole low-pass of the setting, so a jump in a knob or a
// switch never reaches the audio as a step. The owner keeps the value, the
// target and the share under its own names (several glides share one share);
// these are the steps all of them take.
struct Glide {
    // The share per sample that covers 63 % of a jump in `seconds`.
    static float coef(float seconds, float rate) { return 1 - std::exp(-1 / (seconds * rate)); }

    // A value held in double (a long delay time, which in single precision
    // stalls short of its target) glides with the same arithmetic.
    template <typename Value>
    static void step(Value& value, float target, float coef) {
        value += (target - value) * coef;
    }

    // A glide heading for 0 lands there once below `quiet`, so the work it
    // scales (a chip, a tape head, a noise) can stop; it never lands on the
    // way up.
    static void stepToRest(float& value, float target, float coef, float quiet) {
        step(value, target, coef);
        if (target == 0 && value < quiet) value = 0;
    }

    // The weight of a switch, 0 or 1 at rest: it lands on either end once
    // within 1e-4 of it, so the crossfade that it drives finishes.
    static void stepSwitch(float& value, float target, float coef) {
        step(value, target, coef);
        if (target == 1 && value > 0.9999f) value = 1;
        if (target == 0 && value < 1e-4f) value = 0;
    }
};

}  // namespace corvalune
