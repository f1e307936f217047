#include "engine/arpeggiator.h"

namespace corvalune {

Arp::Tick Arp::tick() { return {}; }

}  // namespace corvalune
