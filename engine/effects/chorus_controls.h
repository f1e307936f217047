#pragma once

namespace corvalune {

// One tick's controls of the ensemble and the chorus, which share their knobs.
struct ChorusControls {
    bool bbd = false;  // the bucket-brigade colouring
    float rate = 0;    // "fxRate", 0..1
    float depth = 0;   // "fxDepth", 0..1
};

}  // namespace corvalune
