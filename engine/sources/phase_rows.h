#pragma once

// Phases that step by a fixed increment per sample and wrap at 1. One phase
// is a chain from one sample to the next and cannot be split in time, but a
// voice holds several that do not wait on each other (every Wave slot's and
// its sub's): where the processor has AVX2, eight of them step side by side,
// one per lane, each lane doing exactly the one-phase loop's additions and
// wraps, so the rows are the same bits on every processor. The plain and lane
// forms stay callable by name so that they can be compared.

namespace corvalune {

// For each chain c < count: row[c][t] is phase[c] before step t, for n
// samples; each step adds step[c] and, at 1 or beyond,
// takes 1 off again. phase[c] is left after the n-th step.
void stepPhaseRows(float* phase, const float* step, float* const* row, int count, int n);
void stepPhaseRowsPlain(float* phase, const float* step, float* const* row, int count, int n);
__attribute__((target("avx2"))) void stepPhaseRowsLanes(float* phase, const float* step, float* const* row, int count,
                                                        int n);

}  // namespace corvalune
