#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/dsp_math.h"
#include "engine/filters/filter.h"

// The Vox formants: where the resonance and position put them between the
// vowels, and their coefficients. A set-up in two halves, apart so that
// many filters' tangents can be worked out side by side between them; inline
// where both the one-filter set-up and the set-ups a voice gathers run it.

namespace corvalune {

// Formants of the vowels A, E, I, O, U: frequencies in Hz and weights.
inline constexpr float kFormantHz[3][5] = {
    {800, 400, 280, 450, 325},
    {1150, 1900, 2200, 800, 700},
    {2900, 2750, 2950, 2830, 2700},
};
inline constexpr float kFormantGain[3][5] = {
    {1, 1, 1, 1, 1},
    {0.5f, 0.3f, 0.2f, 0.4f, 0.3f},
    {0.2f, 0.22f, 0.25f, 0.1f, 0.08f},
};
// Damping of each formant band-pass: narrower bands higher up.
inline constexpr float kFormantK[3] = {1.0f / 7, 1.0f / 9, 1.0f / 10};

// Where a Vox filter stands between the vowels (the lower of the two, and
// the way from it to the next) and the tangents its formants take.
struct VoxPlace {
    int vowel = 0;
    float fraction = 0;
    float tangentArgument[3] = {};
};

// Where resonance and position put the formants.
inline VoxPlace voxPlace(float resonance, float position, float sampleRate) {
    // Past either end the vowels run back, so a swing beyond U returns to O.
    float t = position;
    if (t < 0)
        t = -t;
    else if (t > 1)
        t = 2 - t;
    t = t > 1 ? 1.0f : t > 0 ? t : 0.0f;  // also takes a position that is not a number to A
    const float P = 4 * t;
    VoxPlace place;
    const int i = place.vowel = std::min(3, static_cast<int>(std::floor(P)));
    const float f = place.fraction = P - static_cast<float>(i);
    const float shift = std::exp2(2 * (resonance - 0.5f));
    for (int j = 0; j < 3; ++j) {
        const float lo = kFormantHz[j][i];
        const float hi = kFormantHz[j][i + 1];
        const float hz = std::min(lo * std::pow(hi / lo, f) * shift, 0.45f * sampleRate);
        place.tangentArgument[j] = kPi * hz / sampleRate;
    }
    return place;
}

// The formants' coefficients from the tangents of the place's arguments
// (`tangent`: three, each std::tan of its argument to the bit).
inline void setVoxFormants(FormantCoefficients (&formant)[3], const VoxPlace& place, const float* tangent) {
    const int i = place.vowel;
    const float f = place.fraction;
    for (int j = 0; j < 3; ++j) {
        const float G = tangent[j];
        FormantCoefficients& c = formant[j];
        c.k = kFormantK[j];
        c.a1 = 1 / ((c.k + G) * G + 1);
        c.a2 = c.a1 * G;
        c.gain = kFormantGain[j][i] + (kFormantGain[j][i + 1] - kFormantGain[j][i]) * f;
    }
}

}  // namespace corvalune
