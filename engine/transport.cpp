/*
 * Takes the host's tempo, beat and play flag. A tempo of zero or below is stored as 0 and counts
 * as stopped.
 */
#include "engine/synth.h"

namespace corvalune {

void Synth::setTransport(double tempo, double beat, bool playing) {
    hostTempo = static_cast<float>(tempo > 0 ? tempo : 0);
    hostPlaying = playing && tempo > 0;
    hostBeat = beat;
}

}  // namespace corvalune
