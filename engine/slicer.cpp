/*
 * Sets the slicer's gain glides and lookahead from the sample rate; next returns the current gain.
 */
#include "engine/slicer.h"

#include "engine/synth.h"

#include <cmath>

namespace corvalune {

void Slicer::prepare(float rate) {
    sampleRate = rate;
    riseCoef = 1 - std::exp(-1 / (0.0015f * rate));
    fallCoef = 1 - std::exp(-1 / (0.005f * rate));
    // 15 ms in samples: 720 at 48 kHz.
    lookahead = 0.015 * rate;
    stepPos = 0;
    gain = 1;
}

float Slicer::next() { return gain; }

void Synth::slicerControl() {}

}  // namespace corvalune
