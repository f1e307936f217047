#pragma once

#include <cstdint>

#include "engine/core/param_catalogue.h"

namespace corvalune {

// Where a per-voice destination lands in a voice: a field of a sum filter, of
// a source's filter A or B, or of a source itself. Fields keep the order of
// the catalogue: cutoff, resonance, key track, envelope amount for filters;
// position, level, pitch, pan for sources.
struct PerVoiceTarget {
    enum Kind : int8_t { kNone, kSumFilter, kSourceFilter, kSource };
    Kind kind = kNone;
    int8_t source = 0;  // source 0-7 (source kinds)
    int8_t filter = 0;  // 0 filter A, 1 filter B (filter kinds)
    int8_t field = 0;   // 0-3
};

inline constexpr int kPerVoiceFirstOffset = 2;  // offsets 2-5 of a source or filter block
inline constexpr int kPerVoiceFieldCount = 4;

constexpr PerVoiceTarget perVoiceTarget(int32_t param) {
    PerVoiceTarget t;
    if (param >= kSumFilterAIndex && param < kSumFilterAIndex + 2 * kFilterBlockSize) {
        const int rel = param - kSumFilterAIndex;
        const int field = rel % kFilterBlockSize - kPerVoiceFirstOffset;
        if (field < 0 || field > 3) return t;
        t.kind = PerVoiceTarget::kSumFilter;
        t.filter = static_cast<int8_t>(rel / kFilterBlockSize);
        t.field = static_cast<int8_t>(field);
        return t;
    }
    if (param < sourceParam(0, 0) || param >= sourceParam(kSourceCount, 0)) return t;
    const int rel = param - sourceParam(0, 0);
    const int source = rel / kSourceBlockSize;
    const int offset = rel % kSourceBlockSize;
    t.source = static_cast<int8_t>(source);
    if (offset >= kPerVoiceFirstOffset && offset < kPerVoiceFirstOffset + 4) {
        t.kind = PerVoiceTarget::kSource;
        t.field = static_cast<int8_t>(offset - kPerVoiceFirstOffset);
        return t;
    }
    for (int f = 0; f < 2; ++f) {
        const int field = offset - (f == 0 ? kSourceFilterAOffset : kSourceFilterBOffset) - kPerVoiceFirstOffset;
        if (field >= 0 && field <= 3) {
            t.kind = PerVoiceTarget::kSourceFilter;
            t.filter = static_cast<int8_t>(f);
            t.field = static_cast<int8_t>(field);
            return t;
        }
    }
    return t;
}

static_assert(perVoiceTarget(param("osc1Pos")).kind == PerVoiceTarget::kSource);
static_assert(perVoiceTarget(param("osc8Pan")).field == 3 && perVoiceTarget(param("osc8Pan")).source == 7);
static_assert(perVoiceTarget(param("osc1Sub")).kind == PerVoiceTarget::kNone);
static_assert(perVoiceTarget(param("osc3Filter2Env")).kind == PerVoiceTarget::kSourceFilter &&
              perVoiceTarget(param("osc3Filter2Env")).filter == 1 &&
              perVoiceTarget(param("osc3Filter2Env")).field == 3);
static_assert(perVoiceTarget(param("osc1Filter1Cutoff")).field == 0);
static_assert(perVoiceTarget(param("osc1Filter1Type")).kind == PerVoiceTarget::kNone);
static_assert(perVoiceTarget(param("filter2Res")).kind == PerVoiceTarget::kSumFilter &&
              perVoiceTarget(param("filter2Res")).filter == 1 && perVoiceTarget(param("filter2Res")).field == 1);
static_assert(perVoiceTarget(param("filter1Attack")).kind == PerVoiceTarget::kNone);
static_assert(perVoiceTarget(param("tune")).kind == PerVoiceTarget::kNone);
static_assert(perVoiceTarget(0).kind == PerVoiceTarget::kNone);

}  // namespace corvalune
