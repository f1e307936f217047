#pragma once

#include <string_view>

namespace corvalune {

// The factory preset that ships as a preset file rather than a table record:
// a JSON array holding one preset in the user preset format, indented as it
// was authored. A view of static storage.
std::string_view presetFiles();

}  // namespace corvalune
