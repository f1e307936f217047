#include "engine/content/build_stamp.h"

namespace corvalune {

// Written by a step of every build (build_minute.cmake): "YYMMDDhhmm".
extern const char kBuildMinute[11];

std::string_view buildStamp() { return {kBuildMinute, 10}; }

}  // namespace corvalune
