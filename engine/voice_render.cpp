#include <algorithm>

#include "engine/synth.h"

namespace corvalune {

// The sum of all sounding voices for one sub-block.
void Synth::renderVoices(float* L, float* R, int n) {
    std::fill(L, L + n, 0.0f);
    std::fill(R, R + n, 0.0f);
}

}  // namespace corvalune
