#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/synth.h"

using namespace corvalune;

namespace {

struct SlicerFixture : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();

    void set(int index, float value) { synth->setParam(index, value); }

    // Pattern values for the first steps; the rest open.
    void pattern(std::vector<float> values) {
        for (int j = 0; j < 16; ++j)
            set(param("slicerStep1") + j, j < static_cast<int>(values.size()) ? values[j] : 1.0f);
    }

    // Set up as the control tick does, then start from step 0 with the gain
    // at its target, as a phrase from silence does.
    void start() {
        synth->slicerControl();
        synth->slicer.stepPos = 0;
        synth->slicer.snap = true;
    }

    std::vector<float> gains(int count) {
        std::vector<float> g(count);
        for (float& x : g) x = synth->slicer.next();
        return g;
    }
};

}  // namespace

using SlicerGain = SlicerFixture;

TEST_F(SlicerGain, GainChangesAtItsScheduledSample) {
    struct Case {
        const char* name;
        int rate;  // slicerRate choice
        float tempo;
        float gate;
        std::vector<float> steps;
        int firstChange;  // first sample whose gain differs from the start
    };
    // At 138 BPM a sixteenth is 5217.39 samples and 15 ms (720 samples) is
    // less than a quarter of it: the fall starts at 4497.39. At 190 BPM a
    // thirty-second is 1894.74 samples; a quarter of it (473.68) is shorter
    // than 15 ms, so the fall starts at 1421.05. Rises and gate ends have no
    // look-ahead.
    const Case cases[] = {
        {"fall, 15 ms early", 3, 138, 1, {1, 0}, 4498},
        {"fall, a quarter step early", 5, 190, 1, {1, 0}, 1422},
        {"rise on the boundary", 3, 138, 1, {0, 1}, 5218},
        {"gate end", 3, 138, 0.5f, {1, 1}, 2609},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synth = std::make_unique<Synth>();
        set(param("slicerOn"), 1);
        set(param("slicerRate"), static_cast<float>(c.rate));
        set(param("slicerTempo"), c.tempo);
        set(param("slicerGate"), c.gate);
        pattern(c.steps);
        start();
        const auto g = gains(c.firstChange + 1);
        const float initial = g[0];
        EXPECT_EQ(initial, c.steps[0] > 0 ? 1.0f : 0.0f);
        for (int i = 0; i < c.firstChange; ++i) ASSERT_EQ(g[i], initial) << i;
        EXPECT_NE(g[c.firstChange], initial);
    }
}

TEST_F(SlicerGain, FallsWithinTheLookAheadAndRisesInAMillisecondAndAHalf) {
    set(param("slicerOn"), 1);
    pattern({1, 0, 1});
    set(param("slicerGate"), 1);
    start();
    const auto g = gains(2 * 5218 + 80);
    // 720 samples of a 5 ms fall leave e^-3 by the boundary.
    EXPECT_NEAR(g[5218], std::exp(-3.0f), 0.002f);
    // The next boundary is a rise: 63 % of the way in 72 samples (1.5 ms).
    const float from = g[10434];
    EXPECT_LT(from, 0.01f);
    EXPECT_NEAR(g[10434 + 72], from + (1 - from) * (1 - std::exp(-1.0f)), 0.01f);
}

TEST_F(SlicerGain, DepthScalesTheCut) {
    set(param("slicerOn"), 1);
    set(param("slicerDepth"), 0.25f);
    pattern({0});
    start();
    EXPECT_FLOAT_EQ(gains(1)[0], 0.75f);
}

TEST_F(SlicerGain, SwitchedOffTheGainReturnsToOneWithTheRise) {
    set(param("slicerOn"), 1);
    pattern({0, 0, 0, 0});
    start();
    EXPECT_EQ(gains(100).back(), 0.0f);
    set(param("slicerOn"), 0);
    synth->slicerControl();
    const auto g = gains(400);
    EXPECT_NEAR(g[71], 1 - std::exp(-1.0f), 0.01f);
    EXPECT_GT(g[399], 0.99f);
}

TEST_F(SlicerGain, PatternWrapsAtItsLength) {
    set(param("slicerOn"), 1);
    set(param("slicerLength"), 4);  // "5"
    set(param("slicerTempo"), 200);
    set(param("slicerRate"), 5);  // 1/32: 1800 samples a step
    set(param("slicerGate"), 1);
    pattern({1, 1, 1, 1, 0, 0});
    start();
    int wraps = 0;
    double last = 0;
    for (int i = 0; i < 3 * 5 * 1800 - 900; ++i) {
        const double q = synth->slicer.stepPos;
        ASSERT_GE(q, 0.0);
        ASSERT_LT(q, 5.0);
        if (q < last) ++wraps;
        last = q;
        const float g = synth->slicer.next();
        // Step 5 is shut, the sixth is never reached: step 1 follows open.
        if (q > 4.5 && q < 4.7) {
            ASSERT_LT(g, 0.01f) << q;
        }
        if (q > 0.5 && q < 0.7 && i > 9000) {
            ASSERT_GT(g, 0.99f) << q;
        }
    }
    EXPECT_EQ(wraps, 2);

    // A shorter length folds a position beyond it back into the pattern.
    set(param("slicerLength"), 15);
    synth->slicerControl();
    synth->slicer.stepPos = 12.25;
    set(param("slicerLength"), 4);
    synth->slicerControl();
    EXPECT_DOUBLE_EQ(synth->slicer.stepPos, 2.25);
}

TEST_F(SlicerGain, ANoteFromSilenceRestartsThePatternAtOnce) {
    set(param("slicerOn"), 1);
    pattern({0});
    synth->slicerControl();
    synth->slicer.stepPos = 7.5;
    ASSERT_EQ(synth->slicer.gain, 1.0f);
    synth->noteOn(60, 1);
    EXPECT_EQ(synth->slicer.stepPos, 0.0);
    EXPECT_EQ(synth->slicer.next(), 0.0f);
}

TEST_F(SlicerGain, FollowsTheHostTransport) {
    struct Case {
        int rate, length;
        double beat, expected;
    };
    const Case cases[] = {
        {3, 15, 0, 0}, {3, 15, 1.5, 6}, {3, 15, 5, 4}, {3, 15, -0.25, 15}, {0, 4, 7.5, 2.5}, {4, 15, -1, 10},
    };
    for (const Case& c : cases) {
        set(param("slicerRate"), static_cast<float>(c.rate));
        set(param("slicerLength"), static_cast<float>(c.length));
        synth->setTransport(120, c.beat, true);
        EXPECT_DOUBLE_EQ(synth->slicer.stepPos, c.expected) << c.beat;
    }
    // The host tempo rules: a sixteenth at 120 BPM lasts 6000 samples, and
    // the block loop advances the pattern by one sample per sample.
    set(param("slicerRate"), 3);
    synth->setTransport(120, 0, true);
    EXPECT_DOUBLE_EQ(synth->slicer.stepsPerSample, 1.0 / 6000);
    std::vector<float> l(300), r(300);
    synth->process(l.data(), r.data(), 300, 0);
    EXPECT_NEAR(synth->slicer.stepPos, 0.05, 1e-12);

    // Stopped, the pattern runs on from where it is, at the tempo parameter.
    synth->setTransport(0, 0, false);
    synth->process(l.data(), r.data(), 16, 0);
    EXPECT_NEAR(synth->slicer.stepsPerSample, 138.0 / 60 * 4 / 48000, 1e-15);
}

// Whatever the host reports, the pattern index stays inside the pattern and
// the gain stays a gain.
TEST_F(SlicerGain, StepStaysWithinThePatternForAnyTransport) {
    const double tempos[] = {1e-300, 1e-3, 60, 1e6, 1e30, FLT_MAX, 1e300, INFINITY, NAN, -5};
    const double beats[] = {0, -1e-17, 1e-300, -1e-300, 7.999999999999999, -3.0000000001, 1e15, -1e300, 1e307, INFINITY, NAN};
    const int lengths[] = {0, 4, 15};
    set(param("slicerOn"), 1);
    pattern({1, 0, 0.5f, 1, 0});
    for (int length : lengths)
        for (int rate = 0; rate < 6; ++rate)
            for (double tempo : tempos)
                for (double beat : beats) {
                    set(param("slicerLength"), static_cast<float>(length));
                    set(param("slicerRate"), static_cast<float>(rate));
                    synth->setTransport(tempo, beat, true);
                    for (int i = 0; i < 40; ++i) {
                        const double q = synth->slicer.stepPos;
                        ASSERT_TRUE(q >= 0 && q < length + 1) << tempo << " " << beat << " " << q;
                        const float g = synth->slicer.next();
                        ASSERT_TRUE(g >= 0 && g <= 1) << tempo << " " << beat;
                    }
                }
}
