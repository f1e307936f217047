#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace corvalune {

// Deepest nesting of arrays and objects accepted from the page or from files.
// Serialising, copying and comparing JSON values recurse once per level, so a
// text nested without bound could exhaust the stack long after it parsed.
inline constexpr int kMaxJsonDepth = 64;

// Parses without exceptions. A text that does not parse, or that nests arrays
// and objects deeper than kMaxJsonDepth, gives a discarded value.
nlohmann::json parseJson(std::string_view text);

// The members of an object text that are neither arrays nor objects; every
// nested value is skipped while parsing, so a text of any depth is safe. For
// reading what a text too deep for parseJson was meant to be. Discarded when
// the text does not parse.
nlohmann::json parseOuterMembers(std::string_view text);

// Serialises compactly (indent < 0) or indented. Strings that are not valid
// UTF-8, as file names on some systems can be, come out with U+FFFD in place of
// the bad bytes instead of throwing.
std::string dumpJson(const nlohmann::json& value, int indent = -1);

}  // namespace corvalune
