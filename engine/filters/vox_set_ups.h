#pragma once

#include "engine/filters/filter.h"

// The Vox set-ups a voice's filters miss at a control tick, worked out
// together once the voice has settled the rest: a unit whose LFO moves its
// vowel works its formants out afresh at every tick, and one by one each
// set-up's powers and tangents wait on one another, where side by side the
// tangents take a register of lanes for eight of them.

namespace corvalune {

// The set-ups waiting: each filter with the unit whose memo takes its
// formants, and the resonance, position and sample rate they come from.
struct VoxSetUps {
    static constexpr int kCapacity = kFilterUnitCount;  // one voice's filters
    int count = 0;
    FilterVoice* filter[kCapacity];
    const FilterUnit* unit[kCapacity];
    float resonance[kCapacity];
    float position[kCapacity];
    float sampleRate[kCapacity];

    void add(FilterVoice& f, const FilterUnit& u, float res, float pos, float rate) {
        filter[count] = &f;
        unit[count] = &u;
        resonance[count] = res;
        position[count] = pos;
        sampleRate[count] = rate;
        ++count;
    }
};

// The fewest set-ups whose tangents the lanes work out faster than the
// library one by one (BM_VoxSettleForm times both): below it the lanes'
// fixed cost outweighs what they save.
inline constexpr int kVoxTangentLanesFrom = 4;

// Gives each waiting filter, and its unit's memo, the formants
// FilterVoice::setCoefficients would give it, and empties the list.
void settleVoxSetUps(VoxSetUps& waiting);

}  // namespace corvalune
