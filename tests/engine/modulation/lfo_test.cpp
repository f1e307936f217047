#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"

using namespace corvalune;

namespace {

constexpr float kRate = 48000;

double exactUnit(uint32_t x) { return static_cast<int32_t>(x) * std::ldexp(1.0, -31); }

// The shapes as the panel describes them, from the phase 0..1.
double shapeAt(int shape, double p) {
    switch (shape) {
        case 1: return 1 - 4 * std::fabs(p - 0.5);
        case 2: return 2 * p - 1;
        case 3: return 1 - 2 * p;
        default: return std::sin(2 * kPiD * p);
    }
}

}  // namespace

// 750 Hz with 16-sample steps at 48 kHz lands on the quarter points exactly.
TEST(Lfo, ShapesAtTheQuarterPoints) {
    struct Case {
        int shape;
        float values[4];
    };
    const Case cases[] = {
        {0, {1, 0, -1, 0}},          // sine
        {1, {0, 1, 0, -1}},          // triangle: -1 at the start, +1 in the middle
        {2, {-0.5f, 0, 0.5f, -1}},   // saw up
        {3, {0.5f, 0, -0.5f, 1}},    // saw down
        {7, {1, 0, -1, 0}},          // unknown numbers play the sine
        {-1, {1, 0, -1, 0}},
    };
    for (const Case& c : cases)
        for (bool unipolar : {false, true}) {
            FilterLfo lfo;
            for (int cycle = 0; cycle < 2; ++cycle)
                for (int q = 0; q < 4; ++q) {
                    const float v = lfo.step(750, c.shape, false, unipolar, 16, kRate);
                    const float bipolar = c.values[q];
                    EXPECT_NEAR(v, unipolar ? (bipolar + 1) / 2 : bipolar, 1e-6)
                        << "shape " << c.shape << " step " << q << (unipolar ? " unipolar" : "");
                    EXPECT_NEAR(lfo.output, bipolar, 1e-6) << "output keeps the bipolar value";
                }
        }
}

TEST(Lfo, PhaseRunsAtTheRateAndWrapsOnce) {
    for (int shape : {0, 1, 2, 3}) {
        FilterLfo lfo;
        const float rate = 3.7f;
        for (int n = 1; n <= 2000; ++n) {
            const float v = lfo.step(rate, shape, false, false, 16, kRate);
            const double expected = std::fmod(n * 16.0 * rate / kRate, 1.0);
            ASSERT_NEAR(std::remainder(lfo.phase - expected, 1.0), 0, 5e-4) << n;
            ASSERT_GE(lfo.phase, 0);
            ASSERT_LT(lfo.phase, 1);
            ASSERT_NEAR(v, shapeAt(shape, lfo.phase), 2e-6) << "shape " << shape << " step " << n;
        }
    }

    // Many cycles in one step still wrap into 0..1 and draw one random value.
    FilterLfo lfo;
    lfo.randomState = 12345;
    lfo.step(30000.5f, 5, false, false, 16, kRate);  // 10.00016... cycles
    EXPECT_NEAR(lfo.phase, 16 * 30000.5 / kRate - 10, 1e-4);
    EXPECT_EQ(lfo.randomState, nextRandom(12345));
    EXPECT_FLOAT_EQ(lfo.next, static_cast<float>(exactUnit(nextRandom(12345))));
}

// Square and Random glide with a 3 ms time constant; the smooth random eases
// from the previous value to the next with a half cosine.
TEST(Lfo, SteppedShapesGlideAndSmoothRandomEases) {
    const double a = 1 - std::exp(-16.0 / (0.003 * kRate));
    EXPECT_NEAR(a, 0.105, 1e-3);

    FilterLfo square;
    double expected = 0;
    const double targets[8] = {1, -1, -1, 1, 1, -1, -1, 1};  // phases .25 .5 .75 0 ...
    for (double target : targets) {
        expected += a * (target - expected);
        EXPECT_NEAR(square.step(750, 4, false, false, 16, kRate), expected, 1e-6);
    }

    const uint32_t seed = 0x1D872B41u;
    FilterLfo random;
    random.randomState = seed;
    FilterLfo smooth;
    smooth.randomState = seed;
    uint32_t state = seed;
    double previous = 0, next = 0, glide = 0;
    for (int n = 1; n <= 40; ++n) {
        const float r = random.step(750, 5, false, false, 16, kRate);
        const float s = smooth.step(750, 6, false, false, 16, kRate);
        if (n % 4 == 0) {  // a wrap draws exactly one new value
            state = nextRandom(state);
            previous = next;
            next = exactUnit(state);
        }
        const double p = (n % 4) * 0.25;
        glide += a * (next - glide);
        ASSERT_NEAR(r, glide, 1e-6) << n;
        ASSERT_NEAR(s, previous + (next - previous) * (0.5 - 0.5 * std::cos(kPiD * p)), 1e-6) << n;
        ASSERT_EQ(random.randomState, state);
        ASSERT_EQ(smooth.randomState, state);
    }
}

TEST(Lfo, SingleShotRunsOneCycleAndHolds) {
    FilterLfo lfo;
    lfo.randomState = 777;
    float v = lfo.step(1, 2, true, false, 16, kRate);
    EXPECT_NEAR(v, -1 + 2 * 16 / kRate, 1e-6) << "the first step already moves 16 samples";
    int finishedAt = 0;
    float last = v;
    for (int n = 2; n <= 3100 && !finishedAt; ++n) {
        v = lfo.step(1, 2, true, false, 16, kRate);
        ASSERT_GT(v, last);
        last = v;
        if (lfo.finished) finishedAt = n;
    }
    EXPECT_NEAR(finishedAt, 3000, 1) << "one second of 16-sample steps";
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(lfo.phase, 1.0f);
    EXPECT_EQ(lfo.randomState, 777u) << "the end of a single cycle draws nothing";
    for (int n = 0; n < 50; ++n) EXPECT_EQ(lfo.step(1, 2, true, true, 16, kRate), 1.0f);

    // With single shot off it runs freely again; finished no longer matters.
    v = lfo.step(1, 2, false, false, 16, kRate);
    EXPECT_NEAR(lfo.phase, 16 / kRate, 1e-6);
    EXPECT_NEAR(v, -1 + 2 * 16 / kRate, 1e-5);
    EXPECT_EQ(lfo.randomState, nextRandom(777));

    // A restart begins the cycle again with a fresh random value.
    const float next = lfo.next;
    lfo.restart();
    EXPECT_EQ(lfo.phase, 0);
    EXPECT_FALSE(lfo.finished);
    EXPECT_EQ(lfo.previous, next);
    EXPECT_EQ(lfo.randomState, nextRandom(nextRandom(777)));
    EXPECT_FLOAT_EQ(lfo.next, static_cast<float>(exactUnit(nextRandom(nextRandom(777)))));
    EXPECT_NEAR(lfo.step(1, 2, true, false, 16, kRate), -1 + 2 * 16 / kRate, 1e-6);
    EXPECT_FALSE(lfo.finished);
}

// Every LFO has its own fixed seed, so the random shapes repeat from engine to
// engine and differ between LFOs.
TEST(Lfo, RandomSequencesFollowTheFixedSeeds) {
    auto a = std::make_unique<Synth>();
    auto b = std::make_unique<Synth>();
    const uint32_t globalSeeds[4] = {0x1D872B41u, 0x5BD1E995u, 0x27D4EB2Fu, 0x165667B1u};
    for (int n = 0; n < 4; ++n) {
        uint32_t state = globalSeeds[n];
        for (int k = 0; k < 20; ++k) {
            a->lfos[n].step(kRate / 16, 5, false, false, 16, kRate);  // one wrap per step
            b->lfos[n].step(kRate / 16, 5, false, false, 16, kRate);
            state = nextRandom(state);
            ASSERT_FLOAT_EQ(a->lfos[n].next, static_cast<float>(exactUnit(state))) << "LFO " << n + 1;
            ASSERT_EQ(a->lfos[n].output, b->lfos[n].output);
        }
    }

    auto draws = [](FilterLfo lfo) {
        std::vector<float> out;
        for (int k = 0; k < 8; ++k) {
            lfo.step(kRate / 16, 5, false, false, 16, kRate);
            out.push_back(lfo.next);
        }
        return out;
    };
    EXPECT_EQ(a->filterUnits[0].lfo1.randomState, 0x6B8B4567u);
    EXPECT_EQ(a->filterUnits[17].lfo2.randomState, 0x7C2B9D41u);
    EXPECT_EQ(draws(a->filterUnits[16].lfo1), draws(a->filterUnits[0].lfo1)) << "sum A starts like unit 0";
    EXPECT_NE(draws(a->filterUnits[17].lfo1), draws(a->filterUnits[0].lfo1));
    EXPECT_NE(draws(a->filterUnits[3].lfo1), draws(a->filterUnits[3].lfo2));
}
