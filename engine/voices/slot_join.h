#pragma once

// A voice's slots into its two sums over one sub-block.

namespace corvalune {

// One slot's way into the voice sums: its signal after its filters (right is
// left for a slot of one channel), its envelope's levels, and its pan gains
// at the first sample with what each gains per sample.
struct SlotJoin {
    const float* left;
    const float* right;
    const float* level;
    float panL, panR, panLStep, panRStep;
};

// The sub-block the side-by-side join takes whole, in registers; a shorter
// one joins slot by slot.
inline constexpr int kJoinBlock = 16;

// The voice sums from zero: slot after slot in the order given, each sample
// adding left x level x pan, then the sums at the shared gain am. Slot by
// slot through the sums in memory.
void joinSlotsPlain(const SlotJoin* joins, int count, float am, float* sumL, float* sumR, int n);

// The same sums to the bit, every slot added to sums held in registers and
// stored once (for a sub-block of kJoinBlock samples): four samples a
// register, or eight where the processor has AVX2, chosen at load time.
void joinSlotsLanes(const SlotJoin* joins, int count, float am, float* sumL, float* sumR, int n);
void joinSlotsLanes4(const SlotJoin* joins, int count, float am, float* sumL, float* sumR, int n);
__attribute__((target("avx2"))) void joinSlotsLanes8(const SlotJoin* joins, int count, float am, float* sumL,
                                                     float* sumR, int n);

}  // namespace corvalune
