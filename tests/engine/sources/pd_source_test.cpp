#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "engine/sources/pd_lanes.h"
#include "engine/sources/pd_source.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;

namespace {

using namespace probe;

const char* const kShapeNames[8] = {"Saw", "Square", "Pulse", "Double sine", "Saw pulse", "Reso 1", "Reso 2", "Reso 3"};

// Harmonics 1..count of f0, in dB relative to the strongest of them.
std::vector<double> harmonicProfile(const std::vector<double>& p, double f0, int count) {
    std::vector<double> h(count);
    for (int n = 1; n <= count; ++n) h[n - 1] = toneNear(p, n * f0);
    const double top = *std::max_element(h.begin(), h.end());
    for (double& v : h) v = db(v / top);
    return h;
}

// The shapes as the instrument defines them, in double precision with the
// library cosine: the yardstick for what the source plays.
double referenceShape(int shape, double m, double r, double x) {
    auto cycle = [](double phi) { return std::cos(2 * kPiD * phi); };
    const double b = std::max(1e-4, (1 - m) / 2);
    auto saw = [&](double t) { return t < b ? t * 0.5 / b : (t - b) * 0.5 / (1 - b) + 0.5; };
    switch (shape) {
    case 0:
        return cycle(saw(x));
    case 1:
        if (x < b) return cycle(x * 0.5 / b);
        if (x >= 0.5 && x < b + 0.5) return cycle((x - 0.5) * 0.5 / b + 0.5);
        return x < 0.5 ? -1 : 1;
    case 2:
        return x < 1 - 0.8 * m ? cycle(x / (1 - 0.8 * m)) : 1;
    case 3:
        return cycle(std::min(x, 1 - x) * (m + 1));
    case 4:
        return x >= 1 - 0.5 * m ? 1 : cycle(saw(x / (1 - 0.5 * m)));
    default: {
        const double w = shape == 5 ? 1 - x : shape == 6 ? 1 - std::fabs(2 * x - 1) : x < 0.5 ? 1 : 2 * (1 - x);
        const double c = cycle(x), q = cycle(x * ((r - 1) * m + 1));
        return c + std::min(1.0, 3 * m) * ((1 - w * (1 - q)) - c);
    }
    }
}

// Harmonics 1..count of one reference cycle with knee o, in dB relative to
// the strongest.
std::vector<double> referenceProfile(int shape, double m, double r, double o, int count) {
    constexpr int n = 8192;
    std::vector<double> h(count);
    for (int k = 1; k <= count; ++k) {
        std::complex<double> sum = 0;
        for (int j = 0; j < n; ++j) {
            const double p = (j + 0.5) / n;
            const double x = p < o ? p * 0.5 / o : (p - o) * 0.5 / (1 - o) + 0.5;
            sum += referenceShape(shape, m, r, x) * std::polar(1.0, -2 * kPiD * k * p);
        }
        h[k - 1] = std::norm(sum);
    }
    const double top = *std::max_element(h.begin(), h.end());
    for (double& v : h) v = db(v / top);
    return h;
}

// Where the anti-alias rule holds the amount at low notes, where the steepest
// segment's floor mx = 0.01 rules: Saw and Square at 1 - 2mx, Saw pulse at
// 1 - (sqrt(16mx + 1) - 1) / 2; the other shapes are not held.
double amountAtLowNotes(int shape, double amount) {
    const double mx = 0.01;
    if (shape <= 1) return std::min(amount, 1 - 2 * mx);
    if (shape == 2) return std::min(amount, (1 - 2 * mx) / 0.8);
    if (shape == 4) return std::min(amount, 1 - 0.5 * (std::sqrt(16 * mx + 1) - 1));
    return amount;
}

struct PdSource : ::testing::Test {
    std::unique_ptr<Synth> synth;

    void SetUp() override { fresh(); }

    // A new engine with source 1 alone as phase distortion, its amplitude
    // envelope open within a millisecond and the DCW envelope off.
    void fresh() {
        synth = std::make_unique<Synth>();
        pd("Type", 3);
        pd("AmpAttack", 0.001f);
        pd("AmpAttackCurve", 0);
        pd("PdEnv", 0);
        pd("PdAmount", 0);
    }
    void set(const std::string& id, float value) { probe::setParam(*synth, id, value); }
    void pd(const std::string& tail, float value, int source = 0) {
        set("osc" + std::to_string(source + 1) + tail, value);
    }
    // One control tick before the first note, so voices start from the
    // current set-up.
    void settle() {
        synth->updateControl();
        synth->controlCountdown = kControlInterval;
    }
    // The left channel of the voice sum.
    std::vector<float> voices(int frames) { return probe::renderVoices(*synth, frames).l; }
    // One note held for `frames` samples from a settled engine.
    std::vector<float> play(int note, float velocity, int frames) {
        settle();
        synth->noteOn(note, velocity);
        return voices(frames);
    }
};

// A fixed DCW level and settings for driving renderPd directly.
PdSettings steadySettings(int shape, int shape2, float amount, float resonance) {
    PdSettings s;
    s.shape = shape;
    s.shape2 = shape2;
    s.amount = amount;
    s.resonance = resonance;
    s.sustain = 0;
    s.decayCoef = 1;
    s.attackStep = 1;
    s.releaseCoef = 1;
    s.smoothCoef = 1;
    return s;
}

std::vector<float> renderDirect(const PdSettings& s, float increment, int frames, float velocity = 1) {
    PdVoice voice;
    startPdVoice(voice, s, true);
    std::vector<float> out(frames);
    float phase = 0;
    for (int t = 0; t < frames; ++t) {
        out[t] = Synth::renderPd(voice, s, *PdTables::get(), true, phase, increment, velocity);
        phase += increment;
        if (phase >= 1) phase -= 1;
    }
    return out;
}

}  // namespace

TEST(PdTables, DecimatorsAndStatisticsFollowTheirDefinitions) {
    const PdTables& t = *PdTables::get();
    EXPECT_EQ(&t, PdTables::get());
    EXPECT_NEAR(besselI0(0), 1.0, 1e-15);
    EXPECT_NEAR(besselI0(5), 27.239871823604442, 1e-9);
    EXPECT_NEAR(besselI0(8), 427.56411572180480, 1e-8);

    auto check = [](const float* h, int n, const char* name) {
        double sum = 0;
        for (int j = 0; j < n; ++j) sum += h[j];
        EXPECT_NEAR(sum, 1.0, 1e-6) << name << ": unit gain at 0 Hz";
        const int half = n / 2;
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(h[j], h[n - 1 - j]) << name << " is symmetric at " << j;
            if (j != half && (j - half) % 2 == 0) {
                EXPECT_EQ(h[j], 0.0f) << name << " even tap " << j;
            }
        }
    };
    check(t.halfBand1, 11, "first decimator");
    check(t.halfBand2, 31, "second decimator");
    // The outermost taps carry the Kaiser window's edge value 1 / I0(beta).
    EXPECT_NEAR(t.halfBand1[0] / t.halfBand1[5], (1 / (5 * kPiD)) / besselI0(5) / 0.5, 1e-6);
    EXPECT_NEAR(t.halfBand2[0] / t.halfBand2[15], (-1 / (15 * kPiD)) / besselI0(8) / 0.5, 1e-6);

    EXPECT_EQ(t.sine[512], 1.0f);
    EXPECT_NEAR(t.sine[2048], 0.0f, 1e-7f);

    // Amount 0 is the plain cosine for every shape: zero mean, mean square 1/2.
    for (int s = 0; s < 5; ++s)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(t.shapeStats[s][0][j], j < 2 ? 0 : 0.5, 1e-6) << kShapeNames[s];
    for (int s = 0; s < 3; ++s)
        for (int k = 0; k <= 30; ++k)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(t.resoStats[s][0][k][j], j < 2 ? 0 : 0.5, 1e-6) << kShapeNames[5 + s] << " column " << k;
}

TEST_F(PdSource, AmountZeroIsASineOfTheWaveSineLevelForEveryShape) {
    // The Wave source's sine at the same note is the level reference.
    fresh();
    pd("Type", 0);
    pd("Wave", 11);
    const std::vector<float> sine = play(69, 1, kRate / 2);
    const double sineRms = rms(sine, kRate / 10, kRate / 2);

    for (int shape = 0; shape < 8; ++shape) {
        fresh();
        pd("PdShape", static_cast<float>(shape));
        pd("PdShape2", static_cast<float>((shape + 3) % 8 + 1));  // a second shape changes nothing here
        pd("PdResonance", 9);
        pd("PdSkew", 0.7f);
        const std::vector<float> out = play(69, 1, kRate / 2);
        EXPECT_NEAR(db(rms(out, kRate / 10, kRate / 2) / sineRms) / 2, 0, 0.05) << kShapeNames[shape];
        const std::vector<double> p = spectrum(out, kRate / 10);
        const double fundamental = toneNear(p, 440);
        double rest = 0;
        for (int n = 2; n <= 20; ++n) rest += toneNear(p, 440 * n);
        EXPECT_LT(db(rest / fundamental), -90) << kShapeNames[shape];
    }
}

TEST_F(PdSource, PitchAtNote69) {
    for (const float amount : {0.0f, 0.6f}) {
        fresh();
        pd("PdShape", 0);  // the Saw at 0.6 still crosses zero once a cycle upward
        pd("PdAmount", amount);
        const std::vector<float> out = play(69, 1, kRate);
        EXPECT_NEAR(1200 * std::log2(measuredHz(out, kRate / 10, kRate) / 440), 0, 0.05) << amount;
    }
}

TEST_F(PdSource, FullAmountPlaysEachShapesHarmonics) {
    // At a low note the output's harmonics are those of the shape's own cycle
    // (the decimators are flat there); Saw, Square and Saw pulse play at the
    // amount the anti-alias rule leaves them.
    struct Case {
        int shape;
        float skew;
        float resonance;
        int strongest;  // the harmonic that dominates, 0 = not checked
    };
    const Case cases[] = {
        {0, 0, 4, 1}, {1, 0, 4, 1}, {2, 0, 4, 0}, {3, 0, 4, 2}, {3, 1, 4, 0},
        {4, 0, 4, 1}, {5, 0, 5, 5}, {6, 0, 7, 7}, {7, 0, 4, 4}, {0, -0.6f, 4, 1},
    };
    const int note = 40;
    const double f0 = noteHz(note);
    constexpr int count = 16;
    for (const Case& c : cases) {
        fresh();
        pd("PdShape", static_cast<float>(c.shape));
        pd("PdAmount", 1);
        pd("PdSkew", c.skew);
        pd("PdResonance", c.resonance);
        const std::vector<float> out = play(note, 1, kRate / 10 + kFft);
        const std::vector<double> got = harmonicProfile(spectrum(out, kRate / 10), f0, count);
        const double m = amountAtLowNotes(c.shape, 1);
        const double o = 0.5 + 0.4 * c.skew * m;
        const std::vector<double> want = referenceProfile(c.shape, m, c.resonance, o, count);
        const std::string label = std::string(kShapeNames[c.shape]) + " skew " + std::to_string(c.skew);
        for (int n = 1; n <= count; ++n) {
            if (want[n - 1] > -40) {
                EXPECT_NEAR(got[n - 1], want[n - 1], 0.3) << label << ", harmonic " << n;
            } else {
                EXPECT_LT(got[n - 1], -36) << label << ", harmonic " << n;
            }
        }
        if (c.strongest > 0) {
            EXPECT_EQ(std::max_element(got.begin(), got.end()) - got.begin() + 1, c.strongest) << label;
        }
        if (c.shape == 1) {
            for (int n = 2; n <= count; n += 2) EXPECT_LT(got[n - 1], -60) << "Square's even harmonic " << n;
        }
        if (c.shape == 3 && c.skew == 0) {
            for (int n = 1; n <= count; ++n) {
                if (n != 2) {
                    EXPECT_LT(got[n - 1], -60) << "Double sine at full amount is the octave alone, " << n;
                }
            }
        }
    }
}

TEST_F(PdSource, NormalisationHoldsTheLevelOfASine) {
    fresh();
    const double sineRms = rms(play(45, 1, kRate / 2), kRate / 10, kRate / 2);
    struct Case {
        float amount, skew;
    };
    for (int shape = 0; shape < 8; ++shape)
        for (const Case c : {Case{0.5f, 0}, Case{1, 0}, Case{0.7f, 0.8f}, Case{1, -1}}) {
            fresh();
            pd("PdShape", static_cast<float>(shape));
            pd("PdAmount", c.amount);
            pd("PdSkew", c.skew);
            const std::vector<float> out = play(45, 1, kRate / 2);
            EXPECT_NEAR(db(rms(out, kRate / 10, kRate / 2) / sineRms) / 2, 0, 0.05)
                << kShapeNames[shape] << " at amount " << c.amount << ", skew " << c.skew;
        }
}

TEST_F(PdSource, ResonantPeakFollowsTheResonance) {
    // The resonant cosine runs at R = (r - 1) m + 1 times the note: at full
    // amount its peak sits on harmonic r. The resonance envelope and the mod
    // wheel each take it four octaves per unit.
    struct Case {
        const char* name;
        float resonance;
        std::function<void(PdSource&)> more;
        int peak;
    };
    const Case cases[] = {
        {"r 3", 3, nullptr, 3},
        {"r 6", 6, nullptr, 6},
        {"r 11", 11, nullptr, 11},
        {"r 2, res envelope 0.5 at sustain 1",
         2,
         [](PdSource& f) {
             f.pd("PdResEnv", 0.5f);
             f.pd("PdSustain", 1);
         },
         8},
        {"r 2, mod wheel on PD resonance at 0.5", 2,
         [](PdSource& f) {
             f.set("modDest", 13);
             f.synth->modWheel = 0.5f;
             f.synth->modWheelSmoothed = 0.5f;
         },
         8},
    };
    for (int shape = 5; shape < 8; ++shape)
        for (const Case& c : cases) {
            fresh();
            pd("PdShape", static_cast<float>(shape));
            pd("PdAmount", 1);
            pd("PdResonance", c.resonance);
            if (c.more) c.more(*this);
            const std::vector<float> out = play(45, 1, kRate / 5 + kFft);
            const std::vector<double> h = harmonicProfile(spectrum(out, kRate / 5), noteHz(45), 20);
            EXPECT_EQ(std::max_element(h.begin() + 1, h.end()) - h.begin() + 1, c.peak)
                << kShapeNames[shape] << ", " << c.name;
        }
}

TEST_F(PdSource, SecondShapeAlternatesCycles) {
    // Alternating cycles repeat every two periods: the half-frequency series
    // appears exactly when the second shape differs from the first.
    struct Case {
        int shape2;  // choice: 0 Off, else shape + 1
        bool alternates;
    };
    const Case cases[] = {{0, false}, {1, false}, {4, true}, {7, true}};
    const int note = 57;
    const double f0 = noteHz(note);
    for (const Case& c : cases) {
        fresh();
        pd("PdShape", 0);
        pd("PdShape2", static_cast<float>(c.shape2));
        pd("PdAmount", 1);
        const std::vector<float> out = play(note, 1, kRate / 10 + kFft);
        const std::vector<double> p = spectrum(out, kRate / 10);
        double half = 0, whole = 0;
        for (int n = 1; n <= 20; ++n) {
            whole += toneNear(p, n * f0);
            half += toneNear(p, (n - 0.5) * f0);
        }
        if (c.alternates) {
            EXPECT_GT(db(half / whole), -10) << "shape 2 choice " << c.shape2;
        } else {
            EXPECT_LT(db(half / whole), -90) << "shape 2 choice " << c.shape2;
        }
    }

    // A voice from idle begins with the main shape: its first cycle is the
    // main shape's alone, the second the other one's.
    const float increment = 0.01f;
    const std::vector<float> alone = renderDirect(steadySettings(0, -1, 1, 1), increment, 300);
    const std::vector<float> paired = renderDirect(steadySettings(0, 3, 1, 1), increment, 300);
    // The sub-phases start 0.75 + 8 increments on, so the first cycle ends
    // after 17 samples.
    for (int t = 0; t < 17; ++t) ASSERT_EQ(alone[t], paired[t]) << "sample " << t;
    double differs = 0;
    for (int t = 17 + 30; t < 17 + 100; ++t) differs = std::max(differs, std::fabs(double(alone[t]) - paired[t]));
    EXPECT_GT(differs, 0.3);
}

TEST_F(PdSource, AntiAliasLimitsHoldAmountAndResonance) {
    // renderPd alone at fixed increments. At a fifth of the sample rate Saw
    // and Square fall back to the sine; at 0.01 they stop at 0.95.
    auto same = [](const std::vector<float>& a, const std::vector<float>& b) { return a == b; };
    for (const int shape : {0, 1}) {
        EXPECT_TRUE(same(renderDirect(steadySettings(shape, -1, 1, 1), 0.2f, 400),
                         renderDirect(steadySettings(shape, -1, 0, 1), 0.2f, 400)))
            << kShapeNames[shape];
        EXPECT_TRUE(same(renderDirect(steadySettings(shape, -1, 1, 1), 0.01f, 400),
                         renderDirect(steadySettings(shape, -1, 0.95f, 1), 0.01f, 400)))
            << kShapeNames[shape];
        EXPECT_FALSE(same(renderDirect(steadySettings(shape, -1, 0.94f, 1), 0.01f, 400),
                          renderDirect(steadySettings(shape, -1, 0.95f, 1), 0.01f, 400)))
            << kShapeNames[shape];
    }
    // Resonance stops where the resonant cosine reaches a quarter of the rate:
    // at increment 1/32 that is r = 8.
    EXPECT_TRUE(same(renderDirect(steadySettings(5, -1, 1, 16), 1 / 32.0f, 400),
                     renderDirect(steadySettings(5, -1, 1, 8), 1 / 32.0f, 400)));
    EXPECT_FALSE(same(renderDirect(steadySettings(5, -1, 1, 7), 1 / 32.0f, 400),
                      renderDirect(steadySettings(5, -1, 1, 8), 1 / 32.0f, 400)));
}

TEST_F(PdSource, OversamplingKeepsAliasesDown) {
    // Everything off the note's harmonic grid below 0.35 of the sample rate
    // (where the decimators pass flat) counts as alias. The decimators take
    // at least 54 dB off whatever would fold there, and the amount limit keeps
    // what lies beyond the oversampled band small: about -80 dB in all. Read
    // without the decimators (every fourth sub-sample) the same notes stray
    // by -40 to -57 dB, and without the amount limit by about -30 dB.
    for (int shape = 0; shape < 8; ++shape)
        for (const int note : {84, 96, 103}) {
            fresh();
            pd("PdShape", static_cast<float>(shape));
            pd("PdAmount", 1);
            pd("PdResonance", 16);
            const std::vector<float> out = play(note, 1, kRate / 10 + kFft);
            const std::vector<double> p = spectrum(out, kRate / 10);
            const double f0 = noteHz(note);
            const double binHz = static_cast<double>(kRate) / kFft;
            double total = 0, stray = 0;
            for (int k = 1; k <= static_cast<int>(0.35 * kRate / binHz); ++k) {
                total += p[k];
                const double f = k * binHz;
                const double nearest = std::round(f / f0) * f0;
                if (std::fabs(f - nearest) > 6 * binHz) stray += p[k];
            }
            EXPECT_LT(db(stray / total), -70) << kShapeNames[shape] << " at note " << note;
        }
}

TEST_F(PdSource, DcwEnvelopeMovesTheAmount) {
    // With no static amount and the envelope at full depth, the amount is the
    // envelope's level: its attack opens the sound, its decay (a 60 dB time)
    // settles it on the sustain level, and the source's amplitude release
    // closes it again.
    const int note = 45;
    const double f0 = noteHz(note);
    constexpr int window = 4096;
    auto profileAt = [&](const std::vector<float>& x, int from) {
        return harmonicProfile(spectrum(x, from, window), f0, 8);
    };
    auto brightness = [&](const std::vector<float>& x, int from) {
        const std::vector<double> p = spectrum(x, from, window);
        double upper = 0;
        for (int n = 2; n <= 12; ++n) upper += toneNear(p, n * f0, window);
        return db(upper / toneNear(p, f0, window));
    };
    // The sound of a fixed amount at this note, without the envelope.
    auto steady = [&](float amount) {
        fresh();
        pd("PdShape", 2);
        pd("PdAmount", amount);
        return profileAt(play(note, 1, kRate / 10 + window), kRate / 10);
    };
    auto expectSameSound = [&](const std::vector<double>& got, const std::vector<double>& want, const char* when) {
        for (size_t n = 0; n < got.size(); ++n) {
            if (want[n] > -40) {
                EXPECT_NEAR(got[n], want[n], 0.3) << when << ", harmonic " << n + 1;
            }
        }
    };

    // Half a second into a 3 s decay from 1 towards 0.5 (the attack takes 1 ms).
    const double halfway = 0.5 + 0.5 * std::pow(10.0, -3 * (0.5 - 0.001) / 3);
    const std::vector<double> steadyHalfway = steady(static_cast<float>(halfway));
    const std::vector<double> steadySustain = steady(0.5f);

    fresh();
    pd("PdShape", 2);
    pd("PdEnv", 1);
    pd("PdDecay", 3);
    pd("PdSustain", 0.5f);
    pd("AmpRelease", 0.5f);
    const std::vector<float> out = play(note, 1, 4 * kRate);
    expectSameSound(profileAt(out, kRate / 2 - window / 2), steadyHalfway, "mid-decay");
    EXPECT_GT(brightness(out, 0), brightness(out, kRate / 2) + 1) << "the decay darkens the sound";
    expectSameSound(profileAt(out, 4 * kRate - window), steadySustain, "sustain");

    synth->noteOff(note);
    const std::vector<float> release = voices(kRate / 2);
    EXPECT_LT(brightness(release, kRate / 4), brightness(out, 4 * kRate - window) - 6)
        << "the release closes the amount";

    // With a 0.2 s attack the first moments are darker.
    fresh();
    pd("PdShape", 2);
    pd("PdEnv", 1);
    pd("PdAttack", 0.2f);
    pd("PdSustain", 1);
    const std::vector<float> rising = play(note, 1, kRate / 2);
    EXPECT_LT(brightness(rising, 0), brightness(rising, kRate / 4) - 6) << "the attack opens the amount";
}

TEST_F(PdSource, VelocityAndModWheelSetTheAmount) {
    // The amount is scaled by (velocity x sensitivity + 1 - sensitivity); the
    // wheel on "PD amount" adds to it.
    struct Case {
        const char* name;
        float sensitivityChoice;  // Off, Low, Medium, High
        float velocity;
        float wheelOnAmount;
        float soundsLikeAmount;  // at velocity 1, without the wheel
    };
    const Case cases[] = {
        {"High, velocity 0.5", 3, 0.5f, 0, 0.4f},
        {"Medium, velocity 0.25", 2, 0.25f, 0, 0.8f * (0.25f * 0.66f + 0.34f)},
        {"Off, velocity 0.3", 0, 0.3f, 0, 0.8f},
        {"wheel 0.15", 0, 1, 0.15f, 0.95f},
    };
    const int note = 45;
    for (const Case& c : cases) {
        fresh();
        pd("PdAmount", c.soundsLikeAmount);
        const std::vector<double> want =
            harmonicProfile(spectrum(play(note, 1, kRate / 10 + kFft), kRate / 10), noteHz(note), 12);
        fresh();
        pd("PdAmount", 0.8f);
        pd("PdVelocity", c.sensitivityChoice);
        if (c.wheelOnAmount > 0) {
            set("modDest", 12);
            synth->modWheel = synth->modWheelSmoothed = c.wheelOnAmount;
        }
        const std::vector<double> got =
            harmonicProfile(spectrum(play(note, c.velocity, kRate / 10 + kFft), kRate / 10), noteHz(note), 12);
        for (int n = 1; n <= 12; ++n) EXPECT_NEAR(got[n - 1], want[n - 1], 0.1) << c.name << ", harmonic " << n;
    }
}

TEST_F(PdSource, VoiceStartRestartsTheDcwEnvelope) {
    pd("PdEnv", 1);
    pd("PdSustain", 0.4f);
    pd("PdDecay", 0.05f);
    pd("PdShape2", 3);
    pd("AmpRelease", 0.01f);
    const PdVoice& state = synth->voices[0].pd[0];

    // A retriggered voice attacks again from where its envelope stands.
    play(60, 1, kRate / 4);
    ASSERT_EQ(state.stage, PdStage::kDecay);
    const PdVoice before = state;
    synth->noteOn(60, 1);
    EXPECT_EQ(state.stage, PdStage::kAttack);
    EXPECT_EQ(state.env, before.env);
    EXPECT_EQ(state.oddCycle, before.oddCycle);
    EXPECT_EQ(state.lastSubPhase, before.lastSubPhase);

    // A voice that fell idle starts clean, its controls at the current settings.
    synth->noteOff(60);
    voices(kRate / 4);
    ASSERT_EQ(synth->voices[0].state, VoiceState::kIdle);
    pd("PdAmount", 0.7f);
    pd("PdResonance", 5);
    pd("PdSkew", -0.3f);
    play(60, 1, 0);
    EXPECT_EQ(state.env, 0);
    EXPECT_EQ(state.stage, PdStage::kAttack);
    EXPECT_EQ(state.amountNow, 0.7f);
    EXPECT_EQ(state.resonanceNow, 5);
    EXPECT_EQ(state.skewNow, -0.3f);
    EXPECT_EQ(state.lastSubPhase, -1);
    EXPECT_EQ(state.oddCycle, 0);
    EXPECT_EQ(state.index1, 0);
    EXPECT_EQ(state.index2, 0);
    EXPECT_TRUE(std::all_of(std::begin(state.history1), std::end(state.history1), [](float x) { return x == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(state.history2), std::end(state.history2), [](float x) { return x == 0; }));
}

TEST_F(PdSource, ExtremeSettingsStayFiniteAndBounded) {
    // Eight PD sources at the edges of every control, notes from the bottom to
    // the top, the wheel on both PD destinations.
    for (const float dest : {12.0f, 13.0f}) {
        fresh();
        set("oscCount", 7);
        for (int s = 0; s < 8; ++s) {
            pd("On", 1, s);
            pd("Type", 3, s);
            pd("PdShape", static_cast<float>(s), s);
            pd("PdShape2", static_cast<float>(8 - s), s);
            pd("PdAmount", 1, s);
            pd("PdResonance", 16, s);
            pd("PdSkew", s % 2 ? 1.0f : -1.0f, s);
            pd("PdEnv", s % 3 ? 1.0f : -1.0f, s);
            pd("PdResEnv", s % 2 ? 1.0f : -1.0f, s);
            pd("PdAttack", 0.0005f, s);
            pd("PdDecay", 0.005f, s);
            pd("PdVelocity", 3, s);
        }
        set("modDest", dest);
        synth->modWheel = 1;
        settle();
        for (const int note : {0, 24, 60, 96, 120, 127}) synth->noteOn(note, note / 127.0f);
        std::vector<float> out = voices(kRate / 4);
        for (const int note : {0, 24, 60, 96, 120, 127}) synth->noteOff(note);
        const std::vector<float> tail = voices(kRate / 4);
        out.insert(out.end(), tail.begin(), tail.end());
        float peakValue = 0;
        for (const float v : out) {
            ASSERT_TRUE(std::isfinite(v));
            peakValue = std::max(peakValue, std::fabs(v));
        }
        EXPECT_LT(peakValue, 4.0f);
        EXPECT_GT(peakValue, 0.01f);
    }
}

namespace {

// The decimator histories as the voice hears them, oldest first: the lanes
// keep them from index 0, the one-voice form wherever its index stands.
std::vector<float> heldInputs(const PdVoice& pd) {
    std::vector<float> held;
    for (int k = 0; k < 16; ++k) held.push_back(pd.history1[(pd.index1 + k) & 15]);
    for (int k = 0; k < 32; ++k) held.push_back(pd.history2[(pd.index2 + k) & 31]);
    return held;
}

void expectSameVoice(const PdVoice& a, const PdVoice& b, const std::string& where) {
    EXPECT_EQ(std::memcmp(&a.env, &b.env, sizeof a.env), 0) << where;
    EXPECT_EQ(std::memcmp(&a.amountNow, &b.amountNow, sizeof a.amountNow), 0) << where;
    EXPECT_EQ(std::memcmp(&a.resonanceNow, &b.resonanceNow, sizeof a.resonanceNow), 0) << where;
    EXPECT_EQ(std::memcmp(&a.skewNow, &b.skewNow, sizeof a.skewNow), 0) << where;
    EXPECT_EQ(std::memcmp(&a.lastSubPhase, &b.lastSubPhase, sizeof a.lastSubPhase), 0) << where;
    EXPECT_EQ(a.stage, b.stage) << where;
    EXPECT_EQ(a.oddCycle, b.oddCycle) << where;
    const std::vector<float> x = heldInputs(a), y = heldInputs(b);
    EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(float)), 0) << where;
}

}  // namespace

// Voices side by side in lanes give, bit for bit, what each gives alone
// sample by sample: every shape and second shape, both envelopes moving,
// controls gliding or settled (where the lanes reuse a set-up), voices
// released along the way, odd block sizes and any number of voices.
TEST(PdLanes, SideBySideEqualsOneByOne) {
    const PdTables& tables = *PdTables::get();
    const int blockSizes[] = {1, 3, 16, 7, 13, 2, 37, 5};
    int failures = 0;
    for (int shape = 0; shape < 8; ++shape)
        for (const int shape2 : {-1, (shape + 3) % 8, 7 - shape})
            for (const int count : {1, 2, 5, 8})
                for (const bool settled : {false, true}) {
                PdSettings s;
                s.shape = shape;
                s.shape2 = shape2;
                s.amount = 0.2f + 0.1f * static_cast<float>(shape);
                s.resonance = 2 + static_cast<float>(shape);
                s.skew = shape % 2 ? 0.6f : -0.9f;
                s.envAmount = shape % 3 ? 0.7f : -0.5f;
                s.resEnv = shape2 % 2 ? 0.5f : 0;
                s.velocitySens = count == 5 ? 0.66f : 1;
                s.attackStep = 1 / (0.003f * 48000);
                s.decayCoef = std::exp(-6.9078f / (0.05f * 48000));
                s.sustain = 0.3f;
                s.releaseCoef = std::exp(-6.9078f / (0.02f * 48000));
                s.smoothCoef = 1 - std::exp(-1 / (0.005f * 48000));
                if (settled) {
                    // Nothing moves the amount, resonance or skew until the settings change.
                    s.envAmount = 0;
                    s.resEnv = 0;
                }

                PdVoice lanesPd[8], plainPd[8];
                float lanesPhase[8], plainPhase[8], increment[8], velocity[8];
                for (int j = 0; j < count; ++j) {
                    startPdVoice(lanesPd[j], s, true);
                    if (!settled) {
                        lanesPd[j].amountNow = 0.05f * static_cast<float>(j);  // the smoothers start apart
                        lanesPd[j].skewNow = -0.1f * static_cast<float>(j);
                    }
                    plainPd[j] = lanesPd[j];
                    lanesPhase[j] = plainPhase[j] = 0.13f * static_cast<float>(j);
                    // From the lowest notes to where the amount and resonance holds bite.
                    increment[j] = 0.0005f * std::pow(3.1f, static_cast<float>(j));
                    velocity[j] = 1 - 0.11f * static_cast<float>(j);
                }
                // The settings move between blocks as at control ticks.
                int position = 0;
                for (int b = 0; b < 40; ++b) {
                    const int n = blockSizes[b % 8];
                    if (b == 20) s.amount = 0.9f;
                    if (b == 25) s.resonance = 15;
                    std::vector<float> lanesOut[8], plainOut[8];
                    PdLane lanes[8], plain[8];
                    for (int j = 0; j < count; ++j) {
                        // Voice j lets its key go after 150 + 40j samples.
                        const bool gate = position < 150 + 40 * j;
                        lanesOut[j].assign(n, 0);
                        plainOut[j].assign(n, 0);
                        lanes[j] =
                            PdLane{&lanesPd[j], &lanesPhase[j], increment[j], velocity[j], gate, lanesOut[j].data()};
                        plain[j] =
                            PdLane{&plainPd[j], &plainPhase[j], increment[j], velocity[j], gate, plainOut[j].data()};
                    }
                    renderPdLanes(s, tables, lanes, count, n);
                    // The plain form: one sample at a time, nothing kept between them.
                    for (int j = 0; j < count; ++j)
                        for (int t = 0; t < n; ++t) {
                            plainOut[j][t] = Synth::renderPd(plainPd[j], s, tables, plain[j].gate, plainPhase[j],
                                                             increment[j], velocity[j]);
                            plainPhase[j] += increment[j];
                            if (plainPhase[j] >= 1) plainPhase[j] -= 1;
                        }
                    for (int j = 0; j < count; ++j) {
                        const std::string where = std::string(kShapeNames[shape]) + " / " + std::to_string(shape2) +
                                                  (settled ? " settled" : " moving") +
                                                  ", " + std::to_string(count) + " voices, voice " + std::to_string(j) +
                                                  ", block " + std::to_string(b);
                        for (const float v : lanesOut[j]) ASSERT_TRUE(std::isfinite(v)) << where;
                        if (std::memcmp(lanesOut[j].data(), plainOut[j].data(), n * sizeof(float)) != 0 &&
                            ++failures < 10) {
                            ADD_FAILURE() << where << ": the output differs";
                        }
                        EXPECT_EQ(std::memcmp(&lanesPhase[j], &plainPhase[j], sizeof(float)), 0) << where;
                        expectSameVoice(lanesPd[j], plainPd[j], where);
                    }
                    position += n;
                }
            }
    EXPECT_EQ(failures, 0);
}
