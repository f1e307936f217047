#include <gtest/gtest.h>

#include "engine/voices/ramp_values.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;
using probe::sameBits;

namespace {

constexpr int kLength = 16;

}  // namespace

// A gain applied over a whole sub-block equals the running ramp's values
// sample by sample to the bit, the product written in place or apart: gains
// that stand still (from -0 too, which turns +0 after the first sample) and
// gains that ramp, whole and shorter sub-blocks.
TEST(RampValues, AppliedGainEqualsTheRunningRamp) {
    struct Case {
        float start, step;
        int n;
    };
    const Case cases[] = {{0.7f, 0, kLength}, {-0.0f, 0, kLength}, {0.3f, 0.01f, kLength},
                          {0.7f, 0, 5},       {0.3f, -0.02f, 13},  {1e-30f, 0, kLength}};
    for (const Case& c : cases)
        for (bool inPlace : {false, true}) {
            float in[kLength], out[kLength], expected[kLength];
            float running = c.start;
            for (int t = 0; t < kLength; ++t) {
                in[t] = t % 3 == 1 ? -1.5f / static_cast<float>(t + 1) : 0.25f * static_cast<float>(t) - 1;
                expected[t] = in[t] * running;
                running += c.step;
            }
            float* target = inPlace ? in : out;
            applyRamp<kLength>(in, c.start, c.step, c.n, target);
            for (int t = 0; t < c.n; ++t)
                EXPECT_TRUE(sameBits(target[t], expected[t])) << "start " << c.start << " step " << c.step << " n "
                                                              << c.n << " sample " << t << (inPlace ? " in place" : "");
        }
}
