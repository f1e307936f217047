#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/sources/fm_algorithms.h"
#include "engine/sources/fm_source.h"
#include "engine/core/synth.h"
#include "engine/sources/wavetable_bank.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;

namespace {

using namespace probe;

enum Algorithm {
    kPairs,
    kStack,
    kTwinStacks,
    kStackAndPair,
    kOneToMany,
    kManyToOne,
    kBranch,
    kBell,
    kHalfAdditive,
    kAdditive,
};
enum RatioMode { kHarmonic, kFree, kFixed };

// The ratio a Free-mode control gives.
double freeRatio(double control) { return 0.5 * std::pow(2.0, 5 * control); }

struct FmSource : probe::OneSource<2> {
    void fm(const std::string& tail, float value) { set("osc1Fm" + tail, value); }
    std::vector<float> play(int note, float velocity, int frames) {
        return probe::playNote(*synth, note, velocity, frames);
    }
};

// Power per bin of the last kFft samples of x, and its sum.
struct Spectrum {
    std::vector<double> power;
    double total = 0;

    explicit Spectrum(const std::vector<float>& x) : power(probe::spectrum(x, static_cast<int>(x.size()) - kFft)) {
        for (double p : power) total += p;
    }
    static int bin(double hz) { return static_cast<int>(std::lround(hz * kFft / kRate)); }
    // A tone's whole main lobe, relative to everything, in dB.
    double toneDb(double hz) const {
        double sum = 0;
        for (int k = std::max(0, bin(hz) - 4); k <= std::min(kFft / 2, bin(hz) + 4); ++k) sum += power[k];
        return db(sum / total);
    }
    // Everything farther than 6 bins from all the given frequencies, in dB.
    double elsewhereDb(const std::vector<double>& lines) const {
        std::vector<bool> near(power.size(), false);
        for (double hz : lines)
            for (int k = std::max(0, bin(hz) - 6); k <= std::min(kFft / 2, bin(hz) + 6); ++k) near[k] = true;
        double sum = 1e-300;
        for (size_t k = 0; k < power.size(); ++k)
            if (!near[k]) sum += power[k];
        return db(sum / total);
    }
};

// The share of a 440 Hz tone's power above its fundamental, over 1200 samples
// from `from`: eleven whole periods, so every harmonic falls on a bin of its own.
double brightness(const std::vector<float>& x, size_t from) {
    constexpr int n = 1200;
    std::complex<double> fundamental = 0;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        fundamental += static_cast<double>(x[from + i]) * std::polar(1.0, -2 * kPiD * 11 * i / n);
        total += static_cast<double>(x[from + i]) * x[from + i];
    }
    return 1 - 2 * std::norm(fundamental) / n / total;
}

}  // namespace

// The set-up reads the algorithm table into per-operator frequencies and
// levels: ratio modes, detune pairs, harmonics offsets and carrier levels.
TEST(FmSetup, RatiosDetuneHarmonicsAndCarrierLevels) {
    auto settings = [](int algorithm, int mode, std::vector<float> c) {
        FmSettings f;
        Synth::setupFm(f, algorithm, mode, false, c.data(), 0.5f, kRate);
        return f;
    };
    const float defaults[8] = {0.2f, 0.2f, 0.3f, 0, 0, 0, 0.5f, 0.4f};
    auto with = [&](int control, float value) {
        std::vector<float> c(defaults, defaults + 8);
        c[control] = value;
        return c;
    };

    // Ratio modes, read from the first Additive carrier (table ratio 1).
    struct Ratio {
        int mode;
        float control;
        float expected;
    };
    for (const Ratio& r : {Ratio{kHarmonic, 0, 0.5f}, Ratio{kHarmonic, 0.1f, 0.5f}, Ratio{kHarmonic, 0.13f, 1},
                           Ratio{kHarmonic, 0.2f, 1}, Ratio{kHarmonic, 0.517f, 3}, Ratio{kHarmonic, 1, 16},
                           Ratio{kFree, 0, 0.5f}, Ratio{kFree, 0.3f, 1.4142135f}, Ratio{kFree, 1, 16},
                           Ratio{kFixed, 0, 1}, Ratio{kFixed, 0.5f, 100}, Ratio{kFixed, 1, 10000}}) {
        const FmSettings f = settings(kAdditive, r.mode, with(0, r.control));
        EXPECT_NEAR(f.factor[0], r.expected, r.expected * 1e-5) << "mode " << r.mode << " control " << r.control;
        EXPECT_EQ(f.fixed, r.mode == kFixed);
    }
    // Harmonic mode never lands between whole numbers above 0.75.
    for (int k = 0; k <= 1000; ++k) {
        const float ratio = settings(kAdditive, kHarmonic, with(0, k / 1000.0f)).factor[0];
        EXPECT_TRUE(ratio == 0.5f || (ratio == std::round(ratio) && ratio >= 1 && ratio <= 16)) << ratio;
    }
    // A control out of range is held to the range.
    EXPECT_FLOAT_EQ(settings(kAdditive, kHarmonic, with(0, 3)).factor[0], 16);

    // Detune pairs operators within carriers and within modulators, one up and
    // one down by 15 cents; an odd one out stays.
    const float up = std::exp2(15 / 1200.0f), down = std::exp2(-15 / 1200.0f);
    const FmSettings pairs = settings(kPairs, kHarmonic, with(5, 1));
    const float pairsExpected[6] = {up, up, down, down, 1, 1};
    const FmSettings twin = settings(kTwinStacks, kHarmonic, with(5, 1));
    const float twinExpected[6] = {up, up, down, down, up, down};
    for (int j = 0; j < 6; ++j) {
        EXPECT_FLOAT_EQ(pairs.factor[j], pairsExpected[j]) << "Pairs operator " << j;
        EXPECT_FLOAT_EQ(twin.factor[j], twinExpected[j]) << "Twin stacks operator " << j;
    }

    // Harmonics pull only the modulators off their ratios.
    const FmSettings bent = settings(kPairs, kHarmonic, with(3, 1));
    const float bentExpected[6] = {1, 1.414f, 1, 1.732f, 1, 0.618f};
    for (int j = 0; j < 6; ++j) EXPECT_FLOAT_EQ(bent.factor[j], bentExpected[j]) << "operator " << j;

    // Modulator levels follow index squared and the table depth, with key and
    // velocity scaling; carriers have neither.
    const FmSettings stack = settings(kStack, kHarmonic, with(2, 0.5f));
    const float depth[6] = {0, 1, 0.8f, 0.6f, 0.45f, 0.35f};
    for (int j = 1; j < 6; ++j) {
        EXPECT_FLOAT_EQ(stack.level[j], 0.5f * depth[j]);
        EXPECT_EQ(stack.keyScale[j], 0.5f);
        EXPECT_EQ(stack.velocitySens[j], 0.5f);
    }
    EXPECT_EQ(stack.level[0], 1);
    EXPECT_EQ(stack.keyScale[0], 0);
    EXPECT_EQ(stack.velocitySens[0], 0);

    // Carrier levels: same-ratio carriers share one amplitude, different
    // ratios share power.
    struct Levels {
        int algorithm;
        float mix;
        std::vector<float> carriers;
    };
    const float third = 1 / 3.0f, sixth = 1 / std::sqrt(6.0f);
    for (const Levels& l : {Levels{kPairs, 0, {1, 0, 0}}, Levels{kPairs, 0.5f, {third, third, third}},
                            Levels{kPairs, 0.25f, {0.5f, 0.25f, 0.25f}}, Levels{kStack, 0.9f, {1}},
                            Levels{kAdditive, 0.5f, {sixth, sixth, sixth, sixth, sixth, sixth}},
                            Levels{kBell, 1, {0, 1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f)}}}) {
        const FmSettings f = settings(l.algorithm, kHarmonic, with(6, l.mix));
        size_t c = 0;
        for (int j = 0; j < 6; ++j)
            if (fmAlgorithms[l.algorithm].carriers >> j & 1) {
                ASSERT_LT(c, l.carriers.size());
                EXPECT_NEAR(f.level[j], l.carriers[c++], 1e-6) << "algorithm " << l.algorithm << " mix " << l.mix;
            }
        EXPECT_EQ(c, l.carriers.size());
    }

    EXPECT_EQ(settings(kStack, kHarmonic, with(4, 0)).feedback, 0);
    EXPECT_FLOAT_EQ(settings(kStack, kHarmonic, with(4, 1)).feedback, 0.8f);
    EXPECT_EQ(settings(42, kHarmonic, with(4, 1)).algorithm, kAdditive);
    EXPECT_EQ(settings(-3, kHarmonic, with(4, 1)).algorithm, kPairs);
}

// Each of the mod wheel's FM destinations raises its own control, up to the top.
TEST_F(FmSource, ModWheelRaisesItsFmControl) {
    const char* controls[8] = {"Carrier", "Modulator", "Index", "Harmonics", "Feedback", "Detune", "Mix", "ModEnv"};
    for (int c = 0; c < 8; ++c) fm(controls[c], 0.3f);
    fm("Index", 0.9f);  // pushed past the top by the wheel
    synth->modWheel = 1;
    for (int dest = 0; dest <= 13; ++dest) {
        set("modDest", static_cast<float>(dest));
        for (int t = 0; t < 300; ++t) synth->updateControl();
        float expected[8];
        for (int c = 0; c < 8; ++c) {
            expected[c] = c == 2 ? 0.9f : 0.3f;
            if (dest == c + 4) expected[c] = std::min(1.0f, expected[c] + synth->modWheelSmoothed);
        }
        FmSettings want;
        Synth::setupFm(want, 0, 0, false, expected, 0.33f, kRate);
        const FmSettings& got = synth->fmSettings[0];
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(got.factor[j], want.factor[j]) << "destination " << dest << " operator " << j;
            EXPECT_EQ(got.level[j], want.level[j]) << "destination " << dest << " operator " << j;
        }
        EXPECT_EQ(got.feedback, want.feedback) << "destination " << dest;
        EXPECT_EQ(got.modDecayCoef, want.modDecayCoef) << "destination " << dest;
        EXPECT_EQ(got.modSustain, want.modSustain) << "destination " << dest;
    }
}

// Every algorithm's routing is heard in its spectrum: its carriers at their
// ratios, their sidebands at carrier +- k x modulator, nothing else. An
// irrational modulator ratio keeps every sideband apart from the harmonics.
TEST_F(FmSource, EveryAlgorithmSoundsItsRouting) {
    struct Case {
        int algorithm;
        std::vector<double> carrierRatios;
        double modulatorRatio;  // common step of the modulator frequencies; 0: none
    };
    const Case cases[] = {
        {kPairs, {1}, 1},           {kStack, {1}, 1},           {kTwinStacks, {1}, 1},
        {kStackAndPair, {1}, 1},    {kOneToMany, {1, 2, 3}, 1}, {kManyToOne, {1}, 1},
        {kBranch, {1}, 1},          {kBell, {1, 2.76, 5.4}, 3.5}, {kHalfAdditive, {1, 2, 3, 4, 6}, 1},
        {kAdditive, {1, 2, 3, 4, 5, 6}, 0},
    };
    const double modulator = 440 * freeRatio(0.3f);
    for (const Case& c : cases) {
        SCOPED_TRACE(fmAlgorithms[c.algorithm].name);
        restart();
        fm("Algorithm", static_cast<float>(c.algorithm));
        fm("RatioMode", kFree);
        fm("Carrier", 0.2f);  // ratio 1
        fm("Modulator", 0.3f);
        fm("Index", 0.3f);
        const Spectrum s(play(69, 1, 24000 + kFft));

        std::vector<double> lattice;
        for (double r : c.carrierRatios) {
            EXPECT_GT(s.toneDb(440 * r), -30) << "carrier at " << 440 * r << " Hz";
            for (int k = -40; k <= 40; ++k) lattice.push_back(std::fabs(440 * r + k * c.modulatorRatio * modulator));
        }
        EXPECT_LT(s.elsewhereDb(lattice), -60);
        if (c.modulatorRatio > 0) {
            EXPECT_GT(s.toneDb(440 + c.modulatorRatio * modulator), -50) << "first sideband";
        } else {
            std::vector<double> carriers;
            for (double r : c.carrierRatios) carriers.push_back(440 * r);
            EXPECT_LT(s.elsewhereDb(carriers), -80) << "sidebands";
            for (double r : c.carrierRatios) EXPECT_NEAR(s.toneDb(440 * r), db(1 / 6.0), 0.1) << r;
        }
    }
}

// At index 0 every algorithm plays its bare carriers, and their levels keep
// the output at the loudness of one full sine wherever the mix stands.
TEST_F(FmSource, IndexZeroGivesPureCarriersAtOneLoudness) {
    fm("Algorithm", kAdditive);
    fm("Mix", 0);  // one carrier at full level
    const double sine = rms(play(69, 1, 9600), 4800, 9600);
    ASSERT_GT(sine, 0.01);

    for (int algorithm = 0; algorithm < kFmAlgorithmCount; ++algorithm)
        for (float mix : {0.0f, 0.3f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::string(fmAlgorithms[algorithm].name) + " mix " + std::to_string(mix));
            restart();
            fm("Algorithm", static_cast<float>(algorithm));
            fm("Index", 0);
            fm("Feedback", 0);
            fm("Mix", mix);
            const std::vector<float> y = play(69, 1, 4800 + kFft);
            EXPECT_NEAR(20 * std::log10(rms(y, 4800, y.size()) / sine), 0, 0.05);
            const FmAlgorithm& a = fmAlgorithms[algorithm];
            std::vector<double> carriers;
            for (int j = 0; j < 6; ++j)
                if (a.carriers >> j & 1) carriers.push_back(440 * a.ratio[j]);
            EXPECT_LT(Spectrum(y).elsewhereDb(carriers), -80);
        }
}

// The voice's pitch in Harmonic and Free mode; a fixed frequency in Fixed mode,
// whatever the key.
TEST_F(FmSource, PitchFollowsRatioAndKeyButNotInFixedMode) {
    struct Case {
        int note, mode;
        float carrier;
        double hz;
    };
    const Case cases[] = {
        {69, kHarmonic, 0.2f, 440},  {57, kHarmonic, 0.2f, 220},         {81, kHarmonic, 0.2f, 880},
        {69, kHarmonic, 0.4f, 880},  {69, kHarmonic, 0.0f, 220},         {69, kHarmonic, 0.13f, 440},
        {69, kFree, 0.3f, 440 * freeRatio(0.3f)},                        {60, kFixed, 0.75f, 1000},
        {84, kFixed, 0.75f, 1000},   {36, kFixed, 0.75f, 1000},          {69, kFixed, 0.5f, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("note " + std::to_string(c.note) + " mode " + std::to_string(c.mode) + " control " +
                     std::to_string(c.carrier));
        restart();
        fm("Algorithm", kPairs);
        fm("Index", 0);
        fm("RatioMode", static_cast<float>(c.mode));
        fm("Carrier", c.carrier);
        EXPECT_NEAR(cents(measuredHz(play(c.note, 1, 19200), 480), c.hz), 0, 0.2);
    }
}

// Feedback bends the fed-back sine towards a saw: every harmonic appears,
// falling with its number, and the tone stays periodic.
TEST_F(FmSource, FeedbackTurnsASineSawLike) {
    fm("Algorithm", kAdditive);  // operator 0 feeds back on itself
    fm("Mix", 0);                // and is the only one heard
    fm("Feedback", 0);
    const Spectrum pure(play(69, 1, 4800 + kFft));
    EXPECT_LT(pure.elsewhereDb({440}), -80);

    restart();
    fm("Algorithm", kAdditive);
    fm("Mix", 0);
    fm("Feedback", 0.3f);
    const Spectrum bent(play(69, 1, 4800 + kFft));
    std::vector<double> harmonics;  // and the constant part the bent wave gains
    for (int k = 0; k * 440 < kRate / 2; ++k) harmonics.push_back(440.0 * k);
    EXPECT_LT(bent.elsewhereDb(harmonics), -60);
    double previous = bent.toneDb(440);
    for (int k = 2; k <= 6; ++k) {
        const double h = bent.toneDb(440.0 * k);
        EXPECT_GT(h, bent.toneDb(440) - 35) << "harmonic " << k;
        EXPECT_LT(h, previous) << "harmonic " << k;
        previous = h;
    }

    // Feeding back the mean of the last two values keeps a stronger setting
    // periodic too, with no buzz at half the sample rate.
    restart();
    fm("Algorithm", kAdditive);
    fm("Mix", 0);
    fm("Feedback", 0.4f);
    EXPECT_LT(Spectrum(play(69, 1, 4800 + kFft)).elsewhereDb(harmonics), -40);
}

// Modulator gain: "FM velocity" blends between fixed and proportional to the
// velocity, and each octave above middle C takes 3 dB off; carriers keep their
// level whatever the key and velocity.
TEST_F(FmSource, VelocityAndKeyScaleTheIndexOnly) {
    struct Case {
        int mode;
        float velocity;
        int note;
        float factor;
    };
    const Case cases[] = {
        {0, 0.25f, 60, 1},        {1, 0.25f, 60, 1 - 0.33f * 0.75f}, {2, 0.25f, 60, 1 - 0.66f * 0.75f},
        {3, 0.25f, 60, 0.25f},    {3, 1, 60, 1},                     {0, 1, 48, 1},
        {0, 1, 72, 1 / std::sqrt(2.0f)}, {0, 1, 84, 0.5f},           {3, 0.5f, 84, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " velocity " + std::to_string(c.velocity) + " note " +
                     std::to_string(c.note));
        restart();
        fm("Algorithm", kPairs);
        fm("Velocity", static_cast<float>(c.mode));
        play(c.note, c.velocity, 16);
        const FmVoice& v = synth->voices[0].fm[0];
        const FmSettings& f = synth->fmSettings[0];
        for (int j = 0; j < 6; j += 2) EXPECT_FLOAT_EQ(v.gain[j], f.level[j]) << "carrier " << j;
        for (int j = 1; j < 6; j += 2) EXPECT_NEAR(v.gain[j], f.level[j] * c.factor, 1e-6) << "modulator " << j;
    }

    // What a listener hears: with "Off" the velocity changes nothing at all,
    // with "High" a soft note is darker.
    auto note = [&](int mode, float velocity) {
        restart();
        fm("Algorithm", kStack);
        fm("Index", 0.5f);
        fm("Velocity", static_cast<float>(mode));
        return play(69, velocity, 4800);
    };
    EXPECT_EQ(note(0, 0.2f), note(0, 1));
    EXPECT_LT(brightness(note(3, 0.3f), 3600), 0.5 * brightness(note(3, 1), 3600));
}

// Modulators attack in 1 ms and decay towards their sustain; with its own
// envelope a carrier decays to silence; every operator envelope lets go in
// 0.3 s when the voice is released, whatever the amplitude envelope does.
TEST_F(FmSource, OperatorEnvelopesShapeBrightnessAndLevel) {
    auto stack = [&](float modEnv, int carrierEnv) {
        restart();
        set("osc1AmpRelease", 5);
        fm("Algorithm", kStack);
        fm("Index", 0.5f);
        fm("ModEnv", modEnv);
        fm("CarrierEnv", static_cast<float>(carrierEnv));
    };

    stack(0.3f, 0);  // decays over 0.13 s to 0.12
    std::vector<float> y = play(69, 1, 48000);
    const double early = brightness(y, 96), late = brightness(y, 24000);
    EXPECT_GT(early, 0.3);
    EXPECT_LT(late, 0.2 * early);

    stack(0.9f, 0);  // a longer decay to a higher sustain stays brighter
    EXPECT_GT(brightness(play(69, 1, 48000), 24000), 3 * late);

    // Release: the operators fade in 0.3 s while the amplitude envelope's 5 s
    // release barely starts, so the carrier sounds on without its sidebands.
    stack(0.9f, 0);
    y = play(69, 1, 24000);
    const double held = rms(y, 22800, 24000);
    EXPECT_GT(brightness(y, 22800), 0.1);
    synth->noteOff(69);
    y = render(24000);
    EXPECT_GT(brightness(y, 2400), 0.01);
    EXPECT_LT(brightness(y, 16800), 1e-3);
    EXPECT_GT(rms(y, 16800, 18000), 0.5 * held);

    // Own carrier envelope: 2 ms attack, then down to silence in 1.5 x the
    // modulators' decay time (0.1 s at this setting); the Amp choice holds.
    stack(0.2f, 1);
    y = play(69, 1, 24000);
    const double start = rms(y, 96, 192);
    EXPECT_LT(rms(y, 12000, 13200), 1e-3 * start);
    stack(0.2f, 0);
    y = play(69, 1, 24000);
    EXPECT_GT(rms(y, 12000, 13200), 0.5 * rms(y, 96, 192));
}

// A retriggered voice restarts its operator envelopes from where they are,
// with phases and feedback history kept; a fresh one starts from silence, its
// phases at 0, or spread by the note in Fixed mode.
TEST_F(FmSource, VoiceStartsResetTheOperators) {
    fm("Algorithm", kStack);
    fm("Feedback", 0.5f);
    play(69, 1, 24000);
    const FmVoice before = synth->voices[0].fm[0];
    ASSERT_EQ(before.stage[1], 1);
    ASSERT_GT(before.env[1], 0.1f);
    synth->noteOn(69, 1);  // the same key again: the same voice
    const FmVoice& after = synth->voices[0].fm[0];
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(after.stage[j], 0);
        EXPECT_EQ(after.env[j], before.env[j]);
        EXPECT_EQ(after.phase[j], before.phase[j]);
    }
    EXPECT_EQ(after.feedbackPrev1, before.feedbackPrev1);
    render(48);  // the attack takes the modulators back up within 1 ms
    EXPECT_EQ(synth->voices[0].fm[0].stage[1], 1);
    EXPECT_GT(synth->voices[0].fm[0].env[1], 0.99f);

    for (int mode : {kHarmonic, kFixed}) {
        restart();
        fm("Algorithm", kStack);
        fm("Feedback", 0.5f);
        fm("RatioMode", static_cast<float>(mode));
        set("osc1AmpRelease", 0.005f);
        play(50, 1, 4800);
        synth->noteOff(50);
        render(4800);
        ASSERT_EQ(synth->voices[0].state, VoiceState::kIdle);
        synth->noteOn(61, 1);
        const FmVoice& fresh = synth->voices[0].fm[0];
        const float start = mode == kFixed ? 61 * 0.618034f - std::floor(61 * 0.618034f) : 0.0f;
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(fresh.stage[j], 0);
            EXPECT_EQ(fresh.env[j], 0);
            EXPECT_EQ(fresh.phase[j], start);
        }
        EXPECT_EQ(fresh.feedbackPrev1, 0);
        EXPECT_EQ(fresh.feedbackPrev2, 0);
    }
}

// An operator that would pass 0.45 x the sample rate falls silent, and so does
// its modulation: no partial folds back below the Nyquist frequency.
TEST_F(FmSource, OperatorsAboveTheBandFallSilent) {
    const double top = 440 * std::pow(2.0, (127 - 69) / 12.0);  // 12.5 kHz
    fm("Algorithm", kAdditive);  // the second harmonic would be 25 kHz
    const Spectrum additive(play(127, 1, 4800 + kFft));
    EXPECT_GT(additive.toneDb(top), -0.1);

    restart();
    fm("Algorithm", kPairs);
    fm("Modulator", 0.4f);  // ratio 2: 25 kHz
    fm("Index", 1);
    const Spectrum pairs(play(127, 1, 4800 + kFft));
    EXPECT_GT(pairs.toneDb(top), -0.1);
    EXPECT_LT(pairs.elsewhereDb({top}), -80);
}

// No setting, key or controller drives the operators to NaN or beyond a sane
// level.
TEST_F(FmSource, ExtremeSettingsStayFinite) {
    for (int algorithm = 0; algorithm < kFmAlgorithmCount; ++algorithm)
        for (int mode : {kHarmonic, kFree, kFixed})
            for (float x : {0.0f, 1.0f}) {
                restart();
                fm("Algorithm", static_cast<float>(algorithm));
                fm("RatioMode", static_cast<float>(mode));
                fm("CarrierEnv", x);
                fm("Velocity", 3 * x);
                for (const char* c : {"Carrier", "Modulator", "Index", "Harmonics", "Feedback", "Detune", "Mix",
                                      "ModEnv"})
                    fm(c, x);
                set("modDest", 6);
                synth->modWheel = 1;
                synth->pitchBend = 2;
                synth->updateControl();
                for (int note : {0, 60, 127}) synth->noteOn(note, x);
                bool sane = true;
                for (float v : render(9600)) sane = sane && std::fabs(v) < 1.0f;  // false for a NaN too
                EXPECT_TRUE(sane) << fmAlgorithms[algorithm].name << " mode " << mode << " " << x;
            }
}

// The operator pass sample by sample, every operator of one sample before the
// next sample: the plain form of the arithmetic the engine's pass must
// reproduce bit for bit, whatever order it runs the work in.
void referenceFmPass(FmVoice& fm, const FmSettings& settings, bool released, const float* sine, float* out, int n) {
    const FmAlgorithm& a = fmAlgorithms[settings.algorithm];
    const float feedbackScale = 0.5f * settings.feedback;
    for (int t = 0; t < n; ++t) {
        float op[kFmOperatorCount] = {};
        float sum = 0;
        for (int j = kFmOperatorCount - 1; j >= 0; --j) {
            const bool carrier = (a.carriers >> j) & 1;
            float level = 1;
            if (!carrier || settings.ownCarrierEnv) {
                if (released) fm.stage[j] = 2;
                float e = fm.env[j];
                if (fm.stage[j] == 0) {
                    e += carrier ? settings.carAttackStep : settings.modAttackStep;
                    if (e >= 1) {
                        e = 1;
                        fm.stage[j] = 1;
                    }
                } else if (fm.stage[j] == 1) {
                    const float target = carrier ? 0.0f : settings.modSustain;
                    e = target + (e - target) * (carrier ? settings.carDecayCoef : settings.modDecayCoef);
                } else {
                    e *= settings.releaseCoef;
                }
                if (e < 1e-6f) e = 0;
                fm.env[j] = level = e;
            }
            float x = fm.phase[j];
            for (int m = 0; m < kFmOperatorCount; ++m)
                if ((a.mods[j] >> m) & 1) x += op[m];
            float v;
            if (j == a.feedback) {
                x += feedbackScale * (fm.feedbackPrev1 + fm.feedbackPrev2);
                float y = x * 2048.0f;
                const float k = std::floor(y);
                const int i = static_cast<int>(k) & 2047;
                v = sine[i] + (y - k) * (sine[i + 1] - sine[i]);
                fm.feedbackPrev2 = fm.feedbackPrev1;
                fm.feedbackPrev1 = v;
            } else {
                float y = x * 2048.0f;
                const float k = std::floor(y);
                const int i = static_cast<int>(k) & 2047;
                v = sine[i] + (y - k) * (sine[i + 1] - sine[i]);
            }
            op[j] = v * fm.gain[j] * level;
            if (carrier) sum += op[j];
            fm.phase[j] += fm.step[j];
            if (fm.phase[j] >= 1) fm.phase[j] -= 1;
        }
        out[t] = sum;
    }
}

// The operator kernel, on whatever vector path this processor takes and in
// each of its forms by name (the AVX2 lanes where the processor has them),
// against the table read written out: phases of both signs and every size,
// whole table steps, the guard's edges, infinities and NaN, every tail length.
TEST(FmOperatorBlock, MatchesThePlainTableRead) {
    using Kernel = void (*)(const float*, float*, const float*, float, int);
    std::vector<Kernel> forms = {fmOperatorBlock, fmOperatorBlockPlain};
    if (__builtin_cpu_supports("avx2")) forms.push_back(fmOperatorBlockLanes);
    const float* sine = WavetableBank::get()->sine.data();
    std::vector<float> phases = {0, -0.0f, 0.5f, -0.5f, 1, -1, 1.0f / 2048, -1.0f / 2048, 0.99999994f, -0.99999994f,
                                 524287.9f, -524288.0f, 524288.0f, 600000.0f, -1e9f, 1e30f,
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (int k = 0; k < 4000; ++k) phases.push_back(std::sin(0.37f * static_cast<float>(k)) * (1 + k % 7) * 3.3f);
    for (Kernel form : forms)
        for (int n : {1, 7, 8, 9, 15, 16}) {
            for (size_t from = 0; from + static_cast<size_t>(n) <= phases.size(); from += static_cast<size_t>(n)) {
                float x[16], level[16];
                for (int t = 0; t < n; ++t) {
                    x[t] = phases[from + static_cast<size_t>(t)];
                    level[t] = 0.25f + 0.05f * static_cast<float>(t);
                }
                form(sine, x, level, 0.7f, n);
                for (int t = 0; t < n; ++t) {
                    float y = phases[from + static_cast<size_t>(t)] * 2048.0f;
                    if (!(std::fabs(y) < 1073741824.0f)) y = 0;
                    const float whole = std::floor(y);
                    const int i = static_cast<int>(whole) & 2047;
                    const float want = (sine[i] + (y - whole) * (sine[i + 1] - sine[i])) * 0.7f * level[t];
                    ASSERT_TRUE(sameBits(x[t], want)) << phases[from + static_cast<size_t>(t)] << " n " << n;
                }
            }
        }
}

// Every algorithm, with and without carrier envelopes, through attack, decay
// and release, in whole and partial sub-blocks: the engine's operator pass
// gives the reference's samples and states exactly.
TEST_F(FmSource, OperatorPassMatchesThePlainForm) {
    const float* sine = synth->bank->sine.data();
    for (int algorithm = 0; algorithm < kFmAlgorithmCount; ++algorithm)
        for (int ownEnv : {0, 1}) {
            restart();
            fm("Algorithm", static_cast<float>(algorithm));
            fm("CarrierEnv", static_cast<float>(ownEnv));
            fm("Index", 0.8f);
            fm("Feedback", 0.7f);
            fm("ModEnv", 0.2f);
            fm("Harmonics", 0.3f);
            fm("Detune", 0.5f);
            synth->updateControl();
            synth->noteOn(48, 0.9f);
            synth->noteOn(79, 0.5f);
            int compared = 0, released = 0;
            for (int tick = 0; tick < 600; ++tick) {
                if (tick == 400) synth->noteOff(48);
                synth->updateControl();
                const int n = tick % 3 == 0 ? kControlInterval : tick % 3 == 1 ? 5 : 11;
                for (Voice& v : synth->voices) {
                    if (v.state == VoiceState::kIdle) continue;
                    FmVoice expected = v.fm[synth->setup.slotSource[0]];
                    float want[kControlInterval], got[kControlInterval];
                    referenceFmPass(expected, synth->fmSettings[synth->setup.slotSource[0]],
                                    v.state == VoiceState::kReleased, sine, want, n);
                    synth->renderFm(v, 0, got, n);
                    const FmVoice& fmNow = v.fm[synth->setup.slotSource[0]];
                    bool same = sameBits(expected.feedbackPrev1, fmNow.feedbackPrev1) &&
                                sameBits(expected.feedbackPrev2, fmNow.feedbackPrev2);
                    for (int t = 0; t < n; ++t) same = same && sameBits(want[t], got[t]);
                    for (int j = 0; j < kFmOperatorCount; ++j)
                        same = same && sameBits(expected.phase[j], fmNow.phase[j]) &&
                               sameBits(expected.env[j], fmNow.env[j]) && expected.stage[j] == fmNow.stage[j];
                    ASSERT_TRUE(same) << fmAlgorithms[algorithm].name << " own env " << ownEnv << " tick " << tick;
                    ++compared;
                    released += v.state == VoiceState::kReleased;
                }
            }
            EXPECT_GT(compared, 1000);
            EXPECT_GT(released, 0) << "the release was not reached";
        }
}

// A held note bent to another key, or switched to another algorithm, sounds
// as a note played there: the key scaling kept from tick to tick follows the
// pitch and the operators' roles. Brightness shows the modulators' share,
// loudness the carriers'.
TEST_F(FmSource, AHeldNoteBentOrSwitchedSoundsAsANotePlayedThere) {
    constexpr int kBefore = 2400, kAfter = 4800;
    // Note `note` held through a change after kBefore samples; the rest.
    auto held = [&](int note, float bend, int from, int to, float index) {
        restart();
        fm("Algorithm", static_cast<float>(from));
        fm("Index", index);
        play(note, 1, kBefore);
        synth->pitchBend = bend;
        fm("Algorithm", static_cast<float>(to));
        return render(kAfter);
    };
    auto played = [&](int note, int algorithm, float index) {
        restart();
        fm("Algorithm", static_cast<float>(algorithm));
        fm("Index", index);
        const std::vector<float> y = play(note, 1, kBefore + kAfter);
        return std::vector<float>(y.begin() + kBefore, y.end());
    };
    constexpr size_t kFrom = kAfter - 1200;
    // Note 69 (440 Hz) reached from an octave above and below.
    const double there = brightness(played(69, kStack, 0.5f), kFrom);
    for (const auto& [note, bend] : {std::pair{81, -12.0f}, std::pair{57, 12.0f}}) {
        SCOPED_TRACE("note " + std::to_string(note));
        EXPECT_NEAR(brightness(held(note, bend, kStack, kStack, 0.5f), kFrom) / there, 1, 0.02);
    }
    // At index 0 only the carriers sound; three of them in Pairs where Stack
    // has one, two of them its modulators before.
    const double loud = rms(played(84, kPairs, 0), kFrom, kAfter);
    EXPECT_NEAR(20 * std::log10(rms(held(84, 0, kStack, kPairs, 0), kFrom, kAfter) / loud), 0, 0.05);
}
