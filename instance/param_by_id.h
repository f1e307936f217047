#pragma once

#include <cstdint>
#include <string>

#include "engine/core/param_catalogue.h"

namespace corvalune {

// A parameter's index from an id the page or a file gave, -1 when no parameter
// has it. The whole text must match: an id with a NUL inside would otherwise be
// cut at the NUL and match the id before it.
inline int32_t paramIndexOf(const std::string& id) {
    if (id.empty() || id.find('\0') != std::string::npos) return -1;
    return paramIndex(id.c_str());
}

}  // namespace corvalune
