#pragma once

#include <cstdint>

#include "engine/filters/filter.h"

// The low-pass filters of a control tick, gathered from every voice and
// settled side by side, each exactly as settleVoiceFilter settles it alone.

namespace corvalune {

// The low-pass filters gathered to be settled side by side, each with the
// cutoff, resonance, key tracking and envelope amount it hears and the note
// of its voice.
struct LowPassLanes {
    // Room for every filter of sixteen voices, in whole registers of four.
    static constexpr int kWidth = 4;
    static constexpr int kCapacity = (16 * kFilterUnitCount + kWidth - 1) / kWidth * kWidth;
    int count = 0;
    FilterVoice* filter[kCapacity];
    const FilterUnit* unit[kCapacity];
    alignas(16) float cutoff[kCapacity];
    alignas(16) float resonance[kCapacity];
    alignas(16) float keyTrack[kCapacity];
    alignas(16) float envelopeAmount[kCapacity];
    alignas(16) float noteSemitones[kCapacity];

    void add(FilterVoice& f, const FilterUnit& u, float c, float r, float key, float env, float note) {
        filter[count] = &f;
        unit[count] = &u;
        cutoff[count] = c;
        resonance[count] = r;
        keyTrack[count] = key;
        envelopeAmount[count] = env;
        noteSemitones[count] = note;
        ++count;
    }
};

// Settles each gathered filter exactly as settleVoiceFilter would: the
// arithmetic runs four lanes to a register, and the powers and tangents in
// lanes that give the maths library's bits (each from the library where the
// lanes do not follow it). Gathered from every voice at once, the lanes'
// fixed cost, the calls and the unused lanes of the last registers among
// it, is paid once per tick rather than once per voice.
void settleLowPassLanes(LowPassLanes& in, float extraOctaves, float maxCutoff, float sampleRate);

}  // namespace corvalune
