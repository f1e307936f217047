#pragma once

#include <string_view>

namespace corvalune {

// The product version the page shows.
inline constexpr std::string_view kVersion = "1.2.0";

// Year, month, day, hour and minute of the build, two digits each
// ("2611261623"); a view of static storage.
std::string_view buildStamp();

}  // namespace corvalune
