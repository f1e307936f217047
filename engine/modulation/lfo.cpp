#include "engine/modulation/lfo.h"

#include "engine/core/dsp_math.h"

#include <cmath>

namespace corvalune {
namespace {

// Draws the next random value of the LFO's own generator, -1..1.
float draw(uint32_t& state) {
    state = nextRandom(state);
    return signedUnit(state);
}

}  // namespace

float FilterLfo::step(float rate, int32_t shape, bool single, bool unipolar, int32_t samples, float sampleRate) {
    if (!(single && finished)) phase += static_cast<float>(samples) * rate / sampleRate;
    bool wrapped = phase >= 1;
    if (single && phase >= 1) {
        // The single cycle ends and holds its last value until a restart.
        phase = 1;
        finished = true;
        wrapped = false;
    }
    if (!single && phase >= 1) phase -= std::floor(phase);
    if (wrapped) {
        previous = next;
        next = draw(randomState);
    }

    const float p = phase;
    float s;
    switch (shape) {
        case 1: s = 1 - 4 * std::fabs(p - 0.5f); break;
        case 2: s = 2 * p - 1; break;
        case 3: s = 1 - 2 * p; break;
        case 4: s = p < 0.5f ? 1.0f : -1.0f; break;
        case 5: s = next; break;
        case 6: s = previous + (next - previous) * (0.5f - 0.5f * std::cos(kPi * p)); break;
        default: s = std::sin(kTwoPi * p); break;
    }

    // The stepped shapes glide over 3 ms so their edges do not click.
    float v = s;
    if (shape == 4 || shape == 5)
        v = output + (1 - std::exp(-static_cast<float>(samples) / (0.003f * sampleRate))) * (s - output);
    output = v;
    return unipolar ? (v + 1) * 0.5f : v;
}

void FilterLfo::restart() {
    phase = 0;
    finished = false;
    previous = next;
    next = draw(randomState);
}

}  // namespace corvalune
