#include <cfloat>
#include <cmath>

#include "engine/core/synth.h"

namespace corvalune {

double Synth::tempo() const {
    return hostTempo > 0 ? static_cast<double>(hostTempo) : static_cast<double>(params[param("slicerTempo")]);
}

void Synth::setTransport(double tempo, double beat, bool playing) {
    // Values that are not finite count as absent: no tempo, no playing
    // transport. A position is checked as counted in the shortest arpeggiator
    // step, the finest grid either clock uses.
    if (!std::isfinite(tempo) || tempo > FLT_MAX) tempo = 0;
    if (!std::isfinite(beat * 8)) {
        beat = 0;
        playing = false;
    }
    hostTempo = static_cast<float>(tempo > 0 ? tempo : 0);
    hostPlaying = playing && hostTempo > 0;
    hostBeat = beat;

    if (!hostPlaying) {
        arp.hostSync = false;
        return;
    }
    arp.hostSync = true;
    // The clock follows the host at every block; only a jump of more than half
    // a step re-arms the step under the new position.
    const double p = beat / arp.beatsPerStep;
    if (std::fabs(p - arp.stepPos) > 0.5) arp.lastStep = stepIndex(std::floor(p)) - 1;
    arp.stepPos = p;

    slicerControl();
    slicer.place(beat * slicer.stepsPerBeat);
}

}  // namespace corvalune
