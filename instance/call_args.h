#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace corvalune {

// Positional arguments of a page call. An element that is missing or of
// another type than asked for counts as missing; none of these throws.

// Element i when it is a JSON string; "" otherwise.
std::string argString(const nlohmann::json& args, int i);

// Element i when it is a JSON number (a boolean is not one); `fallback` otherwise.
double argNumber(const nlohmann::json& args, int i, double fallback);

// Element i when it is a JSON boolean; `fallback` otherwise.
bool argBool(const nlohmann::json& args, int i, bool fallback);

// A copy of element i; null when there is none.
nlohmann::json argAt(const nlohmann::json& args, int i);

// A page number as an integer of lo..hi: cut toward zero and clamped while
// still a double, so 1e20 or -1e20 land on the bounds instead of overflowing
// the conversion. NaN counts as 0 (clamped into the range).
int32_t truncatedInt(double x, int32_t lo, int32_t hi);

}  // namespace corvalune
