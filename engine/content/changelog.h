#pragma once

#include <string_view>

namespace corvalune {

// The release notes (Markdown) the page shows on request; a view of static
// storage. Nothing in the program parses it.
std::string_view changelog();

}  // namespace corvalune
