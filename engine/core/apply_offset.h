#pragma once

#include "engine/core/dsp_math.h"
#include "engine/core/param_catalogue.h"

namespace corvalune {

// Moves a value by `offset` in normalised units and returns the legal value
// there: an offset of 1 crosses the whole range, and the result stops at the
// ends of the range whatever the skew.
float applyOffset(const ParamInfo& info, float base, float offset);

// The two halves of that move, for a value that many offsets move: where the
// value stands (its legal normalised position), and the move from there.
float offsetOrigin(const ParamInfo& info, float base);
float applyOffsetFrom(const ParamInfo& info, float origin, float offset);

// applyOffset for one destination that every voice moves in a tick: the start
// of the move is worked out once for the value it starts from, and a voice
// whose offset is the last one's takes that result (offsets from the LFOs are
// the same in every voice).
struct OffsetMemo {
    bool originValid = false, resultValid = false;
    float base = 0, origin = 0;
    float offset = 0, result = 0;

    float apply(const ParamInfo& info, float b, float o) {
        if (!(originValid && sameBits(base, b))) {
            base = b;
            origin = offsetOrigin(info, b);
            originValid = true;
            resultValid = false;
        }
        if (!(resultValid && sameBits(offset, o))) {
            offset = o;
            result = applyOffsetFrom(info, origin, o);
            resultValid = true;
        }
        return result;
    }
};

}  // namespace corvalune
