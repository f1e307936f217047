#include "engine/core/apply_offset.h"

#include <cmath>

namespace corvalune {

float offsetOrigin(const ParamInfo& info, float base) { return normalisedFromPlain<float>(info, legalValue(info, base)); }

float applyOffsetFrom(const ParamInfo& info, float origin, float offset) {
    float y = origin + offset;
    // A sum that is not a number lands at the bottom instead of spreading NaN.
    y = !(y > 0) ? 0.0f : y > 1 ? 1.0f : y;
    if (info.skew != 1) y = std::pow(y, info.skew);
    return legalValue(info, info.min + (info.max - info.min) * y);
}

float applyOffset(const ParamInfo& info, float base, float offset) {
    return applyOffsetFrom(info, offsetOrigin(info, base), offset);
}

}  // namespace corvalune
