#pragma once

namespace corvalune {

// Where "openManual" sends the page when the application carries no manual of
// its own in its resources.
inline constexpr const char* kOnlineManualUrl = "https://halvorn.com/corvalune/manual/";

}  // namespace corvalune
