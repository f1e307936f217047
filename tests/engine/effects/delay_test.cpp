#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/effect_controls.h"
#include "engine/core/dsp_math.h"
#include "engine/core/param_catalogue.h"
#include "engine/effects/delay.h"
#include "instance/denormal_flush.h"
#include "tests/engine/audio_probe.h"
#include "tests/engine/effects/silent_input.h"

using namespace corvalune;

namespace {

constexpr float kRate = 48000;

// A delay with its parameters, run like the engine does: a control update
// every 16 samples.
struct Rig {
    Delay delay;
    std::array<float, kParamCount> params{};
    double tempo = 138;
    size_t clock = 0;
    std::vector<float> outL, outR;

    explicit Rig(float rate = kRate) {
        for (size_t i = 0; i < params.size(); ++i) params[i] = paramTable[i].def;
        // Stereo, no repeats, an open band and no BBD unless a test says so.
        set("delayMode", 0);
        set("delayFeedback", 0);
        set("delayLoCut", 20);
        set("delayHiCut", 20000);
        set("delaySync", 0);
        delay.prepare(rate);
    }
    void set(const char* id, float value) { params[static_cast<size_t>(paramIndex(id))] = value; }

    void run(const std::vector<float>& inL, const std::vector<float>& inR) {
        outL.resize(inL.size());
        outR.resize(inL.size());
        for (size_t i = 0; i < inL.size(); ++i, ++clock) {
            if (clock % 16 == 0) delay.update(delayControls(params.data(), tempo));
            delay.process(inL[i], inR[i], outL[i], outR[i]);
        }
    }
    void silence(int n) {
        const std::vector<float> zero(static_cast<size_t>(n), 0.0f);
        run(zero, zero);
    }
};

std::vector<float> impulse(int n, float height = 1) {
    std::vector<float> x(static_cast<size_t>(n), 0.0f);
    x[0] = height;
    return x;
}

std::vector<float> sine(double f, float amplitude, int n) {
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2 * kPiD * f * i / kRate));
    return x;
}

using probe::rms;

int peakIndex(const std::vector<float>& x) {
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[best])) best = i;
    return static_cast<int>(best);
}

// Response of y = x + p (y - x) at f Hz.
std::complex<double> lowPass(double pole, double f) {
    const std::complex<double> z = std::polar(1.0, -2 * kPiD * f / kRate);
    return (1 - pole) / (1.0 - pole * z);
}

double poleAt(double hz) { return std::exp(-2 * kPiD * hz / kRate); }

}  // namespace

TEST(Delay, LinesHoldTwoAndAHalfSeconds) {
    Rig rig;
    EXPECT_EQ(rig.delay.lineL.buffer.size(), 131072u);
    EXPECT_EQ(rig.delay.lineR.buffer.size(), 131072u);
}

TEST(Delay, EchoArrivesAtTheFreeOrSyncedTime) {
    struct Case {
        bool sync;
        int note;
        float seconds;
        double tempo;
        double samples;
    };
    const Case cases[] = {
        {false, 0, 0.5f, 138, 24000},
        {false, 0, 0.001f, 138, 48},
        {true, 7, 0, 120, 18000},           // "1/8 D" at 120 BPM: 0.375 s
        {true, 7, 0, 138, 0.75 * 60 / 138 * 48000},
        {true, 1, 0, 100, 1.0 / 6 * 60 / 100 * 48000},
        {true, 11, 0, 30, 119996},          // 4 s asked: the longest the lines hold
        {true, 0, 0, 1e6, 2},               // the shortest
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.set("delaySync", c.sync);
        rig.set("delayNote", static_cast<float>(c.note));
        if (!c.sync) rig.set("delayTime", c.seconds);
        rig.tempo = c.tempo;
        rig.silence(96000);  // the time glides in from where it was
        const std::vector<float> x = impulse(static_cast<int>(c.samples) + 200);
        rig.run(x, x);
        EXPECT_NEAR(peakIndex(rig.outL), c.samples, 0.5) << c.samples;
        EXPECT_NEAR(peakIndex(rig.outR), c.samples, 0.5) << c.samples;
        EXPECT_NEAR(rig.outL[static_cast<size_t>(std::lround(c.samples))], 1, 0.2) << c.samples;
    }
}

TEST(Delay, RepeatsFallByTheFeedbackAmount) {
    for (float feedback : {0.0f, 0.5f, 0.95f}) {
        Rig rig;
        rig.set("delayTime", 0.05f);  // 2400 samples
        rig.set("delayFeedback", feedback);
        rig.silence(48000);
        std::vector<float> x = sine(1000, 0.1f, 12000);
        std::fill(x.begin() + 1200, x.end(), 0.0f);
        rig.run(x, x);
        const double first = rms(rig.outL, 2400 + 96, 2400 + 1104);
        const double second = rms(rig.outL, 4800 + 96, 4800 + 1104);
        const double third = rms(rig.outL, 7200 + 96, 7200 + 1104);
        EXPECT_NEAR(first, 0.1 / std::sqrt(2), 0.002) << feedback;
        if (feedback == 0) {
            EXPECT_LT(second, 1e-3 * first);  // only the low cut's own tail
        } else {
            EXPECT_NEAR(second / first, feedback, 0.01 * feedback) << feedback;
            EXPECT_NEAR(third / second, feedback, 0.01 * feedback) << feedback;
        }
    }
}

TEST(Delay, EveryRepeatIsBandLimitedAgain) {
    // High cut 2 kHz (a one-pole low-pass), then low cut 500 Hz (one-pole
    // high-pass); the repeats come from after the filters.
    for (double f : {100.0, 1000.0, 8000.0}) {
        Rig rig;
        rig.set("delayTime", 0.1f);  // 4800 samples
        rig.set("delayFeedback", 0.5f);
        rig.set("delayLoCut", 500);
        rig.set("delayHiCut", 2000);
        rig.silence(48000);
        std::vector<float> x = sine(f, 0.1f, 14400);
        std::fill(x.begin() + 3000, x.end(), 0.0f);
        rig.run(x, x);
        const double band = std::abs(lowPass(poleAt(2000), f) * (1.0 - lowPass(poleAt(500), f)));
        const double first = rms(rig.outL, 5800, 7240);  // whole periods of every tone
        const double second = rms(rig.outL, 10600, 12040);
        EXPECT_NEAR(20 * std::log10(first / (0.1 / std::sqrt(2))), 20 * std::log10(band), 0.25) << f;
        EXPECT_NEAR(20 * std::log10(second / first), 20 * std::log10(0.5 * band), 0.25) << f;
    }
}

TEST(Delay, PingPongAlternatesSides) {
    // Ping-pong with a mono input: left, right, left. Stereo keeps each side's
    // echoes on its own side.
    Rig rig;
    rig.set("delayMode", 1);
    rig.set("delayTime", 0.05f);  // 2400 samples
    rig.set("delayFeedback", 0.5f);
    rig.silence(48000);  // the mode glides in
    std::vector<float> x = impulse(8000);
    rig.run(x, x);
    const auto peak = [](const std::vector<float>& y, int at) {
        float p = 0;
        for (int i = at - 20; i < at + 20; ++i) p = std::max(p, std::fabs(y[static_cast<size_t>(i)]));
        return p;
    };
    EXPECT_GT(peak(rig.outL, 2400), 0.9f);
    EXPECT_LT(peak(rig.outR, 2400), 1e-3f);
    EXPECT_GT(peak(rig.outR, 4800), 0.3f);
    EXPECT_LT(peak(rig.outL, 4800), 1e-3f);
    EXPECT_GT(peak(rig.outL, 7200), 0.1f);
    EXPECT_LT(peak(rig.outR, 7200), 1e-3f);

    Rig stereo;
    stereo.set("delayTime", 0.05f);
    stereo.set("delayFeedback", 0.5f);
    stereo.silence(48000);
    stereo.run(x, std::vector<float>(x.size(), 0.0f));
    for (int at : {2400, 4800, 7200}) {
        EXPECT_GT(peak(stereo.outL, at), 0.1f) << at;
        EXPECT_LT(peak(stereo.outR, at), 1e-6f) << at;
    }
}

TEST(Delay, LoudFeedbackStaysBounded) {
    // a / (1 + a^2 / 4) peaks at 1: the loop cannot run away at the top
    // feedback, with or without the BBD.
    for (bool bbd : {false, true}) {
        Rig rig;
        rig.set("delayTime", 0.01f);
        rig.set("delayFeedback", 0.95f);
        rig.set("delayBbd", bbd);
        float most = 0;
        for (int i = 0; i < 3 * 48000; ++i) {
            // A square wave swelling to 20 dB over full scale, then silence.
            const float x = i < 48000 ? ((i / 24) % 2 ? 10.0f : -10.0f) * static_cast<float>(i) / 48000 : 0.0f;
            rig.run({x}, {x});
            ASSERT_TRUE(std::isfinite(rig.outL[0]) && std::isfinite(rig.outR[0])) << i;
            most = std::max({most, std::fabs(rig.delay.feedbackSignal[0]), std::fabs(rig.delay.feedbackSignal[1])});
        }
        EXPECT_LE(most, 1.0f + 1e-6f) << bbd;
        EXPECT_GT(most, bbd ? 0.5f : 0.9f) << bbd;  // the BBD's saturation keeps it lower
    }
}

TEST(Delay, BbdChipDarkensLongerDelays) {
    // The chip grows with the delay up to 4096 stages; its clock falls as the
    // delay grows and the low-pass (two one-poles at a third of the clock,
    // 800 Hz at the least) closes in.
    struct Case {
        float seconds;
        double cutoff;
    };
    for (const Case& c : {Case{0.1f, 4096 / 0.2 / 3}, Case{0.375f, 4096 / 0.75 / 3}, Case{2.0f, 800}}) {
        double level[2];
        for (bool bbd : {false, true}) {
            Rig rig;
            rig.set("delayTime", c.seconds);
            rig.set("delayBbd", bbd);
            rig.delay.update(delayControls(rig.params.data(), rig.tempo));
            rig.delay.prepare(kRate);  // start at the time, BBD fully in
            const int delay = static_cast<int>(c.seconds * kRate);
            const std::vector<float> x = sine(c.cutoff, 0.1f, delay + 14400);
            rig.run(x, x);
            level[bbd] = rms(rig.outL, delay + 4800, delay + 14400);
        }
        const double g = std::abs(lowPass(poleAt(c.cutoff), c.cutoff));
        EXPECT_NEAR(20 * std::log10(level[1] / level[0]), 20 * std::log10(g * g), 0.3) << c.seconds;
    }
}

TEST(Delay, BbdHissOnlyWhileSwitchedOn) {
    Rig rig;
    rig.set("delayFeedback", 0.5f);
    const uint32_t seed = rig.delay.bbdL.random;
    rig.silence(48000);
    for (float y : rig.outL) ASSERT_LT(std::fabs(y), 1e-15f);
    EXPECT_EQ(rig.delay.bbdL.random, seed);

    // A faint hiss while music passes: a click, heard up to just before its
    // echo comes back at 375 ms.
    rig.set("delayBbd", 1);
    rig.run(impulse(48000, 0.5f), impulse(48000, 0.5f));
    float hiss = 0;
    for (size_t i = 0; i < 16000; ++i) hiss = std::max(hiss, std::fabs(rig.outL[i]));
    EXPECT_GT(hiss, 1e-6f);
    EXPECT_LT(hiss, 1e-3f);

    rig.set("delayBbd", 0);
    rig.silence(96000);  // the 80 ms fade reaches 0 within a second
    EXPECT_EQ(rig.delay.bbdAmount, 0.0f);
    const uint32_t rested = rig.delay.bbdR.random;
    rig.silence(4800);
    EXPECT_EQ(rig.delay.bbdR.random, rested);
}

TEST(Delay, TimeChangesGlideLikeTape) {
    // The time moves by an 80 ms one-pole: an impulse sent as the time jumps
    // from 100 to 200 ms meets the gliding read point on its way.
    Rig rig;
    rig.set("delayTime", 0.1f);
    rig.silence(48000);
    rig.set("delayTime", 0.2f);
    const std::vector<float> x = impulse(12000);
    rig.run(x, x);
    const double c = 1 - std::exp(-1 / (0.08 * kRate));
    double n = 9600;
    for (int it = 0; it < 100; ++it) n = 9600 - 4800 * std::pow(1 - c, n + 1);
    EXPECT_NEAR(peakIndex(rig.outL), n, 1.0);
}

TEST(Delay, PrepareRestartsTheGlideInsideTheNewLines) {
    // A 2 s delay set at 96 kHz, then the rate drops: the glide restarts from
    // the longest time the new lines hold instead of sweeping around them, so
    // nothing comes back before the new 2 s.
    Rig rig(96000);
    rig.set("delayTime", 2.0f);
    rig.silence(4800);
    rig.delay.prepare(kRate);
    const std::vector<float> tone = sine(1000, 0.5f, 100000);
    rig.run(tone, tone);
    for (int i = 0; i < 95000; ++i) ASSERT_LT(std::fabs(rig.outL[static_cast<size_t>(i)]), 1e-6f) << i;
    EXPECT_NEAR(rms(rig.outL, 97000, 100000), 0.5 / std::sqrt(2), 0.01);

    // At one rate, prepare snaps the glide to its target.
    Rig same;
    same.set("delayTime", 0.3f);
    same.delay.update(delayControls(same.params.data(), same.tempo));
    same.delay.prepare(kRate);
    same.run(impulse(20000), impulse(20000));
    EXPECT_EQ(peakIndex(same.outL), 14400);
}

TEST(Delay, FirstEchoAfterPrepareLandsOnTime) {
    // Until the first update after prepare the glide's target is the
    // construction value or a length at the old rate; the first echo must
    // not glide in from there, early and bent.
    struct Case {
        const char* name;
        float firstRate;  // 0: a delay never prepared before
        float seconds;
        float mode;
        float bbd;
    };
    for (const Case& c : {Case{"fresh", 0, 0.3f, 0, 0}, Case{"fresh ping-pong", 0, 0.25f, 1, 0},
                          Case{"fresh with BBD", 0, 0.3f, 0, 1}, Case{"from 96 kHz", 96000, 0.1f, 0, 0},
                          Case{"from 44.1 kHz", 44100, 0.5f, 0, 0}}) {
        SCOPED_TRACE(c.name);
        Rig rig(c.firstRate > 0 ? c.firstRate : kRate);
        rig.set("delayTime", c.seconds);
        rig.set("delayMode", c.mode);
        rig.set("delayBbd", c.bbd);
        if (c.firstRate > 0) {
            rig.silence(4800);
            rig.delay.prepare(kRate);
            rig.clock = 0;
        }
        const int n = static_cast<int>(c.seconds * kRate) + 2000;
        rig.run(impulse(n), impulse(n));
        // The chip's low-pass holds the peak back by a sample or two.
        EXPECT_NEAR(peakIndex(rig.outL), std::lround(c.seconds * kRate), c.bbd > 0 ? 3 : 0);
        // Nothing arrives before the echo.
        EXPECT_LT(probe::peak(rig.outL, 0, static_cast<size_t>(c.seconds * kRate) - 8), 1e-3f);
    }
}

// Silent lines and resting filters skip the taps. The same delay with its run
// of silence reset before every sample never skips: it is the plain form, and
// the two must agree bit for bit from the freshly prepared lines on, through
// echoes dying away under the flush of denormals the engine runs with,
// silences longer than the lines, -0, tiny and huge inputs (whose filtered
// tail outlasts the lines' silence), and the time, ping-pong and BBD gliding
// while nothing sounds.
TEST(Delay, SilentLinesSkipTheirTapsWithoutChangingABit) {
    const DenormalFlush flush;
    using enum probe::SilentInput;
    struct Stretch {
        int samples;
        probe::SilentInput kind;
        float seconds, feedback, mode, bbd;
    };
    // Each change of settings lands while the taps are skipped, so the glides
    // move through the skip and music comes back in the middle of one.
    const Stretch stretches[] = {
        {3000, kSilence, 0.05f, 0.25f, 0, 0},   {20000, kNoise, 0.05f, 0.25f, 0, 0},
        {350000, kSilence, 0.05f, 0.25f, 0, 0}, {1000, kSilence, 0.1f, 0.25f, 1, 1},
        {100000, kSilence, 0.1f, 0.25f, 1, 1},  {3000, kNoise, 0.1f, 0.25f, 1, 1},
        {400000, kSilence, 0.02f, 0.25f, 0, 0}, {700, kNegativeZero, 0.02f, 0.25f, 0, 0},
        {200000, kSilence, 0.02f, 0.25f, 0, 1}, {37, kTiny, 0.02f, 0.25f, 0, 1},
        {200000, kSilence, 0.01f, 0.25f, 1, 0}, {2000, kHuge, 2, 0, 0, 0},
        {300000, kSilence, 2, 0, 0, 0},         {2000, kNoise, 0.5f, 0.25f, 0, 0},
    };
    Rig fast, plain;
    const int32_t lineLength = fast.delay.lineL.mask + 1;
    uint32_t seed = 3;
    int skipped = 0;
    for (const Stretch& s : stretches) {
        for (Rig* rig : {&fast, &plain}) {
            rig->set("delayTime", s.seconds);
            rig->set("delayFeedback", s.feedback);
            rig->set("delayMode", s.mode);
            rig->set("delayBbd", s.bbd);
        }
        for (int i = 0; i < s.samples; ++i) {
            const float x = probe::silentInputSample(s.kind, seed);
            plain.delay.silent.samples = 0;
            fast.run({x}, {-0.5f * x});
            plain.run({x}, {-0.5f * x});
            skipped += fast.delay.silent.samples >= lineLength && fast.delay.resting();
            ASSERT_EQ(std::bit_cast<uint32_t>(fast.outL[0]), std::bit_cast<uint32_t>(plain.outL[0]))
                << s.samples << " at " << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(fast.outR[0]), std::bit_cast<uint32_t>(plain.outR[0]))
                << s.samples << " at " << i;
        }
    }
    EXPECT_GT(skipped, 500000);
}
