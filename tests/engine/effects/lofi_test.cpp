#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/effects/lofi.h"
#include "instance/denormal_flush.h"
#include "tests/engine/audio_probe.h"
#include "tests/engine/effects/silent_input.h"

using namespace corvalune;

namespace {

constexpr float kRate = 48000;

// The values the control tick hands the two control updates.
struct Settings {
    bool randomWow = false;
    bool hissAlways = false;
    float wowDepth = 0, wowRate = 0.5f;
    float flutterDepth = 0, flutterRate = 8;
    float crushBits = 16, crushRate = 48000, crushMix = 0;
    float tapeDrive = 0, tapeHiss = 0;
    int machine = 0;
    bool vinylAlways = false;
    float dropouts = 0, crackle = 0, noise = 0, wear = 0;
};

// Drives one lo-fi object as the engine does: a control update every 16
// samples, then per sample the tick and the stages of one place.
struct Rig {
    Lofi fx;
    Settings s;
    int mask;
    int countdown = 0;

    Rig(const Settings& settings, int placeMask, float rate = kRate) : s(settings), mask(placeMask) {
        fx.prepare(rate);
    }

    void control() {
        fx.update({.randomWow = s.randomWow,
                   .hissAlways = s.hissAlways,
                   .n = 16,
                   .wowDepth = s.wowDepth,
                   .wowRate = s.wowRate,
                   .flutterDepth = s.flutterDepth,
                   .flutterRate = s.flutterRate,
                   .crushBits = s.crushBits,
                   .crushRate = s.crushRate,
                   .crushMix = s.crushMix,
                   .tapeDrive = s.tapeDrive,
                   .tapeHiss = s.tapeHiss});
        fx.updateMedia({.machine = s.machine,
                        .vinylAlways = s.vinylAlways,
                        .dropouts = s.dropouts,
                        .crackle = s.crackle,
                        .noise = s.noise,
                        .wear = s.wear});
    }

    void step(float& l, float& r) {
        if (countdown <= 0) {
            control();
            countdown = 16;
        }
        --countdown;
        fx.tick();
        fx.process(l, r, mask);
    }

    // The same input on both channels; returns the left output.
    std::vector<float> run(const std::function<float(int)>& in, int n, std::vector<float>* right = nullptr) {
        std::vector<float> out(static_cast<size_t>(n));
        if (right) right->resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            float l = in(i), r = l;
            step(l, r);
            out[static_cast<size_t>(i)] = l;
            if (right) (*right)[static_cast<size_t>(i)] = r;
        }
        return out;
    }
};

std::function<float(int)> sine(double hz, double amplitude = 0.5, double rate = kRate) {
    return [=](int n) { return static_cast<float>(amplitude * std::sin(2 * kPiD * hz * n / rate)); };
}

float silence(int) { return 0; }

using probe::rms;

// Amplitude of one frequency over a whole number of its periods.
double amplitudeAt(const std::vector<float>& x, size_t from, size_t count, double hz, double rate = kRate) {
    std::complex<double> sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += double(x[from + i]) * std::polar(1.0, -2 * kPiD * hz * double(from + i) / rate);
    return 2 * std::abs(sum) / double(count);
}

// Response of the one-pole low-pass y = x + p (y - x) at a frequency.
std::complex<double> onePole(double p, double hz, double rate = kRate) {
    return (1 - p) / (1.0 - p * std::polar(1.0, -2 * kPiD * hz / rate));
}

double poleFor(double hz, double rate = kRate) { return std::exp(-2 * kPiD * hz / rate); }

// Pitch in cents against a reference, one value per period, from the upward
// zero crossings; times in seconds.
struct PitchTrack {
    std::vector<double> time, cents;
};

PitchTrack pitchTrack(const std::vector<float>& x, size_t from, double reference) {
    PitchTrack track;
    double last = -1;
    for (size_t n = from + 1; n < x.size(); ++n) {
        if (x[n - 1] < 0 && x[n] >= 0) {
            const double t = double(n - 1) + x[n - 1] / double(x[n - 1] - x[n]);
            if (last >= 0) {
                track.time.push_back((t + last) / 2 / kRate);
                track.cents.push_back(1200 * std::log2(kRate / (t - last) / reference));
            }
            last = t;
        }
    }
    return track;
}

// Mean rate of a wobble from the upward crossings of its mean.
double wobbleRate(const PitchTrack& p) {
    double mean = 0;
    for (double c : p.cents) mean += c;
    mean /= double(p.cents.size());
    double first = -1, lastCrossing = -1;
    int crossings = 0;
    for (size_t i = 1; i < p.cents.size(); ++i) {
        const double a = p.cents[i - 1] - mean, b = p.cents[i] - mean;
        if (a < 0 && b >= 0) {
            const double t = p.time[i - 1] + (p.time[i] - p.time[i - 1]) * a / (a - b);
            if (first < 0) first = t;
            lastCrossing = t;
            ++crossings;
        }
    }
    return (crossings - 1) / (lastCrossing - first);
}

}  // namespace

TEST(Lofi, LinesHoldAQuarterSecondAtEveryRate) {
    const std::pair<float, size_t> cases[] = {{22050, 8192}, {44100, 16384}, {48000, 16384}, {96000, 32768}};
    for (const auto& [rate, length] : cases) {
        Lofi fx;
        fx.prepare(rate);
        for (const DelayLine& line : fx.lines) EXPECT_EQ(line.buffer.size(), length) << rate;
    }
}

TEST(Lofi, WowAndFlutterBendPitchByTheirDepthAtTheirRate) {
    struct Case {
        int stage;
        float depth, rate;
    };
    const Case cases[] = {
        {Lofi::kWow, 50, 2},     {Lofi::kWow, 6, 0.5f},      {Lofi::kFlutter, 20, 4},
        {Lofi::kFlutter, 2, 8},  {Lofi::kFlutter, 10, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << ", " << c.depth << " ct at " << c.rate << " Hz");
        Settings s;
        (c.stage == Lofi::kWow ? s.wowDepth : s.flutterDepth) = c.depth;
        (c.stage == Lofi::kWow ? s.wowRate : s.flutterRate) = c.rate;
        Rig rig(s, c.stage);
        const int n = static_cast<int>((0.5 + 3.2 / c.rate) * kRate);
        const PitchTrack p = pitchTrack(rig.run(sine(1000), n), size_t(0.5 * kRate), 1000);

        // The 5 ms glide of the delay softens the fastest wobbles a little.
        const double tau = 0.005;
        const double g = 1 / std::sqrt(1 + std::pow(2 * kPiD * c.rate * tau, 2));
        const double swing = (std::exp2(c.depth / 1200.0) - 1) * g;
        const double up = 1200 * std::log2(1 + swing), down = 1200 * std::log2(1 - swing);
        const double tolerance = 0.05 * c.depth + 0.05;
        EXPECT_NEAR(*std::max_element(p.cents.begin(), p.cents.end()), up, tolerance);
        EXPECT_NEAR(*std::min_element(p.cents.begin(), p.cents.end()), down, tolerance);
        EXPECT_NEAR(wobbleRate(p), c.rate, 0.02 * c.rate);
    }
}

TEST(Lofi, RandomWowWandersWithinItsDepth) {
    Settings s;
    s.randomWow = true;
    s.wowDepth = 40;
    s.wowRate = 2;
    Rig rig(s, Lofi::kWow);
    const PitchTrack p = pitchTrack(rig.run(sine(1000), int(6 * kRate)), size_t(0.5 * kRate), 1000);
    double peak = 0;
    for (double c : p.cents) peak = std::max(peak, std::fabs(c));
    EXPECT_GT(peak, 4);
    EXPECT_LT(peak, 40);
}

TEST(Lofi, StagesSwitchedOffPassTheSignalUntouched) {
    // Off means depth, mix, drive, hiss and dropouts 0: the stages keep
    // running but change nothing, on either machine.
    for (int machine : {0, 1}) {
        Settings s;
        s.machine = machine;
        s.crushBits = 4;
        s.crushRate = 3000;
        Rig rig(s, Lofi::kWow | Lofi::kFlutter | Lofi::kCrush | Lofi::kTape);
        uint32_t seed = 7;
        auto noise = [&](int) {
            seed = nextRandom(seed);
            return static_cast<float>(static_cast<int32_t>(seed)) * 4.656613e-10f;
        };
        std::vector<float> in(48000);
        for (float& x : in) x = noise(0);
        std::vector<float> right;
        const std::vector<float> out = rig.run([&](int i) { return in[size_t(i)]; }, 48000, &right);
        EXPECT_EQ(out, in) << machine;
        EXPECT_EQ(right, in) << machine;
    }
}

TEST(Lofi, CrushQuantisesToItsBitDepth) {
    for (float bits : {4.0f, 8.0f, 12.0f, 16.0f}) {
        Settings s;
        s.crushBits = bits;
        s.crushMix = 1;
        Rig rig(s, Lofi::kCrush);
        const int n = 1 << 18;
        const std::vector<float> out = rig.run([&](int i) { return static_cast<float>(-1 + 2.0 * i / (n - 1)); }, n);
        const double levels = std::exp2(bits - 1);
        std::set<float> distinct;
        bool onGrid = true;
        for (float y : out) {
            onGrid = onGrid && std::floor(y * levels) == y * levels;
            distinct.insert(y);
        }
        EXPECT_TRUE(onGrid) << bits;
        EXPECT_EQ(distinct.size(), size_t(2 * levels + 1)) << bits;
    }
}

TEST(Lofi, CrushHoldsEachValueForTheSampleRateItIsSetTo) {
    for (float crushRate : {2000.0f, 6000.0f, 12000.0f, 28000.0f, 48000.0f}) {
        Settings s;
        s.crushRate = crushRate;
        s.crushMix = 1;
        Rig rig(s, Lofi::kCrush);
        const std::vector<float> out = rig.run([](int i) { return -0.9f + 0.001f * float(i); }, 1800);
        std::vector<int> runs{1};
        for (size_t i = 1; i < out.size(); ++i) {
            if (out[i] == out[i - 1])
                ++runs.back();
            else
                runs.push_back(1);
        }
        // The clock starts full, so the very first sample is held, one step
        // short of a whole period; the last run may be cut off.
        EXPECT_EQ(out[0], std::floor(-0.9f * 32768 + 0.5f) / 32768) << crushRate;
        const double ratio = kRate / crushRate;
        EXPECT_LE(runs.front(), std::ceil(ratio)) << crushRate;
        runs.pop_back();
        runs.erase(runs.begin());
        if (ratio == std::floor(ratio)) {
            for (int length : runs) EXPECT_EQ(length, int(ratio)) << crushRate;
        }
        double mean = 0;
        for (int length : runs) mean += length;
        EXPECT_NEAR(mean / double(runs.size()), ratio, 0.02 * ratio) << crushRate;
    }
}

TEST(Lofi, CrushMixBlendsTheQuantisedSignalIn) {
    // 4 bits: 0.3 holds as 0.25.
    for (float mix : {0.0f, 0.25f, 0.5f, 1.0f}) {
        Settings s;
        s.crushBits = 4;
        s.crushMix = mix;
        Rig rig(s, Lofi::kCrush);
        const std::vector<float> out = rig.run([](int) { return 0.3f; }, 64);
        EXPECT_FLOAT_EQ(out.back(), 0.3f + (0.25f - 0.3f) * mix) << mix;
    }
}

TEST(Lofi, TapeSaturationStaysBelowItsMakeupLevel) {
    for (float drive : {0.125f, 0.5f, 1.0f}) {
        Settings s;
        s.tapeDrive = drive;
        Rig rig(s, Lofi::kTape);
        const std::vector<float> out = rig.run(sine(200, 10), int(kRate));
        float peak = 0;
        for (size_t i = size_t(0.5 * kRate); i < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
        // The smoothed drive stalls a few 1e-5 short of full in single
        // precision, which leaks that much of the clean input past the clip.
        const float makeup = std::pow(1 + 7 * drive, -0.65f);
        EXPECT_LE(peak, makeup + 1e-3f) << drive;
        EXPECT_GT(peak, 0.95f * makeup) << drive;
        EXPECT_TRUE(std::isfinite(peak));
    }
}

TEST(Lofi, TapeDriveRaisesQuietLevelsAndDullsTheTop) {
    // Small signals see the pre-gain times the make-up, (1 + 7 drive)^0.35,
    // through the tone low-pass that falls from 20 kHz to 7 kHz with drive;
    // below a drive of 1/8 the driven signal is blended with the clean one.
    struct Case {
        float drive;
        double hz;
    };
    const Case cases[] = {{0.0625f, 1000}, {0.25f, 1000}, {1, 1000}, {1, 10000}, {0.5f, 15000}, {0.1f, 12000}};
    for (const Case& c : cases) {
        Settings s;
        s.tapeDrive = c.drive;
        Rig rig(s, Lofi::kTape);
        const std::vector<float> out = rig.run(sine(c.hz, 0.001), int(1.5 * kRate));
        const double measured = amplitudeAt(out, size_t(0.5 * kRate), size_t(kRate), c.hz) / 0.001;
        const double d = c.drive;
        const double p = poleFor(std::min(20000 - 13000 * d, 0.45 * kRate));
        const double mix = std::min(1.0, 8 * d);
        const double expected = std::abs(1.0 + (std::pow(1 + 7 * d, 0.35) * onePole(p, c.hz) - 1.0) * mix);
        EXPECT_NEAR(measured, expected, 0.01 * expected) << c.drive << " at " << c.hz;
    }
}

TEST(Lofi, VhsHeadBumpsTheLowsAndDarkensTheHighs) {
    auto gain = [](int machine, double hz) {
        Settings s;
        s.tapeDrive = 1;
        s.machine = machine;
        Rig rig(s, Lofi::kTape);
        const std::vector<float> out = rig.run(sine(hz, 0.001), int(1.5 * kRate));
        return amplitudeAt(out, size_t(0.5 * kRate), size_t(kRate), hz);
    };
    // At 80 Hz the head bump adds a third; at 4 kHz the VHS head low-pass
    // (5 kHz at full drive) replaces the tape tone (7 kHz) and runs again.
    EXPECT_NEAR(gain(1, 80) / gain(0, 80), 1.33, 0.01);
    const double expected = std::pow(std::abs(onePole(poleFor(5000), 4000)), 2) / std::abs(onePole(poleFor(7000), 4000));
    EXPECT_NEAR(gain(1, 4000) / gain(0, 4000), expected, 0.015 * expected);
}

TEST(Lofi, HissLevelFollowsTheSquareOfItsSetting) {
    // White noise of variance 1/3, less 0.7 of its 1.5 kHz low-pass.
    const double p = poleFor(1500);
    const double shape = std::sqrt(1 - 1.4 * (1 - p) + 0.49 * (1 - p) / (1 + p));
    for (float hiss : {1.0f, 0.5f}) {
        Settings s;
        s.tapeHiss = hiss;
        s.hissAlways = true;
        Rig rig(s, Lofi::kTape);
        std::vector<float> right;
        const std::vector<float> out = rig.run(silence, int(2.5 * kRate), &right);
        const double expected = 0.03 * hiss * hiss / std::sqrt(3.0) * shape;
        EXPECT_NEAR(rms(out, size_t(0.5 * kRate), out.size()), expected, 0.01 * expected) << hiss;
        EXPECT_NEAR(rms(right, size_t(0.5 * kRate), right.size()), expected, 0.01 * expected) << hiss;
        EXPECT_NE(out, right);  // each channel has its own hiss
    }
}

TEST(Lofi, VhsHissIsDarker) {
    auto brightness = [](int machine) {
        Settings s;
        s.tapeHiss = 1;
        s.hissAlways = true;
        s.machine = machine;
        Rig rig(s, Lofi::kTape);
        const std::vector<float> out = rig.run(silence, int(kRate));
        std::vector<float> diff(out.size());
        for (size_t i = 1; i < out.size(); ++i) diff[i] = out[i] - out[i - 1];
        return rms(diff, size_t(0.2 * kRate), diff.size()) / rms(out, size_t(0.2 * kRate), out.size());
    };
    EXPECT_LT(brightness(1), 0.8 * brightness(0));
}

TEST(Lofi, NoiseInFollowModeFadesWithTheMusicAndAlwaysStays) {
    // A note of 0.5 s, then 5.5 s of silence. The follower releases over
    // 600 ms: the gate stays open while it is above 0.0035 (2.98 s after the
    // note), is shut below 0.0005 (4.14 s) and exactly 0 soon after.
    struct Case {
        bool vinyl;
        bool always;
    };
    const double stop = 0.5;
    auto gateAt = [](double t) { return std::clamp((0.5 * std::exp(-t / 0.6) - 0.0005) / 0.003, 0.0, 1.0); };
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << (c.vinyl ? "vinyl" : "tape") << (c.always ? " always" : " follow"));
        auto render = [&](float level) {
            Settings s;
            if (c.vinyl) {
                s.noise = level;
                s.vinylAlways = c.always;
            } else {
                s.tapeHiss = level;
                s.hissAlways = c.always;
            }
            Rig rig(s, c.vinyl ? Lofi::kVinyl : Lofi::kTape);
            const auto note = sine(500);
            return rig.run([&](int i) { return i < int(stop * kRate) ? note(i) : 0.0f; }, int(6 * kRate));
        };
        const std::vector<float> clean = render(0), noisy = render(1);
        std::vector<float> noise(clean.size());
        for (size_t i = 0; i < noise.size(); ++i) noise[i] = noisy[i] - clean[i];
        auto level = [&](double from, double to) { return rms(noise, size_t(from * kRate), size_t(to * kRate)); };

        const double full = level(0.15, 0.45);
        EXPECT_GT(full, 1e-3);
        EXPECT_NEAR(level(stop + 2.0, stop + 2.5), full, 0.1 * full);
        if (c.always) {
            EXPECT_NEAR(level(stop + 5.0, 6.0), full, 0.1 * full);
        } else {
            // Partly open in between; the gate trails the follower by its 30 ms.
            double sum = 0;
            for (double t = 3.4; t < 3.6; t += 0.001) sum += std::pow(gateAt(t - 0.03), 2);
            EXPECT_NEAR(level(stop + 3.4, stop + 3.6) / full, std::sqrt(sum / 200), 0.05);
            // Shut means exactly shut: nothing of the noise is left.
            bool shut = true;
            for (size_t i = size_t((stop + 4.6) * kRate); i < noisy.size(); ++i) shut = shut && noisy[i] == clean[i];
            EXPECT_TRUE(shut);
        }
    }
}

TEST(Lofi, DropoutsDullAndDuckTheSignalForUpTo250Ms) {
    Settings s;
    s.dropouts = 1;
    Rig rig(s, Lofi::kTape);
    const int n = int(100 * kRate);
    const auto in = sine(1000);
    std::vector<float> out(static_cast<size_t>(n));
    std::vector<int> lengths;
    int idle = 0;
    for (int i = 0; i < n; ++i) {
        const bool wasIdle = rig.fx.dropoutCounter == 0;
        float l = in(i), r = l;
        rig.step(l, r);
        out[size_t(i)] = l;
        if (wasIdle) {
            ++idle;
            if (rig.fx.dropoutCounter > 0) lengths.push_back(rig.fx.dropoutCounter + 1);
        }
    }
    // 2 events a second while none runs.
    const double expected = 2.0 / kRate * idle;
    EXPECT_NEAR(double(lengths.size()), expected, 0.25 * expected);
    double mean = 0;
    for (int length : lengths) {
        EXPECT_GE(length, int(0.03 * kRate) - 1);
        EXPECT_LE(length, int(0.25 * kRate));
        mean += length;
    }
    EXPECT_NEAR(mean / double(lengths.size()) / kRate, 0.14, 0.02);

    // Heard in 10 ms windows: full level between dropouts, and each dropout
    // ducks it to between 10 % and 70 %.
    const size_t window = size_t(0.01 * kRate);
    double lowest = 1, highest = 0;
    for (size_t w = 0; w + window <= out.size(); w += window) {
        const double a = amplitudeAt(out, w, window, 1000) / 0.5;
        lowest = std::min(lowest, a);
        highest = std::max(highest, a);
    }
    EXPECT_NEAR(highest, 1, 1e-3);
    EXPECT_GT(lowest, 0.05);
    EXPECT_LT(lowest, 0.7);
}

TEST(Lofi, VhsDropoutsBurstNoiseCassetteOnesDoNot) {
    // On silence, so only the bursts are heard. They are tape noise: with the
    // hiss following the music they stay shut like the hiss.
    for (bool always : {true, false})
        for (int machine : {0, 1}) {
            SCOPED_TRACE(testing::Message() << (always ? "always" : "follow") << " machine " << machine);
            Settings s;
            s.dropouts = 1;
            s.machine = machine;
            s.hissAlways = always;
            Rig rig(s, Lofi::kTape);
            const std::vector<float> out = rig.run(silence, int(20 * kRate));
            float peak = 0;
            for (float y : out) peak = std::max(peak, std::fabs(y));
            if (machine == 0 || !always) {
                EXPECT_EQ(peak, 0);
            } else {
                EXPECT_GT(peak, 0.01f);
                EXPECT_LE(peak, 0.04f);
            }
        }
}

TEST(Lofi, CrackleDensityFollowsCrackleAndWear) {
    struct Case {
        float crackle, wear;
    };
    for (const Case c : {Case{0.2f, 0.5f}, Case{0.5f, 0}, Case{1, 0}, Case{1, 1}}) {
        Settings s;
        s.crackle = c.crackle;
        s.wear = c.wear;
        s.vinylAlways = true;
        Rig rig(s, Lofi::kVinyl);
        const int n = int(20 * kRate);
        int events = 0;
        float peakL = 0, peakR = 0;
        for (int i = 0; i < n; ++i) {
            const float pan = rig.fx.cracklePan;  // every click draws its own
            float l = 0, r = 0;
            rig.step(l, r);
            if (rig.fx.cracklePan != pan) ++events;
            peakL = std::max(peakL, std::fabs(l));
            peakR = std::max(peakR, std::fabs(r));
        }
        const double perSecond = (2 + 70 * c.crackle * c.crackle) * (1 + 2 * c.wear);
        EXPECT_NEAR(events / 20.0, perSecond, 0.15 * perSecond) << c.crackle << ", " << c.wear;
        // Clicks reach at most 2 x 0.12 crackle x 0.7 on the louder side.
        const float most = 2 * 0.12f * c.crackle * 0.7f;
        EXPECT_LE(std::max(peakL, peakR), most);
        EXPECT_GT(std::min(peakL, peakR), 0.25f * most);
    }
    Settings s;
    s.vinylAlways = true;
    Rig rig(s, Lofi::kVinyl);
    const std::vector<float> out = rig.run(silence, int(kRate));
    EXPECT_EQ(out, std::vector<float>(out.size(), 0.0f));
}

TEST(Lofi, SurfaceNoiseLevelFollowsTheSquareOfItsSetting) {
    const double a = poleFor(2500), b = poleFor(40);
    const double variance = 2.25 * (1 - a) / (1 + a) + 36 * (1 - b) / (1 + b) + 18 * (1 - a) * (1 - b) / (1 - a * b);
    for (float noise : {1.0f, 0.5f}) {
        Settings s;
        s.noise = noise;
        s.vinylAlways = true;
        Rig rig(s, Lofi::kVinyl);
        const std::vector<float> out = rig.run(silence, int(10.5 * kRate));
        const double expected = 0.02 * noise * noise * std::sqrt(variance / 3);
        EXPECT_NEAR(rms(out, size_t(0.5 * kRate), out.size()), expected, 0.02 * expected) << noise;
    }
}

TEST(Lofi, VinylWearNarrowsTheBand) {
    // 25 Hz..16 kHz new, 180 Hz..4.5 kHz worn out.
    struct Case {
        float wear;
        double hz;
    };
    const Case cases[] = {{0, 1000}, {0, 20}, {0, 15000}, {1, 1000}, {1, 100}, {1, 8000}, {0.5f, 2000}};
    for (const Case& c : cases) {
        Settings s;
        s.wear = c.wear;
        Rig rig(s, Lofi::kVinyl);
        const std::vector<float> out = rig.run(sine(c.hz), int(1.5 * kRate));
        const double measured = amplitudeAt(out, size_t(0.5 * kRate), size_t(kRate), c.hz) / 0.5;
        const std::complex<double> low = onePole(poleFor(std::min(16000 * std::pow(0.28125, c.wear), 0.45 * kRate)), c.hz);
        const std::complex<double> high = onePole(poleFor(25 * std::pow(7.2, c.wear)), c.hz);
        const double expected = std::abs(low * (1.0 - high));
        EXPECT_NEAR(measured, expected, 0.01 * expected) << c.wear << " at " << c.hz;
    }
}

TEST(Lofi, StagesAtOnePlaceRunInTheirFixedOrder) {
    // Noise-free settings, so the gates (updated once per call) cannot matter.
    Settings s;
    s.wowDepth = 30;
    s.flutterDepth = 10;
    s.crushBits = 5;
    s.crushRate = 11000;
    s.crushMix = 1;
    s.tapeDrive = 1;
    s.machine = 1;
    s.wear = 1;
    const int stages[] = {Lofi::kWow, Lofi::kFlutter, Lofi::kCrush, Lofi::kTape, Lofi::kVinyl};
    Rig together(s, 31), inOrder(s, 0), reversed(s, 0);
    const auto in = sine(330, 0.8);
    bool same = true, differs = false;
    for (int i = 0; i < int(kRate); ++i) {
        float l = in(i), r = -l;
        together.step(l, r);
        float l2 = in(i), r2 = -l2;
        inOrder.step(l2, r2);
        for (int stage : stages) inOrder.fx.process(l2, r2, stage);
        float l3 = in(i), r3 = -l3;
        reversed.step(l3, r3);
        for (int k = 4; k >= 0; --k) reversed.fx.process(l3, r3, stages[k]);
        same = same && l == l2 && r == r2;
        differs = differs || l != l3;
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(differs);
}

TEST(Lofi, StaysFiniteOnHugeInputAndSilentOnSilence) {
    for (float rate : {22050.0f, 48000.0f, 96000.0f}) {
        Settings s;
        s.randomWow = true;
        s.wowDepth = 50;
        s.wowRate = 0.1f;
        s.flutterDepth = 20;
        s.flutterRate = 14;
        s.crushBits = 4;
        s.crushRate = 2000;
        s.crushMix = 1;
        s.tapeDrive = 1;
        s.tapeHiss = 1;
        s.machine = 1;
        s.dropouts = 1;
        s.crackle = 1;
        s.noise = 1;
        s.wear = 1;
        Rig rig(s, 31, rate);
        uint32_t seed = 3;
        bool finite = true;
        const int n = int(3 * rate);
        for (int i = 0; i < n; ++i) {
            seed = nextRandom(seed);
            float l = i < n / 2 ? static_cast<float>(static_cast<int32_t>(seed)) * 1e-5f : 0.0f, r = -l;
            // Every stage at all three places.
            rig.step(l, r);
            rig.fx.process(l, r, 31);
            rig.fx.process(l, r, 31);
            finite = finite && std::isfinite(l) && std::isfinite(r);
        }
        EXPECT_TRUE(finite) << rate;

        // With the noise sources off, silence in gives exact silence out.
        s.tapeHiss = s.dropouts = s.crackle = s.noise = 0;
        Rig quiet(s, 31, rate);
        const std::vector<float> out = quiet.run(silence, int(rate));
        EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0) << rate;
        EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0) << rate;
    }
}

namespace {

// Silent wow and flutter lines skip their taps, and a place at rest all its
// stages. The same lo-fi with its runs of silence reset before every sample
// and never let rest is the plain form, and the two must agree bit for bit
// through music, silences longer and shorter than the lines, -0 and tiny
// inputs, depths on and off (the amounts gliding), random and sine wow, a
// cassette and a VHS tape with its hiss gate closing, every stage placed
// together with them or not, under the flush of denormals the engine runs with.
TEST(Lofi, SilentLinesSkipTheirTapsWithoutChangingABit) {
    const DenormalFlush flush;
    using enum probe::SilentInput;
    struct Stretch {
        int samples;
        probe::SilentInput kind;
        float wowDepth, flutterDepth;
        bool hissAlways = false;
    };
    // Depths in cents at a slow wow: its taps reach thousands of samples back.
    const Stretch stretches[] = {{3000, kNoise, 100, 30},
                                 {20000, kSilence, 100, 30},
                                 {301, kNoise, 0, 40},
                                 {5000, kSilence, 0, 0},
                                 {17000, kSilence, 80, 0},
                                 {700, kNegativeZero, 60, 20},
                                 {14000, kSilence, 60, 20},
                                 {37, kTiny, 60, 20},
                                 {15000, kSilence, 100, 50},
                                 // Long enough for the hiss gate to close, then hiss always.
                                 {250000, kSilence, 60, 20},
                                 {30000, kSilence, 0, 20},
                                 {2000, kSilence, 0, 20, true},
                                 {20000, kSilence, 0, 20},
                                 {3000, kNoise, 60, 20}};
    const int wowFlutter = Lofi::kWow | Lofi::kFlutter;
    const int crushTape = Lofi::kCrush | Lofi::kTape;
    struct Variant {
        bool randomWow;
        int machine;
        float hiss;
    };
    for (int mask : {wowFlutter, wowFlutter | crushTape, int{Lofi::kCrush}, int{Lofi::kTape}, 31}) {
        for (const Variant& variant : {Variant{false, 0, 0.5f}, Variant{true, 1, 0.5f}, Variant{false, 0, 0}}) {
            Settings s;
            s.randomWow = variant.randomWow;
            s.wowRate = 0.1f;
            s.tapeHiss = variant.hiss;
            s.tapeDrive = 0.4f;
            s.crushBits = 12;
            s.crushRate = 3000;
            s.crushMix = 0.6f;
            s.machine = variant.machine;
            Rig fast(s, mask), plain(s, mask);
            plain.fx.skipAtRest = false;
            plain.fx.skipUnheardTaps = false;
            uint32_t seed = 11;
            int skipped = 0, rested = 0;
            for (const Stretch& stretch : stretches)
                for (int i = 0; i < stretch.samples; ++i) {
                    fast.s.wowDepth = plain.s.wowDepth = stretch.wowDepth;
                    fast.s.flutterDepth = plain.s.flutterDepth = stretch.flutterDepth;
                    fast.s.hissAlways = plain.s.hissAlways = stretch.hissAlways;
                    const float x = probe::silentInputSample(stretch.kind, seed);
                    for (SilentRun& run : plain.fx.silentLines) run = {};
                    float fastL = x, fastR = 0.5f * x, plainL = x, plainR = 0.5f * x;
                    fast.step(fastL, fastR);
                    plain.step(plainL, plainR);
                    skipped += fast.fx.silentLines[0].samples >= fast.fx.lines[0].mask + 1;
                    rested += fast.fx.atRest(mask);
                    ASSERT_EQ(std::bit_cast<uint32_t>(fastL), std::bit_cast<uint32_t>(plainL))
                        << "mask " << mask << " at " << i << " of " << stretch.samples;
                    ASSERT_EQ(std::bit_cast<uint32_t>(fastR), std::bit_cast<uint32_t>(plainR))
                        << "mask " << mask << " at " << i << " of " << stretch.samples;
                }
            if (mask == wowFlutter) {
                EXPECT_GT(skipped, 5000);
            }
            // A VHS head's bump filter is left holding a value far below
            // hearing that the flush stops from decaying: it never rests.
            if ((mask & Lofi::kVinyl) == 0 && s.machine == 0) {
                EXPECT_GT(rested, 5000) << "mask " << mask;
            }
        }
    }
}

// A wow or flutter at an amount of 0 leaves out its reads where they cannot
// change the result. The same lo-fi that always reads is the plain form; the
// two must agree bit for bit with the stages neutral as the chain runs them
// when off, through music, silence, -0 and tiny inputs, depths gliding in and
// out again, and lines holding an infinity, a NaN or values near the end of
// the float's range.
TEST(Lofi, UnheardTapsAreLeftOutWithoutChangingABit) {
    const DenormalFlush flush;
    enum Kind { kMusic, kSilent, kNegativeZero, kTiny, kInfinite, kNan, kHuge };
    struct Stretch {
        int samples;
        Kind kind;
        float depth = 0;  // cents of both wow and flutter
    };
    const struct {
        const char* name;
        std::vector<Stretch> stretches;
    } cases[] = {
        {"music and silence",
         {{4000, kMusic}, {20000, kSilent}, {3000, kMusic}, {50, kNegativeZero}, {1000, kMusic}, {37, kTiny},
          {2000, kMusic}}},
        {"depths gliding in and out",
         {{3000, kMusic}, {3000, kMusic, 80}, {150000, kMusic}, {30, kNegativeZero}, {2000, kMusic}}},
        {"an infinite input", {{2000, kMusic}, {2, kInfinite}, {20000, kMusic}}},
        {"a NaN", {{2000, kMusic}, {1, kNan}, {20000, kMusic}}},
        {"values near the end of the range", {{2000, kMusic}, {3, kHuge}, {20000, kMusic}}},
    };
    for (const auto& c : cases) {
        for (int mask : {Lofi::kWow | Lofi::kFlutter, Lofi::kWow | Lofi::kFlutter | Lofi::kCrush | Lofi::kTape}) {
            SCOPED_TRACE(c.name);
            Settings s;
            s.wowRate = 0.3f;
            Rig fast(s, mask), plain(s, mask);
            plain.fx.skipUnheardTaps = false;
            uint32_t seed = 3;
            int at = 0;
            for (const Stretch& stretch : c.stretches)
                for (int i = 0; i < stretch.samples; ++i, ++at) {
                    fast.s.wowDepth = plain.s.wowDepth = fast.s.flutterDepth = plain.s.flutterDepth = stretch.depth;
                    seed = nextRandom(seed);
                    const float music = 0.5f * signedUnit(seed);
                    const float inputs[] = {music,
                                            0.0f,
                                            -0.0f,
                                            1e-30f * music,
                                            std::numeric_limits<float>::infinity(),
                                            std::numeric_limits<float>::quiet_NaN(),
                                            3e38f};
                    const float x = inputs[stretch.kind];
                    float fastL = x, fastR = -0.5f * x, plainL = x, plainR = -0.5f * x;
                    fast.step(fastL, fastR);
                    plain.step(plainL, plainR);
                    ASSERT_EQ(std::bit_cast<uint32_t>(fastL), std::bit_cast<uint32_t>(plainL)) << "mask " << mask << " at " << at;
                    ASSERT_EQ(std::bit_cast<uint32_t>(fastR), std::bit_cast<uint32_t>(plainR)) << "mask " << mask << " at " << at;
                }
        }
    }
}

}  // namespace
