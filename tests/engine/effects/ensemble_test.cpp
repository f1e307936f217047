#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/effects/chorus.h"
#include "engine/effects/ensemble.h"
#include "tests/engine/audio_probe.h"
#include "tests/engine/effects/silent_input.h"

using namespace corvalune;

namespace {

constexpr float kRate = 48000;

// Gain of the one-pole y += c (x - y) at f Hz.
double onePoleGain(double c, double f) {
    const std::complex<double> z = std::polar(1.0, -2 * kPiD * f / kRate);
    return std::abs(c / (1.0 - (1 - c) * z));
}

double coefAt(double cutoff) { return 1 - std::exp(-2 * kPiD * cutoff / kRate); }

// Runs an effect like the engine does: a control update every 16 samples.
template <class Fx>
void run(Fx& fx, bool bbd, float rate, float depth, const std::vector<float>& inL, const std::vector<float>& inR,
         std::vector<float>& outL, std::vector<float>& outR) {
    outL.resize(inL.size());
    outR.resize(inL.size());
    for (size_t i = 0; i < inL.size(); ++i) {
        if (i % 16 == 0) fx.update({.bbd = bbd, .rate = rate, .depth = depth});
        fx.process(inL[i], inR[i], outL[i], outR[i]);
    }
}

std::vector<float> sine(double f, float amplitude, int n) {
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = amplitude * static_cast<float>(std::sin(2 * kPiD * f * i / kRate));
    return x;
}

// From `from` to the end.
double rms(const std::vector<float>& x, size_t from) { return probe::rms(x, from, x.size()); }

}  // namespace

TEST(Ensemble, LinesHoldTheLongestModulatedDelay) {
    struct Case {
        float rate;
        size_t ensemble, chorus;
    };
    for (const Case& c : {Case{48000, 1024, 2048}, Case{44100, 1024, 2048}, Case{96000, 2048, 4096}}) {
        Ensemble e;
        Chorus ch;
        e.prepare(c.rate);
        ch.prepare(c.rate);
        for (auto& channel : e.lines)
            for (DelayLine& line : channel) EXPECT_EQ(line.buffer.size(), c.ensemble) << c.rate;
        EXPECT_EQ(ch.lineL.buffer.size(), c.chorus) << c.rate;
        EXPECT_EQ(ch.lineR.buffer.size(), c.chorus) << c.rate;
    }
}

TEST(Ensemble, WithoutDepthBothAreCleanDelays) {
    // Ensemble: three taps at exactly 6 ms, summed at half level. Chorus: 8 ms.
    std::vector<float> impulse(1000, 0.0f), outL, outR;
    impulse[10] = 1;
    Ensemble e;
    e.prepare(kRate);
    run(e, false, 0.5f, 0, impulse, impulse, outL, outR);
    for (size_t i = 0; i < impulse.size(); ++i) {
        const float expected = i == 10 + 288 ? 1.5f : 0.0f;
        ASSERT_FLOAT_EQ(outL[i], expected) << i;
        ASSERT_FLOAT_EQ(outR[i], expected) << i;
    }
    Chorus c;
    c.prepare(kRate);
    run(c, false, 0.5f, 0, impulse, impulse, outL, outR);
    for (size_t i = 0; i < impulse.size(); ++i) {
        const float expected = i == 10 + 384 ? 1.0f : 0.0f;
        ASSERT_FLOAT_EQ(outL[i], expected) << i;
        ASSERT_FLOAT_EQ(outR[i], expected) << i;
    }
}

TEST(Ensemble, ImpulseComesBackAsThreeEchoesSpreadByTheDepth) {
    // An impulse through each channel returns once per tap, when the tap's
    // modulated delay equals the impulse's age. The left taps sit 120 degrees
    // apart; right tap j is left tap j - 1 inverted. At "fxRate" 1 the fast
    // LFO's depth is a quarter.
    const double h = 0.866025388;
    for (float rate : {0.0f, 0.5f, 1.0f}) {
        const double k = std::exp2((rate - 0.5) * 4);
        const double slowW = 2 * kPiD * 0.6 * k / kRate, fastW = 2 * kPiD * 6 * k / kRate;
        const double slowDepth = 0.0016 * kRate, fastDepth = 0.00022 * kRate / std::max(k, 1.0);
        std::vector<float> impulse(600, 0.0f), outL, outR;
        impulse[0] = 1;
        Ensemble e;
        e.prepare(kRate);
        run(e, false, rate, 1, impulse, impulse, outL, outR);

        const auto tap = [&](int side, int j, double s, double c) {
            const double a = -0.5 * s + h * c, z = -0.5 * s - h * c;
            const double left[3] = {s, a, z}, right[3] = {-z, -s, -a};
            return side == 0 ? left[j] : right[j];
        };
        for (int side = 0; side < 2; ++side) {
            const std::vector<float>& out = side == 0 ? outL : outR;
            for (int j = 0; j < 3; ++j) {
                // The sample n at which n = delay(n); the LFOs turn once per sample.
                double n = 288;
                for (int it = 0; it < 50; ++it)
                    n = 288 + slowDepth * tap(side, j, std::sin(slowW * (n + 1)), std::cos(slowW * (n + 1))) +
                        fastDepth * tap(side, j, std::sin(fastW * (n + 1)), std::cos(fastW * (n + 1)));
                const int centre = static_cast<int>(std::lround(n));
                double sum = 0, moment = 0;
                for (int i = centre - 6; i <= centre + 6; ++i) {
                    sum += out[static_cast<size_t>(i)];
                    moment += i * double(out[static_cast<size_t>(i)]);
                }
                EXPECT_NEAR(sum, 0.5, 0.02) << rate << " side " << side << " tap " << j;
                EXPECT_NEAR(moment / sum, n, 0.5) << rate << " side " << side << " tap " << j;
            }
        }
    }
}

TEST(Ensemble, LfoRatesFollowTheRateKnob) {
    struct Case {
        float rate;
        double slowHz, fastHz;
    };
    for (const Case& c : {Case{0, 0.15, 1.5}, Case{0.5f, 0.6, 6}, Case{1, 2.4, 24}}) {
        Ensemble e;
        e.prepare(kRate);
        float l, r;
        const int n = 3 * static_cast<int>(kRate);
        for (int i = 0; i < n; ++i) {
            if (i % 16 == 0) e.update({.bbd = false, .rate = c.rate, .depth = 0.5f});
            e.process(0, 0, l, r);
        }
        const auto phaseError = [&](float s, float co, double hz) {
            const double expected = 2 * kPiD * hz * n / kRate;
            return std::remainder(std::atan2(double(s), double(co)) - expected, 2 * kPiD);
        };
        EXPECT_NEAR(phaseError(e.slowLfo.sin, e.slowLfo.cos, c.slowHz), 0, 2e-3) << c.rate;
        EXPECT_NEAR(phaseError(e.fastLfo.sin, e.fastLfo.cos, c.fastHz), 0, 2e-3) << c.rate;
        EXPECT_NEAR(std::hypot(e.fastLfo.sin, e.fastLfo.cos), 1, 1e-5);
    }
}

TEST(Chorus, SidesSwingInOppositeDirectionsAtTheRate) {
    // A ramp through a delay reads back as ramp minus delay, so the output
    // shows the modulated delay itself: 8 ms +- "fxDepth" x 3 ms at
    // 0.1 x 80^"fxRate" Hz, left and right mirrored.
    struct Case {
        float rate, depth;
        double hz;
    };
    for (const Case& c : {Case{0, 1, 0.1}, Case{0.5f, 0.5f, 0.894427191}, Case{1, 1, 8}}) {
        const int n = static_cast<int>(kRate);
        std::vector<float> ramp(static_cast<size_t>(n)), outL, outR;
        for (int i = 0; i < n; ++i) ramp[static_cast<size_t>(i)] = static_cast<float>(i - n / 2);
        Chorus ch;
        ch.prepare(kRate);
        run(ch, false, c.rate, c.depth, ramp, ramp, outL, outR);
        double worst = 0;
        for (int i = 500; i < n; ++i) {
            const double swing = c.depth * 0.003 * kRate * std::sin(2 * kPiD * c.hz * (i + 1) / kRate);
            const double input = i - n / 2;
            worst = std::max(worst, std::fabs(input - outL[static_cast<size_t>(i)] - (384 + swing)));
            worst = std::max(worst, std::fabs(input - outR[static_cast<size_t>(i)] - (384 - swing)));
        }
        EXPECT_LT(worst, 0.1) << c.rate;
    }
}

TEST(Ensemble, BbdLowPassSitsAtTheChipClockCutoff) {
    // 512 stages over 6 ms clock far above the 9 kHz cap; 256 stages over 8 ms
    // clock at 16 kHz, a cut-off of a third. Two one-poles in series.
    struct Case {
        bool chorus;
        double cutoff;
    };
    for (const Case& c : {Case{false, 9000}, Case{true, 16000.0 / 3}}) {
        for (double f : {300.0, c.cutoff, 15000.0}) {
            const std::vector<float> x = sine(f, 0.1f, 36000);
            std::vector<float> wetL, wetR, dryL, dryR;
            if (c.chorus) {
                Chorus on, off;
                on.prepare(kRate);
                off.prepare(kRate);
                run(on, true, 0.5f, 0, x, x, wetL, wetR);
                run(off, false, 0.5f, 0, x, x, dryL, dryR);
            } else {
                Ensemble on, off;
                on.prepare(kRate);
                off.prepare(kRate);
                run(on, true, 0.5f, 0, x, x, wetL, wetR);
                run(off, false, 0.5f, 0, x, x, dryL, dryR);
            }
            const double g = onePoleGain(coefAt(c.cutoff), f);
            const double expectedDb = 20 * std::log10(g * g);
            EXPECT_NEAR(20 * std::log10(rms(wetL, 26400) / rms(dryL, 26400)), expectedDb, 0.3) << c.chorus << " " << f;
            EXPECT_NEAR(20 * std::log10(rms(wetR, 26400) / rms(dryR, 26400)), expectedDb, 0.3) << c.chorus << " " << f;
        }
    }
}

TEST(Ensemble, BbdInputSaturationBoundsWhatEntersTheLines) {
    Ensemble e;
    Chorus c;
    e.prepare(kRate);
    c.prepare(kRate);
    float l, r;
    for (int i = 0; i < 48000; ++i) {  // the BBD amount settles at 1
        if (i % 16 == 0) {
            e.update({.bbd = true, .rate = 1, .depth = 1});
            c.update({.bbd = true, .rate = 1, .depth = 1});
        }
        e.process(0, 0, l, r);
        c.process(0, 0, l, r);
    }
    e.process(1, -1, l, r);
    c.process(1, -1, l, r);
    EXPECT_NEAR(e.lines[0][2].at(0), 0.619048f, 1e-4);
    EXPECT_NEAR(e.lines[1][0].at(0), -0.619048f, 1e-4);
    EXPECT_NEAR(c.lineL.at(0), 0.619048f, 1e-4);

    // A square wave 12 dB over full scale: nothing above 2/3 enters a line
    // (the amount settles a hair short of 1), and the outputs stay finite and
    // near the lines' level (spline overshoot included).
    float peakE = 0, peakC = 0;
    for (int i = 0; i < 48000; ++i) {
        if (i % 16 == 0) {
            e.update({.bbd = true, .rate = 1, .depth = 1});
            c.update({.bbd = true, .rate = 1, .depth = 1});
        }
        const float x = (i / 37) % 2 ? 4.0f : -4.0f;
        float eL, eR, cL, cR;
        e.process(x, -x, eL, eR);
        c.process(x, -x, cL, cR);
        ASSERT_TRUE(std::isfinite(eL) && std::isfinite(eR) && std::isfinite(cL) && std::isfinite(cR));
        ASSERT_LE(std::fabs(e.lines[0][0].at(0)), 2.0f / 3 + 1e-3f);
        ASSERT_LE(std::fabs(c.lineR.at(0)), 2.0f / 3 + 1e-3f);
        peakE = std::max({peakE, std::fabs(eL), std::fabs(eR)});
        peakC = std::max({peakC, std::fabs(cL), std::fabs(cR)});
    }
    EXPECT_LT(peakE, 1.2f);
    EXPECT_LT(peakC, 0.8f);
}

TEST(Ensemble, BbdHissOnlyWhileSwitchedOn) {
    // Silence in: silence out while the BBD is off; a faint hiss while it is on
    // and music has just passed (a click, whose echo is gone within 30 ms);
    // and exact silence again (generators at rest) once the 20 ms fade is over.
    const auto check = [](auto& fx, auto generators) {
        fx.prepare(kRate);
        const std::vector<float> silence(24000, 0.0f);
        std::vector<float> l, r;
        const auto before = generators(fx);
        run(fx, false, 0.5f, 1, silence, silence, l, r);
        for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(l[i] == 0 && r[i] == 0) << i;
        EXPECT_EQ(generators(fx), before);

        std::vector<float> click = silence;
        click[0] = 0.5f;
        run(fx, true, 0.5f, 1, click, click, l, r);
        float peak = 0;
        for (size_t i = 2000; i < l.size(); ++i) peak = std::max({peak, std::fabs(l[i]), std::fabs(r[i])});
        EXPECT_GT(peak, 1e-6f);
        EXPECT_LT(peak, 1e-3f);

        run(fx, false, 0.5f, 1, silence, silence, l, r);  // 0.5 s: the fade ends within 0.2 s
        EXPECT_EQ(fx.bbdAmount, 0.0f);
        for (size_t i = 12000; i < l.size(); ++i) ASSERT_TRUE(l[i] == 0 && r[i] == 0) << i;
        const auto rested = generators(fx);
        run(fx, false, 0.5f, 1, silence, silence, l, r);
        EXPECT_EQ(generators(fx), rested);
    };
    Ensemble e;
    check(e, [](const Ensemble& x) { return std::vector<uint32_t>{x.bbd[0][0].random, x.bbd[1][2].random}; });
    Chorus c;
    check(c, [](const Chorus& x) { return std::vector<uint32_t>{x.bbd[0].random, x.bbd[1].random}; });
}

// The six taps read four lines a register, all in one register and as the
// processor allows equal each tap read on its own to the bit: depths and
// rates from none to full, the BBD switched in and out, music, silence, -0,
// tiny and huge inputs, and control ticks at odd spacings.
TEST(Ensemble, TapsSideBySideEqualEachTapAlone) {
    using Form = void (Ensemble::*)(float, float, float&, float&);
    const struct {
        const char* name;
        Form form;
        bool needsAvx2;
    } forms[] = {
        {"four lines a register", &Ensemble::processFour, false},
        {"eight lines a register", &Ensemble::processEight, true},
        {"as the processor allows", &Ensemble::process, false},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        if (f.needsAvx2 && !__builtin_cpu_supports("avx2")) continue;
        Ensemble lanes, plain;
        lanes.prepare(kRate);
        plain.prepare(kRate);
        using enum probe::SilentInput;
        struct Stretch {
            int samples;
            probe::SilentInput kind;
            ChorusControls controls;
        };
        const Stretch stretches[] = {
            {3000, kNoise, {.bbd = false, .rate = 0.4f, .depth = 0.8f}},
            {2000, kNoise, {.bbd = true, .rate = 1.0f, .depth = 1.0f}},
            {1500, kSilence, {.bbd = true, .rate = 0.0f, .depth = 0.3f}},
            {700, kNegativeZero, {.bbd = false, .rate = 0.7f, .depth = 0.0f}},
            {900, kTiny, {.bbd = false, .rate = 0.2f, .depth = 0.5f}},
            {500, kHuge, {.bbd = true, .rate = 0.9f, .depth = 1.0f}},
            {2500, kNoise, {.bbd = false, .rate = 0.5f, .depth = 0.6f}},
        };
        uint32_t seed = 11;
        int untilTick = 0, tick = 0;
        for (const Stretch& s : stretches)
            for (int i = 0; i < s.samples; ++i) {
                if (untilTick-- == 0) {
                    lanes.update(s.controls);
                    plain.update(s.controls);
                    untilTick = 1 + (tick++ * 5) % 19;
                }
                const float x = probe::silentInputSample(s.kind, seed);
                const float y = probe::silentInputSample(s.kind, seed);
                float lanesL, lanesR, plainL, plainR;
                (lanes.*f.form)(x, y, lanesL, lanesR);
                plain.processPlain(x, y, plainL, plainR);
                ASSERT_EQ(std::bit_cast<uint32_t>(lanesL), std::bit_cast<uint32_t>(plainL)) << s.samples << " at " << i;
                ASSERT_EQ(std::bit_cast<uint32_t>(lanesR), std::bit_cast<uint32_t>(plainR)) << s.samples << " at " << i;
            }
    }
}

namespace {

// Silent lines skip their taps. The same effect with its run of silence reset
// before every sample never skips: it is the plain form, and the two must
// agree bit for bit through music, silences longer and shorter than the
// lines, -0 and tiny inputs, the BBD fading in and out, and control ticks at
// odd spacings.
template <class Fx>
void expectSilentLinesSkipExactly() {
    Fx fast, plain;
    fast.prepare(kRate);
    plain.prepare(kRate);
    using enum probe::SilentInput;
    struct Stretch {
        int samples;
        probe::SilentInput kind;
        bool bbd;
    };
    const Stretch stretches[] = {{2000, kNoise, false},  {5000, kSilence, false}, {301, kNoise, false},
                                 {900, kSilence, false}, {3000, kSilence, false}, {700, kNegativeZero, false},
                                 {2500, kSilence, true}, {1500, kNoise, true},    {4000, kSilence, false},
                                 {37, kTiny, false},     {3000, kSilence, false}};
    uint32_t seed = 7;
    int untilTick = 0, tick = 0, skipped = 0;
    for (const Stretch& s : stretches)
        for (int i = 0; i < s.samples; ++i) {
            if (untilTick-- == 0) {
                fast.update({.bbd = s.bbd, .rate = 0.4f, .depth = 0.8f});
                plain.update({.bbd = s.bbd, .rate = 0.4f, .depth = 0.8f});
                untilTick = 1 + (tick++ * 7) % 23;
            }
            const float x = probe::silentInputSample(s.kind, seed);
            plain.silent.samples = 0;
            float fastL, fastR, plainL, plainR;
            fast.process(x, 0.5f * x, fastL, fastR);
            plain.process(x, 0.5f * x, plainL, plainR);
            skipped += fast.silent.samples > plain.silent.samples + 500;
            ASSERT_EQ(std::bit_cast<uint32_t>(fastL), std::bit_cast<uint32_t>(plainL)) << s.samples << " at " << i;
            ASSERT_EQ(std::bit_cast<uint32_t>(fastR), std::bit_cast<uint32_t>(plainR)) << s.samples << " at " << i;
        }
    EXPECT_GT(skipped, 5000);
}

TEST(SilentLines, EnsembleSkipsItsTapsWithoutChangingABit) { expectSilentLinesSkipExactly<Ensemble>(); }
TEST(SilentLines, ChorusSkipsItsTapsWithoutChangingABit) { expectSilentLinesSkipExactly<Chorus>(); }

}  // namespace
