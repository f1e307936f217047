/*
 * Sets an Air voice's high-pass, filter and grain coefficients from its frequency, first clamped
 * between 30 Hz and 0.45 of the sample rate.
 */
#include "engine/air_source.h"

#include <cmath>

namespace corvalune {

void setAirFrequency(AirVoice& air, float frequency, float sampleRate) {
    const float top = 0.45f * sampleRate;
    float f = frequency;
    // The negated test also catches NaN.
    if (!(f >= 30.0f)) f = 30.0f;  // NaN too
    if (f > top) f = top;
    constexpr float pi = 3.14159265f;
    air.hpCoef = std::exp(-2 * pi * f / sampleRate);
    air.svfG = std::tan(pi * f / sampleRate);
    air.grainStep = 2 * f / sampleRate;
}

}  // namespace corvalune
