#include "engine/sources/air_source.h"

#include "engine/core/dsp_math.h"

#include <cmath>

namespace corvalune {

void setAirFrequency(AirVoice& air, float frequency, float sampleRate) {
    const float top = 0.45f * sampleRate;
    float f = frequency;
    if (!(f >= 30.0f)) f = 30.0f;  // NaN too
    if (f > top) f = top;
    air.hpCoef = std::exp(-2 * kPi * f / sampleRate);
    air.svfG = std::tan(kPi * f / sampleRate);
    air.grainStep = 2 * f / sampleRate;
    // Set from a frequency, they no longer follow any tuning.
    air.tuned = AirTuning{};
}

void tuneAir(AirVoice& air, const AirControls& controls, float semitones, float sampleRate) {
    // Equal inputs give equal coefficients (a zero of either sign gives the
    // same powers), so equality of values is enough; NaN never matches.
    const AirTuning inputs{controls.colour, controls.track, semitones, sampleRate};
    const AirTuning& was = air.tuned;
    if (inputs.colour == was.colour && inputs.track == was.track && inputs.semitones == was.semitones &&
        inputs.sampleRate == was.sampleRate)
        return;
    const float f = 300.0f * std::pow(26.666666f, controls.colour) * std::exp2(semitones * controls.track / 12);
    setAirFrequency(air, f, sampleRate);
    air.tuned = inputs;
}

}  // namespace corvalune
