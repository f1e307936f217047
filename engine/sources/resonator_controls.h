#pragma once

// One source's Resonator controls as the control tick reads them; choices and
// toggles already decided (the exciter and model are clamped where they are used).

namespace corvalune {

inline constexpr int kResonatorPartials = 32;

// The input slot of a Resonator that plays its own exciter.
inline constexpr int kResonatorInternal = -1;

// The two resonating bodies.
enum ResonatorModel : int { kResonatorModal = 0, kResonatorString = 1 };

struct ResonatorControls {
    int exciter = 0;
    int inputSlot = -1;  // the slot heard, or below 0 for none
    bool gated = false;
    int model = 0;
    bool bbd = false;
    float exAttack = 0;
    float exDecay = 0;
    float exSustain = 0;
    float colour = 0;
    float structure = 0;
    float brightness = 0;
    float damping = 0;
    float strike = 0;
    float sampleRate = 0;
    bool invert = false;
};

}  // namespace corvalune
