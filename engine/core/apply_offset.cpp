#include "engine/core/apply_offset.h"

#include <cmath>

namespace corvalune {

float applyOffset(const ParamInfo& info, float base, float offset) {
    float y = normalisedFromPlain<float>(info, legalValue(info, base)) + offset;
    // A sum that is not a number lands at the bottom instead of spreading NaN.
    y = !(y > 0) ? 0.0f : y > 1 ? 1.0f : y;
    if (info.skew != 1) y = std::pow(y, info.skew);
    return legalValue(info, info.min + (info.max - info.min) * y);
}

}  // namespace corvalune
