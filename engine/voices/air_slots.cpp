#include <algorithm>

#include "engine/core/synth.h"
#include "engine/sources/air_source.h"

// The engine's Air slots of one voice rendered together over the voice's
// noise.

namespace corvalune {

void Synth::renderAirSlots(Voice& v, const float* white, float (*heard)[kControlInterval], int slots, int n) const {
    n = std::min(n, kControlInterval);
    AirVoice* airs[kSlotCount];
    int types[kSlotCount];
    float* out[kSlotCount];
    int count = 0;
    for (int i = 0; i < slots; ++i) {
        if (!setup.slotIsAir[i]) continue;
        airs[count] = &v.air[setup.slotSource[i]];
        types[count] = setup.slotAirType[i];
        out[count++] = heard[i];
    }
    renderAirBlocks(airs, types, white, out, count, n);
}

}  // namespace corvalune
