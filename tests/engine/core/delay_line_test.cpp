#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/delay_line.h"
#include "engine/core/dsp_math.h"

using namespace corvalune;

TEST(DelayLine, SizesToAPowerOfTwoAndReadsByAge) {
    DelayLine line;
    line.prepare(5);
    EXPECT_EQ(line.buffer.size(), 16u);
    line.prepare(1000);
    EXPECT_EQ(line.buffer.size(), 1024u);
    EXPECT_EQ(line.mask, 1023);
    for (int i = 0; i < 1500; ++i) line.push(static_cast<float>(i));  // wraps
    EXPECT_EQ(line.at(0), 1499);
    EXPECT_EQ(line.at(10), 1489);
    // Whole delays read exact samples; halfway between two points of a line
    // the spline reproduces a straight ramp exactly.
    EXPECT_FLOAT_EQ(line.tap(10), 1489);
    EXPECT_FLOAT_EQ(line.tap(10.5f), 1488.5f);
    EXPECT_FLOAT_EQ(line.tap(3.25f), 1495.75f);
}

// A prepare after use leaves a silent line of the new length, whether it
// grows, keeps or shrinks the old one.
TEST(DelayLine, PrepareAgainClearsAtAnyLength) {
    for (const int minimum : {4000, 1000, 100}) {
        DelayLine line;
        line.prepare(1000);
        for (int i = 0; i < 1500; ++i) line.push(1.0f + static_cast<float>(i));
        line.prepare(minimum);
        ASSERT_EQ(line.buffer.size(), static_cast<size_t>(line.mask) + 1) << minimum;
        EXPECT_GE(line.mask + 1, minimum);
        EXPECT_EQ(line.write, 0);
        for (int age = 0; age <= line.mask; ++age) ASSERT_EQ(line.at(age), 0.0f) << minimum << " " << age;
    }
}

TEST(DelayLine, SplineFollowsItsFormulaOnACurve) {
    DelayLine line;
    line.prepare(16);
    const float v[] = {0.0f, 1.0f, -2.0f, 0.5f, 3.0f};
    for (float x : v) line.push(x);
    // Ages: 0 -> 3.0, 1 -> 0.5, 2 -> -2, 3 -> 1, 4 -> 0.
    const float p0 = 0.5f, p1 = -2, p2 = 1, p3 = 0, t = 0.3f;
    const float expected =
        p1 + t * (0.5f * (p2 - p0) + t * ((p0 - 2.5f * p1 + 2 * p2 - 0.5f * p3) + t * (1.5f * (p1 - p2) + 0.5f * (p3 - p0))));
    EXPECT_FLOAT_EQ(line.tap(2.3f), expected);
}

TEST(DelayLine, BucketBrigadeSaturationIsBoundedAndSmooth) {
    EXPECT_FLOAT_EQ(bbdClip(3), 1);
    EXPECT_FLOAT_EQ(bbdClip(-3), -1);
    EXPECT_EQ(bbdClip(50), 1);
    EXPECT_NEAR(bbdClip(0.01f), 0.01f, 1e-5);  // unity slope at rest
    EXPECT_NEAR(bbdSaturate(100), 2.0f / 3, 1e-6);
    EXPECT_NEAR(bbdSaturate(0.001f), 0.001f, 1e-6);
    float previous = -1;
    for (float v = -3; v <= 3; v += 0.01f) {  // monotonic
        EXPECT_GE(bbdClip(v), previous - 1e-6f);
        previous = bbdClip(v);
    }
}
