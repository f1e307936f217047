#include <array>
#include <string>

#include "instance/instance.h"
#include "instance/param_by_id.h"

// Which parameter each of the 14 modulation sources drives. The page's ids are
// kept as given, unknown ones included, so that what it set comes back to it
// unchanged; the engine receives only what it can route.

namespace corvalune {

void Instance::setModTargets(const std::array<std::string, kModSlotCount>& targets) {
    for (int32_t slot = 0; slot < kModSlotCount; ++slot) {
        modTargets[slot] = targets[slot];
        synth.setModTarget(slot, paramIndexOf(targets[slot]));
    }
}

}  // namespace corvalune
