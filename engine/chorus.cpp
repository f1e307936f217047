#include "engine/chorus.h"

namespace corvalune {

void Chorus::prepare(float rate) { sampleRate = rate; }

// Silent until the effect itself is built: the chain adds wet to dry, so a
// pass-through here would double the signal.
void Chorus::process(float, float, float& outL, float& outR) {
    outL = 0;
    outR = 0;
}

}  // namespace corvalune
