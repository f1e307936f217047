#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/voices/slot_join.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;
using probe::sameBits;

namespace {

constexpr int kMostSlots = 8;

}  // namespace

// The sums held in registers of four or eight equal the sums added slot by slot in memory to
// the bit: no slot and up to eight, slots of one channel and of two, pans
// that stand still (one from -0) and pans that ramp, and sub-blocks shorter
// than the whole, which join slot by slot.
TEST(SlotJoin, RegistersEqualSlotBySlot) {
    uint32_t seed = 7;
    const auto draw = [&seed] {
        seed = nextRandom(seed);
        return signedUnit(seed);
    };
    using Form = void (*)(const SlotJoin*, int, float, float*, float*, int);
    std::vector<Form> forms = {joinSlotsLanes, joinSlotsLanes4};
    if (__builtin_cpu_supports("avx2")) forms.push_back(joinSlotsLanes8);
    for (int n : {kJoinBlock, 1, 5, 15})
        for (int count = 0; count <= kMostSlots; ++count)
            for (int round = 0; round < 20; ++round) {
                float left[kMostSlots][kJoinBlock], right[kMostSlots][kJoinBlock], level[kMostSlots][kJoinBlock];
                SlotJoin joins[kMostSlots];
                for (int k = 0; k < count; ++k) {
                    for (int t = 0; t < kJoinBlock; ++t) {
                        left[k][t] = draw();
                        right[k][t] = draw();
                        level[k][t] = 0.5f + 0.5f * draw();
                    }
                    const bool stereo = (k + round) % 3 == 0;
                    const int panKind = (k + 2 * round) % 4;
                    const float panStart = panKind == 3 ? -0.0f : 0.5f + 0.5f * draw();
                    const float panStep = panKind == 1 ? 0.01f * draw() : 0.0f;
                    joins[k] = {left[k],
                                stereo ? right[k] : left[k],
                                level[k],
                                panStart,
                                1 - 0.5f * panStart,
                                panStep,
                                panKind == 2 ? -panStep - 0.003f : panStep};
                }
                const float am = 0.05f * std::sqrt(3.0f / static_cast<float>(std::max(1, count)));
                float plainL[kJoinBlock], plainR[kJoinBlock], lanesL[kJoinBlock], lanesR[kJoinBlock];
                joinSlotsPlain(joins, count, am, plainL, plainR, n);
                for (Form form : forms) {
                    form(joins, count, am, lanesL, lanesR, n);
                    for (int t = 0; t < n; ++t) {
                        ASSERT_TRUE(sameBits(plainL[t], lanesL[t]))
                            << "n " << n << " slots " << count << " round " << round << " sample " << t;
                        ASSERT_TRUE(sameBits(plainR[t], lanesR[t]))
                            << "n " << n << " slots " << count << " round " << round << " sample " << t;
                    }
                }
            }
}
