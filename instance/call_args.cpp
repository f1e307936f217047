/*
 * Typed reads of a page call's positional JSON arguments, all going through one bounds-checked
 * lookup, plus the conversion of a double to a clamped 32-bit integer.
 */
#include "instance/call_args.h"

#include <algorithm>
#include <cmath>

namespace corvalune {
namespace {

// Null for a non-array, a negative index or one past the end, so no accessor indexes out of range.
const nlohmann::json* element(const nlohmann::json& args, int i) {
    if (!args.is_array() || i < 0 || static_cast<size_t>(i) >= args.size()) return nullptr;
    return &args[static_cast<size_t>(i)];
}

}  // namespace

std::string argString(const nlohmann::json& args, int i) {
    const nlohmann::json* e = element(args, i);
    return e && e->is_string() ? e->get_ref<const std::string&>() : std::string();
}

double argNumber(const nlohmann::json& args, int i, double fallback) {
    const nlohmann::json* e = element(args, i);
    return e && e->is_number() ? e->get<double>() : fallback;
}

bool argBool(const nlohmann::json& args, int i, bool fallback) {
    const nlohmann::json* e = element(args, i);
    return e && e->is_boolean() ? e->get<bool>() : fallback;
}

nlohmann::json argAt(const nlohmann::json& args, int i) {
    const nlohmann::json* e = element(args, i);
    return e ? *e : nlohmann::json();
}

int32_t truncatedInt(double x, int32_t lo, int32_t hi) {
    if (std::isnan(x)) x = 0;
    // With lo 0 and hi 5, 7.9 becomes 7 then 5 and -2.7 becomes -2 then 0; a NaN would pass
    // std::clamp unchanged, hence the zero above.
    x = std::clamp(std::trunc(x), static_cast<double>(lo), static_cast<double>(hi));
    return static_cast<int32_t>(x);
}

}  // namespace corvalune
