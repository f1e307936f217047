/*
 * Stub bodies: tick returns a default Tick (no step, note -1); both Synth hooks do nothing.
 */
#include "engine/arpeggiator.h"

#include "engine/synth.h"

namespace corvalune {

Arp::Tick Arp::tick() { return {}; }

void Synth::feedArp() {}

void Synth::arpControl() {}

}  // namespace corvalune
