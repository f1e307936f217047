/*
 * Works out the Vox formants that settleVoxFilter left waiting: each entry's place between the
 * vowels comes first, then every entry's three tangents together, then the formants written to
 * each filter and into its unit's memo, so the voices that follow can reuse them.
 */
#include "engine/filters/vox_set_ups.h"

#include <cmath>

#include "engine/core/tangent_lanes.h"
#include "engine/filters/vox_formants.h"

namespace corvalune {

// (The tangents read only the arguments the loop before them writes; the
// compiler cannot see that and warns of a use before it is set.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void settleVoxSetUps(VoxSetUps& waiting) {
    constexpr int kCapacity = VoxSetUps::kCapacity;
    const int count = waiting.count;
    VoxPlace place[kCapacity];
    float argument[3 * kCapacity], tangent[3 * kCapacity];
    for (int e = 0; e < count; ++e) {
        place[e] = voxPlace(waiting.resonance[e], waiting.position[e], waiting.sampleRate[e]);
        for (int j = 0; j < 3; ++j) argument[3 * e + j] = place[e].tangentArgument[j];
    }
    // Three arguments per entry; below kVoxTangentLanesFrom entries each tangent comes from
    // std::tan one by one instead.
    if (count >= kVoxTangentLanesFrom) {
        tangentLanes(argument, tangent, 3 * count);
    } else {
        for (int k = 0; k < 3 * count; ++k) tangent[k] = std::tan(argument[k]);
    }
    for (int e = 0; e < count; ++e) {
        FilterVoice& filter = *waiting.filter[e];
        setVoxFormants(filter.formant, place[e], tangent + 3 * e);
        // Marks the memo valid again, as settleVoxFilter cleared it on queuing; where two entries
        // share a unit, the later one's values stand.
        VoxMemo& memo = waiting.unit[e]->voxMemo;
        memo.position = waiting.position[e];
        memo.resonance = waiting.resonance[e];
        memo.sampleRate = waiting.sampleRate[e];
        for (int j = 0; j < 3; ++j) memo.formant[j] = filter.formant[j];
        memo.formantValid = true;
    }
    // Emptied, so the next tick gathers afresh.
    waiting.count = 0;
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace corvalune
