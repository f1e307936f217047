#include <cstring>

#include "engine/core/apply_offset.h"
#include "engine/core/synth.h"

// The positions of modulated parameters as the page shows them: every moved
// parameter's live position and, over it, the newest voice's own values.
// Every entry not published is -1.

namespace corvalune {
void Synth::publishMoves() { publishMoves(page.showMoves.load(std::memory_order_relaxed)); }

void Synth::publishMoves(bool show) {
    int32_t fresh[kPublishedCapacity];
    int freshCount = 0;
    uint8_t listed[kParamCount];
    std::memset(listed, 0, sizeof listed);

    if (show) {
        for (int k = 0; k < page.movedCount && freshCount < kPublishedCapacity; ++k) {
            const int p = page.movedList[k];
            const ParamInfo& info = paramTable[p];
            page.moves[p].store(normalisedFromPlain<float>(info, legalValue(info, params[p])),
                                std::memory_order_relaxed);
            fresh[freshCount++] = p;
            listed[p] = 1;
        }
        // A per-voice value of the display voice shows over its global one.
        for (int k = 0; k < page.displayCount; ++k) {
            const int p = page.displayParams[k];
            // A position that could not be listed would never be taken back.
            if (!listed[p]) {
                if (freshCount >= kPublishedCapacity) continue;
                fresh[freshCount++] = p;
                listed[p] = 1;
            }
            page.moves[p].store(page.displayValues[k], std::memory_order_relaxed);
        }
    }

    for (int k = 0; k < page.publishedCount; ++k)
        if (!listed[page.publishedList[k]]) page.moves[page.publishedList[k]].store(-1.0f, std::memory_order_relaxed);
    std::memcpy(page.publishedList, fresh, sizeof(int32_t) * freshCount);
    page.publishedCount = freshCount;
}

}  // namespace corvalune
