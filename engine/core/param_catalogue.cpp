/*
 * Run-time side of the parameter catalogue: it looks up an index by id, writes the whole table as
 * the JSON array the page reads, and converts between normalised positions and plain values. Every
 * number in the JSON goes through formatNumber, so the output uses "." under any C locale.
 */
#include "engine/core/param_catalogue.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace corvalune {
namespace {

constexpr const char* kKindNames[] = {"continuous", "toggle", "choice"};

}  // namespace

// Linear scan over all 1197 records with an exact byte comparison; a null id or no match gives -1.
int paramIndex(const char* id) {
    if (!id) return -1;
    for (int i = 0; i < kParamCount; ++i)
        if (std::strcmp(paramTable[i].id, id) == 0) return i;
    return -1;
}

std::string formatNumber(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", x);
    std::string text(buf);
    // snprintf follows the C locale's decimal point, so under a locale using "," the text "0,5"
    // becomes "0.5" here.
    const char* sep = std::localeconv()->decimal_point;
    if (sep && *sep && std::strcmp(sep, ".") != 0) {
        const auto at = text.find(sep);
        if (at != std::string::npos) text = text.substr(0, at) + "." + text.substr(at + std::strlen(sep));
    }
    return text;
}

std::string paramsJson() {
    std::string out = "[";
    out.reserve(220 * kParamCount);
    char head[512];
    for (int i = 0; i < kParamCount; ++i) {
        const ParamInfo& p = paramTable[i];
        std::snprintf(head, sizeof head,
                      "%s{\"id\":\"%s\",\"name\":\"%s\",\"section\":\"%s\",\"kind\":\"%s\",\"min\":%s,"
                      "\"max\":%s,\"def\":%s,\"skew\":%s,\"step\":%s,\"unit\":\"%s\",\"choices\":[",
                      i == 0 ? "" : ",", p.id, p.name, p.section, kKindNames[p.kind],
                      formatNumber(p.min).c_str(), formatNumber(p.max).c_str(),
                      formatNumber(p.def).c_str(), formatNumber(p.skew).c_str(),
                      formatNumber(p.step).c_str(), p.unit);
        out += head;
        // Choice names are split at each "|" into JSON strings: "Off|On" becomes ["Off","On"], and
        // an empty list gives [].
        if (*p.choices) {
            out += '"';
            for (const char* c = p.choices; *c; ++c) {
                if (*c == '|')
                    out += "\",\"";
                else
                    out += *c;
            }
            out += '"';
        }
        out += "]}";
    }
    out += "]";
    return out;
}

double plainFromNormalised(const ParamInfo& p, double normalised) {
    const double x = normalised < 0 ? 0 : (normalised > 1 ? 1 : normalised);
    // max is widened to double before the subtraction. Example: cutoff 20..20000 with skew 4 at
    // 0.5 gives 20 + 19980 * 0.0625 = 1268.75 Hz; the final clamp absorbs rounding at the ends.
    const double v = p.min + (static_cast<double>(p.max) - p.min) * std::pow(x, p.skew);
    return v < p.min ? p.min : (v > p.max ? p.max : v);
}

float legalValue(const ParamInfo& p, float value) {
    // A value that is not a number lands at the minimum rather than spreading.
    float v = !(value >= p.min) ? p.min : std::fmin(p.max, value);
    // Toggles and choices snap to whole numbers, and a stepped parameter such as Pitch (step 1)
    // maps 3.4 to 3.
    if (p.kind != kKindContinuous)
        v = std::round(v);
    else if (p.step > 0)
        v = std::round(v / p.step) * p.step;
    return v;
}

}  // namespace corvalune
