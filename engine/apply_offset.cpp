#include "engine/apply_offset.h"

#include <cmath>

namespace corvalune {

float normalisedPosition(const ParamInfo& info, float value) {
    const float x = (legalValue(info, value) - info.min) / (info.max - info.min);
    return info.skew != 1 ? std::pow(x, 1 / info.skew) : x;
}

float applyOffset(const ParamInfo& info, float base, float offset) {
    float y = normalisedPosition(info, base) + offset;
    // A sum that is not a number lands at the bottom instead of spreading NaN.
    y = !(y > 0) ? 0.0f : y > 1 ? 1.0f : y;
    if (info.skew != 1) y = std::pow(y, info.skew);
    return legalValue(info, info.min + (info.max - info.min) * y);
}

}  // namespace corvalune
