#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace corvalune {

// One parameter of the synthesizer. All texts are static ASCII that never needs
// JSON escaping; the page and the hand-built JSON texts rely on that.
struct ParamInfo {
    const char* id;
    const char* name;
    const char* section;
    int32_t kind;  // 0 continuous, 1 toggle, 2 choice
    float min;
    float max;
    float def;
    float skew;
    const char* unit;
    const char* choices;  // choice names joined by "|"
    float step;           // 0 when free
};

inline constexpr int kParamCount = 1197;
inline constexpr int kKindContinuous = 0;
inline constexpr int kKindToggle = 1;
inline constexpr int kKindChoice = 2;

// Layout of the catalogue; a parameter's number is its index everywhere.
inline constexpr int kSourceCount = 8;
inline constexpr int kSourceBlockSize = 117;
inline constexpr int kFilterBlockSize = 27;
inline constexpr int kSourceFilterAOffset = 63;
inline constexpr int kSourceFilterBOffset = 90;
inline constexpr int kTuneIndex = 937;
inline constexpr int kSpreadIndex = 938;
inline constexpr int kFilterRoutingIndex = 939;
inline constexpr int kSumFilterAIndex = 940;
inline constexpr int kSumFilterBIndex = 967;
inline constexpr int kRangeBase = 1165;

constexpr int sourceParam(int source, int offset) {
    return 1 + kSourceBlockSize * source + offset;
}

}  // namespace corvalune

#include "engine/core/param_table.h"

namespace corvalune {

// The catalogue: 1197 records in catalogue order, constant data.
inline constexpr std::array<ParamInfo, kParamCount> paramTable = catalogue_detail::buildTable();

// Compile-time lookup, so the engine names parameters by id yet reaches them
// by index at run time; an unknown id fails the build.
consteval int param(std::string_view id) {
    for (int i = 0; i < kParamCount; ++i)
        if (std::string_view(paramTable[i].id) == id) return i;
    throw "unknown parameter id";
}

// Offset inside a source block of a parameter named by source 1's id
// ("osc1Level"): the same offset serves every source.
consteval int sourceOffset(std::string_view id) { return param(id) - sourceParam(0, 0); }

// Index of the record whose id equals `id` byte for byte, or -1.
int paramIndex(const char* id);

// The whole catalogue as one compact JSON array, for the page.
std::string paramsJson();

// "%g" with "." as the decimal separator whatever the locale.
std::string formatNumber(double x);

// Normalised position 0..1 of a plain value: ((v - min) / (max - min)) ^ (1 / skew). The one rule for
// the host's values (double) and the engine's (normalisedFromPlain<float>); the type is never deduced, so a
// float handed to the host's form still computes in double. A value outside the range is the caller's to
// legalise first.
template <class T = double>
T normalisedFromPlain(const ParamInfo& p, std::type_identity_t<T> value) {
    const T x = (value - static_cast<T>(p.min)) / (static_cast<T>(p.max) - static_cast<T>(p.min));
    return p.skew != 1 ? std::pow(x, T(1) / static_cast<T>(p.skew)) : x;
}

// Plain value of a normalised position, clamped to the parameter's range.
double plainFromNormalised(const ParamInfo& p, double normalised);

// The value the engine holds for a plain value: clamped, then toggles and
// choices rounded to whole numbers and stepped parameters to their step.
float legalValue(const ParamInfo& p, float value);

}  // namespace corvalune
