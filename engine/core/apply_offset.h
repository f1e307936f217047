#pragma once

#include "engine/core/param_catalogue.h"

namespace corvalune {

// Moves a value by `offset` in normalised units and returns the legal value
// there: an offset of 1 crosses the whole range, and the result stops at the
// ends of the range whatever the skew.
float applyOffset(const ParamInfo& info, float base, float offset);

}  // namespace corvalune
