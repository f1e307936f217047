#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/mod_counts.h"
#include "engine/core/param_catalogue.h"
#include "engine/core/per_voice_target.h"

namespace corvalune {

struct Voice;

// One tick moves at most one parameter per global slot and per macro link.
inline constexpr int kMovedCapacity = kModSlotCount + kMacroCount * kMacroLinkCount;
static_assert(kMovedCapacity == 142);
// The display voice lists each source's own fields and those of its filters A and B, then the two sum filters'.
inline constexpr int kDisplayCapacity =
    kSourceCount * (kPerVoiceFieldCount + 2 * kPerVoiceFieldCount) + 2 * kPerVoiceFieldCount;
static_assert(kDisplayCapacity == 104);
// The page shows the moved parameters and the display voice's together.
inline constexpr int kPublishedCapacity = kMovedCapacity + kDisplayCapacity;
static_assert(kPublishedCapacity == 246);

// What the page is shown of modulation: the parameters this tick moved, the
// display voice's per-voice values, and the positions published from both.
struct PageMoves {
    int32_t movedList[kMovedCapacity] = {};
    // Written by the engine instance on the main thread.
    std::atomic<bool> showMoves{false};
    // Read by the idle tick on the main thread while the audio thread writes it.
    std::atomic<float> moves[kParamCount];
    int32_t publishedList[kPublishedCapacity] = {};
    int32_t publishedCount = 0;
    int32_t displayParams[kDisplayCapacity] = {};
    float displayValues[kDisplayCapacity] = {};
    int32_t displayCount = 0;
    const Voice* displayVoice = nullptr;
    int32_t movedCount = 0;
};

}  // namespace corvalune
