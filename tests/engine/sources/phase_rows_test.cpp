#include "engine/sources/phase_rows.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/core/dsp_math.h"

namespace corvalune {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A voice's chains: up to eight Wave slots and their subs (sixteen), or the
// slots alone, and more than two registers hold; every sub-block length, the
// lanes' tails included.
constexpr int kCounts[] = {1, 2, 3, 5, 7, 8, 9, 12, 15, 16, 17, 24, 25};
constexpr int kMaxChains = 25;
constexpr int kMaxRun = 16;

// Starting phases at the wrap's edge and in the cycle, and increments from a
// low note to one that wraps nearly every sample; the subs step by half.
const std::vector<float> kStarts = {0.99999994f, 0.0f, 0.9999f, 0.5f, 0.99f, -0.0f, 0.25f, 0.999f, 0.1234567f, kNaN};
const std::vector<float> kSteps = {0.0123f, 0.99f, 0.00061f, 0.5f, 0.3333333f, 0.0f, 0.99999994f, 0.07f, 1e-7f};

// The chains stepped side by side, in every form, against one chain at a
// time: rows and the phases left behind, bit for bit.
TEST(PhaseRows, SideBySideMatchesOneChainAtATime) {
    using Form = void (*)(float*, const float*, float* const*, int, int);
    std::vector<Form> forms = {stepPhaseRows};
    if (__builtin_cpu_supports("avx2")) forms.push_back(stepPhaseRowsLanes);
    for (Form form : forms)
        for (int count : kCounts)
            for (int n = 1; n <= kMaxRun; ++n)
                for (size_t shift = 0; shift < kStarts.size(); ++shift) {
                    float gotPhase[kMaxChains], wantPhase[kMaxChains], step[kMaxChains];
                    float got[kMaxChains][kMaxRun], want[kMaxChains][kMaxRun];
                    float* gotRow[kMaxChains];
                    float* wantRow[kMaxChains];
                    for (int c = 0; c < count; ++c) {
                        gotPhase[c] = wantPhase[c] = kStarts[(shift + static_cast<size_t>(c)) % kStarts.size()];
                        step[c] = kSteps[(shift + static_cast<size_t>(3 * c)) % kSteps.size()];
                        gotRow[c] = got[c];
                        wantRow[c] = want[c];
                    }
                    form(gotPhase, step, gotRow, count, n);
                    stepPhaseRowsPlain(wantPhase, step, wantRow, count, n);
                    for (int c = 0; c < count; ++c) {
                        ASSERT_TRUE(sameBits(gotPhase[c], wantPhase[c])) << "chain " << c << " of " << count << " n " << n;
                        for (int t = 0; t < n; ++t)
                            ASSERT_TRUE(sameBits(got[c][t], want[c][t]))
                                << "chain " << c << " of " << count << " n " << n << " t " << t;
                    }
                }
}

// Rows longer than a sub-block, and chains beyond the count left alone.
TEST(PhaseRows, LongRowsAndUnusedChains) {
    constexpr int kLong = 40;
    constexpr int kCount = 3;
    std::vector<std::vector<float>> got(kCount + 1, std::vector<float>(kLong, -1.0f)), want = got;
    float gotPhase[kCount + 1] = {0.9f, 0.0f, 0.999f, 0.5f}, wantPhase[kCount + 1] = {0.9f, 0.0f, 0.999f, 0.5f};
    const float step[kCount + 1] = {0.031f, 0.77f, 0.2f, 0.1f};
    float* gotRow[kCount + 1] = {got[0].data(), got[1].data(), got[2].data(), got[3].data()};
    float* wantRow[kCount + 1] = {want[0].data(), want[1].data(), want[2].data(), want[3].data()};
    stepPhaseRows(gotPhase, step, gotRow, kCount, kLong);
    stepPhaseRowsPlain(wantPhase, step, wantRow, kCount, kLong);
    for (int c = 0; c <= kCount; ++c) {
        ASSERT_TRUE(sameBits(gotPhase[c], wantPhase[c])) << "chain " << c;
        for (int t = 0; t < kLong; ++t) ASSERT_TRUE(sameBits(got[c][t], want[c][t])) << "chain " << c << " t " << t;
    }
    // Every row wrapped at least once and stays in its cycle.
    for (int c = 0; c < kCount; ++c)
        for (int t = 0; t < kLong; ++t) {
            EXPECT_GE(got[c][t], 0.0f);
            EXPECT_LT(got[c][t], 1.0f);
        }
    EXPECT_EQ(got[kCount][0], -1.0f);
    EXPECT_EQ(gotPhase[kCount], 0.5f);
}

}  // namespace
}  // namespace corvalune
