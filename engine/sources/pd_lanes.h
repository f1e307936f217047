#pragma once

#include "engine/sources/pd_source.h"

// The phase-distortion source of one slot rendered for several voices at
// once: the voices share the slot's settings, so where the processor has AVX2
// eight of them run side by side, each lane doing exactly the operations the
// one-voice form does, in the same order, so the output is the same bit for
// bit on every processor.

namespace corvalune {

inline constexpr int kPdLaneCount = 8;

// One voice's part: its state, the slot's phase in it (run on over the block),
// its increment and velocity, whether its key is still held, and where its n
// output samples go.
struct PdLane {
    PdVoice* pd = nullptr;
    float* phase = nullptr;
    float increment = 0;
    float velocity = 0;
    bool gate = true;
    float* out = nullptr;
};

// n samples of up to kPdLaneCount voices of one source.
void renderPdLanes(const PdSettings& settings, const PdTables& tables, const PdLane* lanes, int count, int n);

// The same, one voice and one sample at a time (renderPdSample's steps,
// reusing settled shape set-ups): the path of a lone voice and of processors
// without AVX2. Both equal renderPdSample bit for bit.
void renderPdVoices(const PdSettings& settings, const PdTables& tables, const PdLane* lanes, int count, int n);

}  // namespace corvalune
