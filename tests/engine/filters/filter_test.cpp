#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"

using namespace corvalune;

namespace {

constexpr double kRate = 48000;

// Steady-state gain (dB) and phase (radians) of a per-sample process at one
// frequency: a sine runs through it long enough to settle, then a least-squares
// fit of sine and cosine reads the output.
struct Response {
    double db;
    double phase;
};

template <class F>
Response measure(F&& process, double hz, int settle = 4800, int length = 4800) {
    const double w = 2 * kPiD * hz / kRate;
    for (int n = 0; n < settle; ++n) process(static_cast<float>(std::sin(w * n)));
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int n = settle; n < settle + length; ++n) {
        const double s = std::sin(w * n), c = std::cos(w * n);
        const double y = process(static_cast<float>(s));
        EXPECT_TRUE(std::isfinite(y));
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y * s;
        yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;  // y ~ a sin + b cos
    const double b = (yc * ss - ys * sc) / det;
    return {20 * std::log10(std::hypot(a, b) + 1e-30), std::atan2(b, a)};
}

double wrapPhase(double x) { return std::remainder(x, 2 * kPiD); }

// One filter of the sum, settled for a voice through the engine's own path.
struct FilterFixture : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    Voice voice;
    float noMod[4] = {};

    void SetUp() override { voice.note = 60; }

    void set(int base, const char* tail, float value) {
        const std::string id = std::string(base == kSumFilterAIndex ? "filter1" : "filter2") + tail;
        const int index = paramIndex(id.c_str());
        ASSERT_GE(index, 0) << id;
        synth->setParam(index, value);
    }

    FilterUnit& unit(int base) { return synth->filterUnits[base == kSumFilterAIndex ? kSumFilterA : kSumFilterB]; }
    FilterVoice& filter(int base) { return voice.filters[base == kSumFilterAIndex ? kSumFilterA : kSumFilterB]; }

    // One control tick of this filter: the unit update, then the voice's settling.
    void settle(int base = kSumFilterAIndex, const float* mod = nullptr, uint8_t flags = 0, float extraOctaves = 0,
                float extraPosition = 0) {
        synth->updateFilterUnit(unit(base), base);
        synth->settleFilter(voice, filter(base), unit(base), base, mod ? mod : noMod, flags, extraOctaves,
                            extraPosition);
    }

    void configure(int type, float cutoff, float res, float key = 0, int base = kSumFilterAIndex) {
        set(base, "On", 1);
        set(base, "Type", static_cast<float>(type));
        set(base, "Cutoff", cutoff);
        set(base, "Res", res);
        set(base, "Key", key);
    }

    Response response(double hz, int base = kSumFilterAIndex) {
        FilterVoice& f = filter(base);
        f.channel[0] = FilterChannel{};
        return measure([&](float x) { return FilterVoice::tick(f, f.channel[0], x); }, hz);
    }

    Response pairResponse(int routing, double hz) {
        FilterVoice& a = filter(kSumFilterAIndex);
        FilterVoice& b = filter(kSumFilterBIndex);
        a.channel[0] = b.channel[0] = FilterChannel{};
        return measure([&](float x) { return filterPair(a, b, routing, 0, x); }, hz);
    }
};

}  // namespace

using Filters = FilterFixture;

// The ten types as a listener hears them: gain at and away from the cutoff.
TEST_F(Filters, ResponseOfEachType) {
    struct Case {
        int type;
        float cutoff, res;
        double hz, db, tolerance;
    };
    const Case cases[] = {
        // LP 12: -3.25 dB at the cutoff when open (k = 1.4542), +28 dB at full resonance (k = 0.04).
        {1, 1000, 0, 1000, -3.252, 0.02},
        {1, 1000, 1, 1000, 27.959, 0.05},
        {1, 1000, 0, 100, -0.005, 0.02},
        {1, 1000, 0, 4000, -24.506, 0.05},
        // LP 24: the second stage (k = 1.4142) adds -3 dB at the cutoff and doubles the slope.
        {0, 1000, 0, 1000, -6.263, 0.02},
        {0, 1000, 1, 1000, 24.949, 0.05},
        {0, 1000, 0, 4000, -48.982, 0.1},
        // BP: unity at its centre at any resonance.
        {2, 1000, 0, 1000, 0.0, 0.02},
        {2, 1000, 1, 1000, 0.0, 0.05},
        {2, 1000, 1, 2000, -31.546, 0.05},
        // HP.
        {3, 1000, 0, 1000, -3.252, 0.02},
        {3, 1000, 0, 100, -40.03, 0.1},
        {3, 1000, 0, 8000, -0.007, 0.02},
        // Notch: passes away from the cutoff.
        {4, 1000, 0, 900, -16.831, 0.05},
        {4, 1000, 0, 100, -0.092, 0.02},
        {4, 1000, 0, 10000, -0.067, 0.02},
        // Peak: 36 (r - 0.5) dB at the cutoff, flat at 0.5.
        {5, 1000, 1, 1000, 18.0, 0.02},
        {5, 1000, 0, 1000, -18.0, 0.02},
        {5, 1000, 0.5f, 1000, 0.0, 0.01},
        {5, 1000, 1, 2000, 3.955, 0.02},  // the width: an octave up keeps 4 of the 18 dB
        {5, 1000, 0, 2000, -3.955, 0.02},
        {5, 1000, 0.5f, 5000, 0.0, 0.01},
        // Shelves: the full gain on their side, 0 dB on the other.
        {6, 1000, 1, 50, 18.0, 0.02},
        {6, 1000, 0, 50, -18.0, 0.02},
        {6, 1000, 1, 10000, 0.002, 0.02},
        {6, 1000, 0.5f, 300, 0.0, 0.01},
        {7, 1000, 1, 10000, 17.998, 0.02},
        {7, 1000, 0, 15000, -18.0, 0.02},
        {7, 1000, 1, 50, 0.0, 0.02},
        // Cutoffs past the top settle at the top: BP centred on 20 kHz at 48 kHz.
        {2, 20000, 0.5f, 20000, 0.0, 0.05},
    };
    for (const Case& c : cases) {
        configure(c.type, c.cutoff, c.res);
        settle();
        EXPECT_FALSE(filter(kSumFilterAIndex).bypass);
        EXPECT_NEAR(response(c.hz).db, c.db, c.tolerance)
            << "type " << c.type << " cutoff " << c.cutoff << " res " << c.res << " at " << c.hz << " Hz";
    }

    configure(4, 1000, 0);
    settle();
    EXPECT_LT(response(1000).db, -50) << "notch depth";
}

TEST_F(Filters, LowPassBypassesItselfNearTheTopAndAnOffFilterPassesUnchanged) {
    configure(1, 20000, 0);  // maxCutoff is 20000 at 48 kHz
    settle();
    EXPECT_TRUE(filter(kSumFilterAIndex).bypass);
    configure(0, 20000, 0);
    settle();
    EXPECT_TRUE(filter(kSumFilterAIndex).bypass);
    configure(1, 19000, 0);
    settle();
    EXPECT_FALSE(filter(kSumFilterAIndex).bypass);
    configure(3, 20000, 0);
    settle();
    EXPECT_FALSE(filter(kSumFilterAIndex).bypass) << "only the low-passes open up";

    // Lower rates lower the top: at 22050 Hz, 0.45 of the rate.
    synth->prepare(22050);
    configure(1, 9900, 0);
    settle();
    EXPECT_TRUE(filter(kSumFilterAIndex).bypass);
    configure(1, 9000, 0);
    settle();
    EXPECT_FALSE(filter(kSumFilterAIndex).bypass);
    synth->prepare(kRate);

    // Off: bypassed, the envelope stands still and the LFOs do not move.
    configure(1, 1000, 0);
    set(kSumFilterAIndex, "LfoADepth", 1);
    set(kSumFilterAIndex, "Attack", 1);
    attackFromCurrent(filter(kSumFilterAIndex).envelope);
    settle();
    const Envelope before = filter(kSumFilterAIndex).envelope;
    const float lfoPhase = unit(kSumFilterAIndex).lfo1.phase;
    EXPECT_GT(before.level, 0);
    EXPECT_GT(lfoPhase, 0);
    set(kSumFilterAIndex, "On", 0);
    for (int t = 0; t < 10; ++t) settle();
    EXPECT_TRUE(filter(kSumFilterAIndex).bypass);
    EXPECT_EQ(filter(kSumFilterAIndex).envelope.level, before.level);
    EXPECT_EQ(filter(kSumFilterAIndex).envelope.time, before.time);
    EXPECT_EQ(unit(kSumFilterAIndex).lfo1.phase, lfoPhase);

    FilterVoice& a = filter(kSumFilterAIndex);
    FilterVoice& b = filter(kSumFilterBIndex);
    b.bypass = true;
    const FilterChannel stateBefore = a.channel[0];
    for (float x : {0.5f, -0.25f, 1e-3f}) EXPECT_EQ(filterPair(a, b, 0, 0, x), x);
    EXPECT_EQ(std::memcmp(&stateBefore, &a.channel[0], sizeof(FilterChannel)), 0);
}

// The cutoff a voice hears: key tracking from note, tune and bend, and the
// per-voice values that replace the parameters.
TEST_F(Filters, KeyTrackingAndPerVoiceValuesMoveTheCutoff) {
    struct Case {
        int note;
        float key, tune, bend;
        float mod[4];
        uint8_t flags;
        double expectedHz;
    };
    const Case cases[] = {
        {72, 1, 0, 0, {}, 0, 2000},
        {84, 0.5f, 0, 0, {}, 0, 2000},
        {48, 1, 0, 0, {}, 0, 500},
        {60, 1, 10, 2, {}, 0, 2000},
        {96, 0, 0, 0, {}, 0, 1000},
        {72, 0, 0, 0, {3000, 0, 1, 0}, 1 | 4, 6000},
        {60, 1, 0, 0, {}, 0, 1000},
    };
    for (const Case& c : cases) {
        configure(1, 1000, 0, c.key);
        voice.note = c.note;
        synth->smoothedTune = c.tune;
        synth->pitchBend = c.bend;
        settle(kSumFilterAIndex, c.mod, c.flags);
        // At its cutoff an open LP 12 is 3.25 dB down; a semitone off it is not.
        EXPECT_NEAR(response(c.expectedHz).db, -3.252, 0.03) << "note " << c.note << " key " << c.key;
        EXPECT_GT(std::fabs(response(c.expectedHz * 1.06).db + 3.252), 0.3);
    }
    synth->smoothedTune = 0;
    synth->pitchBend = 0;

    // Mod wheel octaves and the per-voice resonance.
    voice.note = 60;
    configure(1, 1000, 0);
    settle(kSumFilterAIndex, nullptr, 0, 2.0f);
    EXPECT_NEAR(response(4000).db, -3.252, 0.03);
    const float mod[4] = {0, 1, 0, 0};
    settle(kSumFilterAIndex, mod, 2);
    EXPECT_NEAR(response(1000).db, 27.959, 0.05);
}

TEST_F(Filters, EnvelopeSweepsTheCutoff) {
    configure(1, 100, 0);
    set(kSumFilterAIndex, "Env", 0.5f);  // four octaves at full level
    set(kSumFilterAIndex, "Attack", 0.001f);
    set(kSumFilterAIndex, "AttackCurve", 0);
    set(kSumFilterAIndex, "Sustain", 1);
    set(kSumFilterAIndex, "Release", 0.1f);
    set(kSumFilterAIndex, "ReleaseCurve", 0);

    // Idle envelope: the set cutoff.
    settle();
    EXPECT_NEAR(response(100).db, -3.252, 0.03);

    attackFromCurrent(filter(kSumFilterAIndex).envelope);
    for (int t = 0; t < 4; ++t) settle();
    EXPECT_EQ(filter(kSumFilterAIndex).envelope.level, 1);
    EXPECT_NEAR(response(1600).db, -3.252, 0.03);

    // A 0.1 s linear release is over after 300 ticks: back to 100 Hz.
    releaseFromCurrent(filter(kSumFilterAIndex).envelope);
    for (int t = 0; t < 150; ++t) settle();
    EXPECT_NEAR(response(400).db, -3.252, 0.05) << "half way down: two octaves";
    for (int t = 0; t < 160; ++t) settle();
    EXPECT_EQ(filter(kSumFilterAIndex).envelope.stage, EnvelopeStage::kIdle);
    EXPECT_NEAR(response(100).db, -3.252, 0.03);

    // A negative amount from 20 kHz falls eight octaves, but never below 20 Hz.
    configure(3, 20000, 0);
    set(kSumFilterAIndex, "Env", -1);
    attackFromCurrent(filter(kSumFilterAIndex).envelope);
    for (int t = 0; t < 4; ++t) settle();
    EXPECT_NEAR(response(78.125).db, -3.252, 0.03);
    configure(3, 1000, 0);
    for (int t = 0; t < 4; ++t) settle();
    EXPECT_NEAR(response(20).db, -3.252, 0.03);
}

// The filter's own LFOs feed the four destinations, each scaled by its depth.
TEST_F(Filters, LfosFeedTheirDestinations) {
    configure(1, 1000, 0.9f);
    set(kSumFilterAIndex, "LfoAShape", 2);  // saw up
    set(kSumFilterAIndex, "LfoARate", 10);
    set(kSumFilterAIndex, "LfoADepth", 0.5f);
    struct Case {
        int dest;
        float FilterUnit::*offset;
        float scale;
    };
    const Case cases[] = {
        {0, &FilterUnit::cutoffOffset, 4},
        {1, &FilterUnit::resonanceOffset, 1},
        {2, &FilterUnit::keyOffset, 1},
        {3, &FilterUnit::envelopeOffset, 1},
    };
    for (const Case& c : cases) {
        set(kSumFilterAIndex, "LfoADest", static_cast<float>(c.dest));
        FilterLfo expected = unit(kSumFilterAIndex).lfo1;
        const float v = expected.step(10, 2, false, false, 16, 48000);
        settle();
        const FilterUnit& u = unit(kSumFilterAIndex);
        EXPECT_FLOAT_EQ(u.*c.offset, c.scale * 0.5f * v) << "destination " << c.dest;
        EXPECT_EQ(u.resonanceModulated, c.dest == 1);
        EXPECT_EQ(u.lfo1.phase, expected.phase);
    }

    // A depth of 0 holds the LFO still.
    set(kSumFilterAIndex, "LfoADepth", 0);
    const float phase = unit(kSumFilterAIndex).lfo1.phase;
    settle();
    EXPECT_EQ(unit(kSumFilterAIndex).lfo1.phase, phase);
    EXPECT_EQ(unit(kSumFilterAIndex).cutoffOffset, 0);

    // A square on the resonance at full depth pins it at 1: the sharpest peak.
    set(kSumFilterAIndex, "LfoADepth", 1);
    set(kSumFilterAIndex, "LfoADest", 1);
    set(kSumFilterAIndex, "LfoAShape", 4);
    set(kSumFilterAIndex, "LfoAPolarity", 1);
    set(kSumFilterAIndex, "LfoARate", 0.02f);
    for (int t = 0; t < 200; ++t) settle();  // the square's 3 ms glide is long done
    EXPECT_NEAR(response(1000).db, 27.959, 0.05);
}

TEST_F(Filters, VoxSpeaksTheFiveVowels) {
    const double formants[5][3] = {
        {800, 1150, 2900}, {400, 1900, 2750}, {280, 2200, 2950}, {450, 800, 2830}, {325, 700, 2700},
    };
    configure(9, 20, 0.5f, 1);  // wet 1: the pure formant sound
    for (int v = 0; v < 5; ++v) {
        settle(kSumFilterAIndex, nullptr, 0, 0, 0.25f * v);
        for (int j = 0; j < 3; ++j) {
            const double f = formants[v][j];
            const double peak = response(f).db;
            EXPECT_GT(peak - response(f * 0.8).db, 3) << "vowel " << v << " formant " << j;
            EXPECT_GT(peak - response(f * 1.25).db, 3) << "vowel " << v << " formant " << j;
        }
        // The first formant is the strongest: 4 x its unit band-pass.
        EXPECT_NEAR(response(formants[v][0]).db, 12.04, 1.0) << "vowel " << v;
    }

    // The key track is the wet amount: 0 passes the input exactly.
    configure(9, 20, 0.5f, 0);
    settle();
    FilterVoice& f = filter(kSumFilterAIndex);
    for (float x : {0.3f, -0.7f, 0.01f}) EXPECT_EQ(FilterVoice::tick(f, f.channel[0], x), x);

    // Past U the vowels run back: 1.25 sounds exactly like 0.75, -0.25 like 0.25.
    configure(9, 20, 0.5f, 1);
    auto render = [&](float position) {
        settle(kSumFilterAIndex, nullptr, 0, 0, position);
        f.channel[0] = FilterChannel{};
        std::vector<float> out;
        for (int n = 0; n < 512; ++n) out.push_back(FilterVoice::tick(f, f.channel[0], n == 0 ? 1.0f : 0.0f));
        return out;
    };
    EXPECT_EQ(render(1.25f), render(0.75f));
    EXPECT_EQ(render(-0.25f), render(0.25f));

    // The resonance shifts the formants: at 1 one octave up, at 0 one octave down.
    set(kSumFilterAIndex, "Res", 1);
    settle();
    EXPECT_GT(response(1600).db - response(1280).db, 3);
    set(kSumFilterAIndex, "Res", 0);
    settle();
    EXPECT_GT(response(400).db - response(320).db, 3);

    // Key tracking does not move the vowels; the cutoff LFO moves the position
    // by an eighth per octave.
    set(kSumFilterAIndex, "Res", 0.5f);
    const auto atA = render(0.0f);
    voice.note = 96;
    EXPECT_EQ(render(0.0f), atA);
    set(kSumFilterAIndex, "LfoADepth", 0.5f);
    set(kSumFilterAIndex, "LfoAShape", 4);
    set(kSumFilterAIndex, "LfoAPolarity", 1);
    set(kSumFilterAIndex, "LfoARate", 0.02f);
    for (int t = 0; t < 200; ++t) settle();
    EXPECT_NEAR(unit(kSumFilterAIndex).cutoffOffset, 2, 1e-4);  // a quarter: vowel E
    const double e = response(1900).db;
    EXPECT_GT(e - response(1900 * 0.8).db, 3);
    EXPECT_GT(e - response(2200).db, 3) << "vowel E, not I";
    EXPECT_NE(atA, render(0.0f));
}

TEST_F(Filters, AllPassTurnsThePhaseAndKeepsTheLevel) {
    configure(8, 20, 0);
    const double freqs[] = {200, 1000, 5000, 15000};
    double reference[4];
    settle();  // position 0: theta 0, chain A delayed
    for (int i = 0; i < 4; ++i) {
        const Response r = response(freqs[i]);
        EXPECT_NEAR(r.db, 0, 0.01) << freqs[i];
        reference[i] = r.phase;
    }
    // The mod wheel's octaves turn it: a quarter of a turn per octave. The two
    // chains stay 90 degrees apart within about a degree, so a turned output
    // keeps its level within a tenth of a dB.
    for (double turns : {0.125, 0.25, 0.6}) {
        settle(kSumFilterAIndex, nullptr, 0, static_cast<float>(4 * turns));
        for (int i = 0; i < 4; ++i) {
            const Response r = response(freqs[i]);
            EXPECT_NEAR(r.db, 0, 0.1) << turns << " turns at " << freqs[i];
            EXPECT_NEAR(wrapPhase(reference[i] - r.phase), wrapPhase(2 * kPiD * turns), 0.02)
                << turns << " turns at " << freqs[i];
        }
    }
    // The envelope has no hold on it.
    set(kSumFilterAIndex, "Env", 1);
    set(kSumFilterAIndex, "Attack", 0.001f);
    attackFromCurrent(filter(kSumFilterAIndex).envelope);
    for (int t = 0; t < 4; ++t) settle();
    EXPECT_NEAR(wrapPhase(reference[1] - response(1000).phase), 0, 1e-3);
}

// Series multiplies the responses; parallel adds the outputs.
TEST_F(Filters, PairsRunInSeriesOrInParallel) {
    configure(1, 1000, 0, 0, kSumFilterAIndex);
    configure(3, 1000, 0, 0, kSumFilterBIndex);
    settle(kSumFilterAIndex);
    settle(kSumFilterBIndex);
    EXPECT_NEAR(pairResponse(0, 1000).db, -6.504, 0.03);
    EXPECT_LT(pairResponse(0, 100).db, -39);
    EXPECT_LT(pairResponse(0, 10000).db, -39);
    // Low-pass plus high-pass at the same cutoff: in phase away from it,
    // cancelling at it.
    EXPECT_LT(pairResponse(1, 1000).db, -50);
    EXPECT_NEAR(pairResponse(1, 100).db, -0.092, 0.02);
    EXPECT_NEAR(pairResponse(1, 10000).db, -0.067, 0.02);

    // Only one filter running: that filter alone, whatever the routing.
    set(kSumFilterBIndex, "On", 0);
    settle(kSumFilterBIndex);
    for (int routing : {0, 1}) EXPECT_NEAR(pairResponse(routing, 1000).db, -3.252, 0.02);
    set(kSumFilterBIndex, "On", 1);
    set(kSumFilterAIndex, "Cutoff", 20000);  // the low-pass opens and steps aside
    settle(kSumFilterAIndex);
    settle(kSumFilterBIndex);
    EXPECT_FALSE(filterPairActive(filter(kSumFilterAIndex), filter(kSumFilterAIndex)));
    EXPECT_TRUE(filterPairActive(filter(kSumFilterAIndex), filter(kSumFilterBIndex)));
    for (int routing : {0, 1}) EXPECT_NEAR(pairResponse(routing, 1000).db, -3.252, 0.02);
    for (int routing : {0, 1}) EXPECT_NEAR(pairResponse(routing, 100).db, -40.03, 0.1);
}

// Left and right run on their own states: silence on one side stays silence.
TEST_F(Filters, StereoChannelsKeepTheirOwnStates) {
    configure(1, 1000, 1, 0, kSumFilterAIndex);
    configure(2, 3000, 0.5f, 0, kSumFilterBIndex);
    settle(kSumFilterAIndex);
    settle(kSumFilterBIndex);
    FilterVoice& a = filter(kSumFilterAIndex);
    FilterVoice& b = filter(kSumFilterBIndex);
    FilterVoice mono = a, monoB = b;
    for (int n = 0; n < 2000; ++n) {
        float l = static_cast<float>(std::sin(0.13 * n)), r = 0;
        const float expected = filterPair(mono, monoB, 0, 0, l);
        filterPairStereo(a, b, 0, l, r);
        ASSERT_EQ(l, expected);
        ASSERT_EQ(r, 0.0f);
    }
}

// A low-pass its envelope opens past the top stands bypassed for a while;
// when the envelope brings it back it carries on from the signal it passes,
// not from the states it held when it opened (a step: a click), sample by
// sample and in a batch alike.
TEST_F(Filters, ALowPassBackFromStandingOpenDoesNotClick) {
    configure(0, 4000, 0);
    set(kSumFilterAIndex, "Env", 0.3f);  // 2.4 octaves: past the top at full level
    set(kSumFilterAIndex, "Attack", 0.3f);
    set(kSumFilterAIndex, "Decay", 1);
    set(kSumFilterAIndex, "Sustain", 0.6f);
    FilterVoice& a = filter(kSumFilterAIndex);
    FilterVoice& b = filter(kSumFilterBIndex);  // never settled: bypassed
    constexpr double kHz = 110, kAmplitude = 0.5;
    const double steepest = kAmplitude * 2 * kPiD * kHz / kRate;  // the sine's own largest step
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "in a batch" : "sample by sample");
        a.channel[0] = FilterChannel{};
        a.envelope = Envelope{};
        attackFromCurrent(a.envelope);
        bool stoodOpen = false;
        float previous = 0, largest = 0;
        for (int block = 0, t0 = 0; block < 3 * kRate / 2 / 16; ++block, t0 += 16) {
            settle();
            stoodOpen = stoodOpen || a.bypass;
            float x[16], scratch[16];
            for (int t = 0; t < 16; ++t) x[t] = static_cast<float>(kAmplitude * std::sin(2 * kPiD * kHz * (t0 + t) / kRate));
            if (batched) {
                FilterBatch batch;
                batch.addPair(a, b, 0, 0, x, scratch, 16);
                batch.run(16);
            } else {
                for (float& v : x) v = filterPair(a, b, 0, 0, v);
            }
            for (float v : x) {
                if (block > 0) largest = std::max(largest, std::fabs(v - previous));
                previous = v;
            }
        }
        ASSERT_TRUE(stoodOpen);
        ASSERT_FALSE(a.bypass);
        EXPECT_LT(largest, 1.5 * steepest);
    }
}

// Filters run side by side in a batch give, bit for bit, what each gives
// alone sample by sample: every type, both routings, bypassed members, runs
// shorter and longer than the lanes' block.
TEST(FilterBatch, SideBySideEqualsOneByOne) {
    constexpr int kPairs = 15;
    // Filter A and B types of each pair: every type, Vox lanes side by side
    // with their wet amounts below 1, at 1, and mixed, and pairs of one type
    // (in series, B chains on A's lanes unless it comes back from rest).
    constexpr int kTypes[2][kPairs] = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 0, 3, 8},
                                       {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8, 0, 3, 8}};
    FilterVoice batched[kPairs][2], alone[kPairs][2];
    int32_t routing[kPairs];
    for (int p = 0; p < kPairs; ++p) {
        routing[p] = p % 2;
        for (int m = 0; m < 2; ++m) {
            FilterVoice& f = batched[p][m];
            const float key = kTypes[m][p] == 9 && p != 11 ? 1.0f : 0.2f + 0.1f * m;
            f.setCoefficients(kTypes[m][p], 300.0f + 900.0f * p + 500.0f * m, 0.08f * p, 0.1f * p + 0.3f * m, 20000,
                              48000, key);
            f.bypass = (p == 4 && m == 0) || (p == 6 && m == 1);
            f.channel[0].fromRest = p == 14 && m == 1;
            alone[p][m] = f;
        }
    }
    std::vector<float> signal[kPairs], reference[kPairs];
    int at = 0;
    for (int n : {16, 13, 1, 100, 16}) {
        FilterBatch batch;
        float scratch[kPairs][100];
        for (int p = 0; p < kPairs; ++p) {
            signal[p].resize(n);
            reference[p].resize(n);
            for (int t = 0; t < n; ++t)
                signal[p][t] = reference[p][t] = static_cast<float>(std::sin(0.37 * (at + t) * (p + 1)));
            batch.addPair(batched[p][0], batched[p][1], routing[p], p % 2, signal[p].data(), scratch[p], n);
            for (int t = 0; t < n; ++t)
                reference[p][t] = filterPair(alone[p][0], alone[p][1], routing[p], p % 2, reference[p][t]);
        }
        batch.run(n);
        for (int p = 0; p < kPairs; ++p)
            for (int t = 0; t < n; ++t)
                ASSERT_EQ(signal[p][t], reference[p][t]) << "pair " << p << " sample " << at + t;
        at += n;
    }
    for (int p = 0; p < kPairs; ++p)
        for (int m = 0; m < 2; ++m)
            EXPECT_EQ(std::memcmp(&batched[p][m].channel, &alone[p][m].channel, sizeof alone[p][m].channel), 0);
}

namespace {

void setParam(Synth& synth, const std::string& id, float value) {
    const int index = paramIndex(id.c_str());
    ASSERT_GE(index, 0) << id;
    synth.setParam(index, value);
}

// Eight sources and both sum filters all of one type (Vox or All-pass), their
// LFOs moving, keys struck at different times so the voices' envelopes meet at
// the sustain. Envelope 1 moves one source filter's cutoff in each voice on its
// own, so that the voices of that unit do not share their set-up.
std::unique_ptr<Synth> sharedSetUpPatch(int type) {
    auto synth = std::make_unique<Synth>();
    setParam(*synth, "oscCount", 7);
    auto filter = [&](const std::string& prefix, int n) {
        setParam(*synth, prefix + "On", 1);
        setParam(*synth, prefix + "Type", static_cast<float>(type));
        setParam(*synth, prefix + "Cutoff", 300.0f + 400.0f * static_cast<float>(n));
        setParam(*synth, prefix + "Res", 0.3f);
        setParam(*synth, prefix + "Key", 0.6f);
        setParam(*synth, prefix + "Env", 0.4f);
        setParam(*synth, prefix + "Decay", 0.05f);
        setParam(*synth, prefix + "LfoADepth", n % 3 == 0 ? 0.3f : 0.0f);
    };
    for (int s = 0; s < 8; ++s) {
        const std::string osc = "osc" + std::to_string(s + 1);
        setParam(*synth, osc + "On", 1);
        setParam(*synth, osc + "Wave", static_cast<float>(12 + s));
        filter(osc + "Filter1", s);
        filter(osc + "Filter2", s + 1);
    }
    filter("filter1", 2);
    filter("filter2", 3);
    synth->setModTarget(0, paramIndex("filter1Cutoff"));
    synth->setModTarget(4, paramIndex("osc2Filter1Cutoff"));
    // An LFO moves one unit's decay and sustain, and so its envelope rates, every tick.
    synth->setModTarget(2, paramIndex("osc3Filter1Decay"));
    synth->setModTarget(3, paramIndex("osc3Filter2Sustain"));
    setParam(*synth, "lfo3Depth", 0.4f);
    setParam(*synth, "lfo3Rate", 5);
    setParam(*synth, "lfo4Depth", 0.3f);
    setParam(*synth, "lfo4Rate", 2);
    setParam(*synth, "env1Amount", 0.5f);
    setParam(*synth, "env1Decay", 0.2f);
    synth->prepare(48000);
    return synth;
}

}  // namespace

// The Vox and All-pass set-ups a unit shares among its voices, and the
// envelope rates it keeps while its controls hold still, give every voice
// exactly the output it has when everything is worked out afresh: two engines
// play the same keys, and one forgets what it kept before every control tick.
TEST(SharedFilterSetUp, MatchesWorkingItOutPerVoice) {
    for (const int type : {9, 8}) {
        SCOPED_TRACE("filter type " + std::to_string(type));
        auto shared = sharedSetUpPatch(type);
        auto alone = sharedSetUpPatch(type);
        float l1[kControlInterval], r1[kControlInterval], l2[kControlInterval], r2[kControlInterval];
        int differing = 0;
        for (int tick = 0; tick < 3000; ++tick) {
            if (tick % 200 == 0 && tick < 1600) {
                shared->noteOn(40 + tick / 100, 0.8f);
                alone->noteOn(40 + tick / 100, 0.8f);
            }
            if (tick == 2400) {
                shared->noteOff(40);
                alone->noteOff(40);
            }
            for (FilterUnit& unit : alone->filterUnits) {
                unit.voxMemo = VoxMemo{};
                unit.allPassMemo = AllPassMemo{};
                unit.ratesValid = false;
            }
            shared->process(l1, r1, kControlInterval, 0);
            alone->process(l2, r2, kControlInterval, 0);
            differing += std::memcmp(l1, l2, sizeof l1) != 0 || std::memcmp(r1, r2, sizeof r1) != 0;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(shared->soundingVoices(), 8);
    }
}

// A stereo source's pair takes both channels into one batch (each with its
// own states), as a Sample slot's do: the same bits as filterPairStereo one
// sample at a time, in series and in parallel, with a filter bypassed.
TEST(FilterBatch, BothChannelsOfAPairMatchTheStereoPair) {
    constexpr int kPairs = 6;
    constexpr int kTypes[2][kPairs] = {{9, 0, 8, 3, 9, 5}, {9, 9, 1, 8, 2, 9}};
    FilterVoice batched[kPairs][2], alone[kPairs][2];
    for (int p = 0; p < kPairs; ++p)
        for (int m = 0; m < 2; ++m) {
            FilterVoice& f = batched[p][m];
            f.setCoefficients(kTypes[m][p], 500.0f + 700.0f * p, 0.1f * p, 0.2f * p + 0.3f * m, 20000, 48000, 0.7f);
            f.bypass = p == 3 && m == 1;
            alone[p][m] = f;
        }
    int at = 0;
    for (int n : {16, 7, 1, 16}) {
        FilterBatch batch;
        float left[kPairs][16], right[kPairs][16], scratch[kPairs][2][16];
        float wantL[kPairs][16], wantR[kPairs][16];
        for (int p = 0; p < kPairs; ++p) {
            for (int t = 0; t < n; ++t) {
                left[p][t] = wantL[p][t] = static_cast<float>(std::sin(0.29 * (at + t) * (p + 1)));
                right[p][t] = wantR[p][t] = static_cast<float>(std::cos(0.41 * (at + t) * (p + 2)));
                filterPairStereo(alone[p][0], alone[p][1], p % 2, wantL[p][t], wantR[p][t]);
            }
            batch.addPair(batched[p][0], batched[p][1], p % 2, 0, left[p], scratch[p][0], n);
            batch.addPair(batched[p][0], batched[p][1], p % 2, 1, right[p], scratch[p][1], n);
        }
        batch.run(n);
        for (int p = 0; p < kPairs; ++p) {
            ASSERT_EQ(std::memcmp(left[p], wantL[p], sizeof(float) * n), 0) << "pair " << p << " at " << at;
            ASSERT_EQ(std::memcmp(right[p], wantR[p], sizeof(float) * n), 0) << "pair " << p << " at " << at;
        }
        at += n;
    }
    for (int p = 0; p < kPairs; ++p)
        for (int m = 0; m < 2; ++m)
            EXPECT_EQ(std::memcmp(&batched[p][m].channel, &alone[p][m].channel, sizeof alone[p][m].channel), 0);
}

// Each form of the job runner (four lanes, eight lanes where the processor
// has them, with Vox a register at a time or two side by side, and the one
// chosen at run time) gives, bit for bit, each filter's own sample-by-sample
// output and states: every type, more filters of one type than a register
// holds, cutoff and resonance moving from block to block, filters starting
// from rest and stopping, blocks of odd lengths and longer than the lanes'
// run.
constexpr size_t kChannelBytes = offsetof(FilterChannel, fromRest) + sizeof(FilterChannel::fromRest);

using FilterJobRunner = void (*)(const FilterJob*, int, int);
std::vector<FilterJobRunner> filterJobForms() {
    std::vector<FilterJobRunner> forms = {processFilterJobsPlain, processFilterJobs};
    if (__builtin_cpu_supports("avx2")) {
        forms.push_back(processFilterJobsLanes);
        forms.push_back(processFilterJobsLanesVoxSingly);
    }
    return forms;
}

TEST(FilterJobs, EveryFormEqualsEachFilterAlone) {
    constexpr int kFilters = 30;
    constexpr int kLongest = 150;
    // Types with ten LP 24, nine Vox (wet below 1, at 1 and mixed), then one of each.
    const auto typeOf = [](int f) { return f < 10 ? 0 : f < 19 ? 9 : f - 19 < 10 ? f - 19 : 8; };
    for (FilterJobRunner run : filterJobForms()) {
        FilterVoice alone[kFilters], jobbed[kFilters];
        int at = 0, block = 0;
        for (int n : {16, 13, 1, 8, 64, 7, 150, 67, 9, 16, 33, 100}) {
            FilterJob jobs[kFilters];
            int count = 0;
            float signal[kFilters][kLongest], reference[kFilters][kLongest];
            for (int f = 0; f < kFilters; ++f) {
                // Filters sound in turns: some start from rest, some stop.
                const bool sounding = (f + block) % 5 != 0;
                if (!sounding) {
                    alone[f].channel[0] = jobbed[f].channel[0] = FilterChannel{};
                    continue;
                }
                const int type = typeOf(f);
                const float cutoff = 200.0f + 600.0f * static_cast<float>((f * 7 + block * 3) % 29);
                const float res = 0.05f * static_cast<float>((f + 2 * block) % 20);
                const float key = type == 9 ? (f % 3 == 0 ? 1.0f : 0.3f + 0.05f * static_cast<float>(block % 8)) : 0.4f;
                alone[f].setCoefficients(type, cutoff, res, 0.07f * static_cast<float>(f + block), 20000, 48000, key);
                jobbed[f].setCoefficients(type, cutoff, res, 0.07f * static_cast<float>(f + block), 20000, 48000, key);
                for (int t = 0; t < n; ++t) {
                    signal[f][t] = static_cast<float>(std::sin(0.31 * (at + t) * (f % 7 + 1)) * (1 + f % 3));
                    reference[f][t] = FilterVoice::tick(alone[f], alone[f].channel[0], signal[f][t]);
                }
                jobs[count++] = {&jobbed[f], &jobbed[f].channel[0], signal[f]};
            }
            run(jobs, count, n);
            for (int j = 0; j < count; ++j) {
                const int f = static_cast<int>(jobs[j].filter - jobbed);
                ASSERT_EQ(std::memcmp(signal[f], reference[f], sizeof(float) * n), 0)
                    << "filter " << f << " type " << typeOf(f) << " block " << block;
            }
            for (int f = 0; f < kFilters; ++f)
                // (Up to the last field: the padding after it is nobody's.)
                ASSERT_EQ(std::memcmp(&jobbed[f].channel[0], &alone[f].channel[0], kChannelBytes), 0)
                    << "filter " << f << " block " << block;
            at += n;
            ++block;
        }
    }
}

TEST(FilterJobs, ChainsEqualTheirTwoFiltersOneAfterTheOther) {
    // Chains of every type, more than a register of one type, beside single
    // jobs of the same types; Vox wet below 1, at 1 and mixed.
    constexpr int kJobs = 26;
    constexpr int kLongest = 150;
    const auto typeOf = [](int j) { return j < 10 ? 0 : j < 15 ? 9 : (j - 15) % 9; };
    const auto isChain = [](int j) { return j % 4 != 3; };
    for (FilterJobRunner run : filterJobForms()) {
        FilterVoice alone[kJobs][2], jobbed[kJobs][2];
        int at = 0, block = 0;
        for (int n : {16, 13, 1, 8, 64, 7, 150, 67, 9, 16}) {
            FilterJob jobs[kJobs];
            float signal[kJobs][kLongest], reference[kJobs][kLongest];
            for (int j = 0; j < kJobs; ++j) {
                for (int m = 0; m < 2; ++m) {
                    const float cutoff = 200.0f + 500.0f * static_cast<float>((j * 7 + block * 3 + m * 5) % 31);
                    const float res = 0.05f * static_cast<float>((j + 2 * block + m) % 20);
                    const float position = 0.07f * static_cast<float>(j + block + m);
                    const float key = j % 3 == 0 ? 1.0f : 0.4f;
                    alone[j][m].setCoefficients(typeOf(j), cutoff, res, position, 20000, 48000, key);
                    jobbed[j][m].setCoefficients(typeOf(j), cutoff, res, position, 20000, 48000, key);
                }
                for (int t = 0; t < n; ++t) {
                    signal[j][t] = static_cast<float>(std::sin(0.29 * (at + t) * (j % 5 + 1)) * (1 + j % 3));
                    float y = FilterVoice::tick(alone[j][0], alone[j][0].channel[0], signal[j][t]);
                    if (isChain(j)) y = FilterVoice::tick(alone[j][1], alone[j][1].channel[0], y);
                    reference[j][t] = y;
                }
                jobs[j] = {&jobbed[j][0], &jobbed[j][0].channel[0], signal[j]};
                if (isChain(j)) {
                    jobs[j].thenFilter = &jobbed[j][1];
                    jobs[j].thenState = &jobbed[j][1].channel[0];
                }
            }
            run(jobs, kJobs, n);
            for (int j = 0; j < kJobs; ++j) {
                ASSERT_EQ(std::memcmp(signal[j], reference[j], sizeof(float) * n), 0)
                    << "job " << j << " type " << typeOf(j) << " block " << block;
                for (int m = 0; m < 2; ++m)
                    ASSERT_EQ(std::memcmp(&jobbed[j][m].channel[0], &alone[j][m].channel[0], kChannelBytes), 0)
                        << "job " << j << " filter " << m << " block " << block;
            }
            at += n;
            ++block;
        }
    }
}

// A job of the filters `jobbed` (the second only if chained) over signal's n
// samples, and in reference what the filters `alone` make of them, one
// sample at a time and one filter after the other.
FilterJob referenceJob(FilterVoice (&alone)[2], FilterVoice (&jobbed)[2], bool chained, float* signal,
                       float* reference, int n) {
    for (int t = 0; t < n; ++t) {
        float y = FilterVoice::tick(alone[0], alone[0].channel[0], signal[t]);
        if (chained) y = FilterVoice::tick(alone[1], alone[1].channel[0], y);
        reference[t] = y;
    }
    FilterJob job{&jobbed[0], &jobbed[0].channel[0], signal};
    if (chained) {
        job.thenFilter = &jobbed[1];
        job.thenState = &jobbed[1].channel[0];
    }
    return job;
}

// The eight-lane forms move a register's coefficients and states in and out
// as rows of neighbouring fields, and step single state-variable jobs two
// registers at a time: every type in a full register and a part of one
// (eleven filters) and in two full and a part of a third (nineteen), single
// and chained, over blocks of odd and even lengths, gives each filter's own
// output and states bit for bit.
TEST(FilterJobs, FullAndPartRegistersOfEachTypeEqualEachFilterAlone) {
    constexpr int kMostJobs = 19;
    constexpr int kLongest = 40;
    for (FilterJobRunner run : filterJobForms())
        for (int type = 0; type <= 9; ++type)
            for (const auto& [jobCount, chained] : {std::pair{11, false}, {11, true}, {19, false}, {19, true}}) {
                FilterVoice alone[kMostJobs][2], jobbed[kMostJobs][2];
                int at = 0, block = 0;
                for (int n : {16, 7, 1, 16, 40, 9}) {
                    FilterJob jobs[kMostJobs];
                    float signal[kMostJobs][kLongest], reference[kMostJobs][kLongest];
                    for (int j = 0; j < jobCount; ++j) {
                        for (int m = 0; m < 2; ++m) {
                            const float cutoff = 300.0f + 450.0f * static_cast<float>((j * 5 + block * 3 + m) % 23);
                            const float res = 0.08f * static_cast<float>((j + block + m) % 12);
                            const float key = j % 2 == 0 ? 1.0f : 0.5f;
                            for (FilterVoice* f : {&alone[j][m], &jobbed[j][m]})
                                f->setCoefficients(type, cutoff, res, 0.09f * static_cast<float>(j + block + m), 20000,
                                                   48000, key);
                        }
                        for (int t = 0; t < n; ++t)
                            signal[j][t] = static_cast<float>(std::sin(0.23 * (at + t) * (j % 4 + 1)) * (1 + j % 3));
                        jobs[j] = referenceJob(alone[j], jobbed[j], chained, signal[j], reference[j], n);
                    }
                    run(jobs, jobCount, n);
                    for (int j = 0; j < jobCount; ++j) {
                        ASSERT_EQ(std::memcmp(signal[j], reference[j], sizeof(float) * n), 0)
                            << "type " << type << " chained " << chained << " job " << j << " of " << jobCount
                            << " block " << block;
                        for (int m = 0; m < 2; ++m)
                            ASSERT_EQ(std::memcmp(&jobbed[j][m].channel[0], &alone[j][m].channel[0], kChannelBytes), 0)
                                << "type " << type << " chained " << chained << " job " << j << " filter " << m;
                    }
                    at += n;
                    ++block;
                }
            }
}

// A register of Vox lanes mixes as a whole (every lane by its wet amount),
// not at all (every lane wholly wet) or lane by lane, and eight lanes run two
// registers of single Vox jobs side by side: single jobs and chains, the two
// registers (and a chain's two filters) under every pairing of the three, in
// one register, a part of one, two, and one and a part, give each filter's
// own output and states bit for bit.
TEST(FilterJobs, VoxRegistersOfEveryMixEqualEachFilterAlone) {
    constexpr int kMostJobs = 16;
    constexpr int kLongest = 16;
    // The wet amount of job j's filter under each way of mixing.
    const auto wetOf = [](int mix, int j) {
        return mix == 0 ? 0.4f + 0.03f * static_cast<float>(j) : mix == 1 ? 1.0f : j % 3 == 1 ? 1.0f : 0.3f;
    };
    for (FilterJobRunner run : filterJobForms())
        for (int jobCount : {16, 13, 8, 5})
            for (bool chained : {false, true})
                for (int mixA = 0; mixA < 3; ++mixA)
                    for (int mixB = 0; mixB < 3; ++mixB) {
                        // The first register's first filters mix as mixA, its second
                        // filters as mixB; the second register's the other way round.
                        const auto mixOf = [&](int j, int m) { return (j < 8) == (m == 0) ? mixA : mixB; };
                        FilterVoice alone[kMostJobs][2], jobbed[kMostJobs][2];
                        int at = 0;
                        for (int n : {16, 5, 16}) {
                            FilterJob jobs[kMostJobs];
                            float signal[kMostJobs][kLongest], reference[kMostJobs][kLongest];
                            for (int j = 0; j < jobCount; ++j) {
                                for (int m = 0; m < 2; ++m)
                                    for (FilterVoice* f : {&alone[j][m], &jobbed[j][m]})
                                        f->setCoefficients(filter_types::kVox, 0,
                                                           0.3f + 0.05f * static_cast<float>(j % 9 + m),
                                                           0.11f * static_cast<float>(j + 3 * m + at), 20000, 48000,
                                                           wetOf(mixOf(j, m), j));
                                for (int t = 0; t < n; ++t)
                                    signal[j][t] = static_cast<float>(std::sin(0.37 * (at + t) * (j % 4 + 1)));
                                jobs[j] = referenceJob(alone[j], jobbed[j], chained, signal[j], reference[j], n);
                            }
                            run(jobs, jobCount, n);
                            for (int j = 0; j < jobCount; ++j) {
                                ASSERT_EQ(std::memcmp(signal[j], reference[j], sizeof(float) * n), 0)
                                    << "mixes " << mixA << mixB << " chained " << chained << " job " << j << " of "
                                    << jobCount;
                                for (int m = 0; m < 2; ++m)
                                    ASSERT_EQ(
                                        std::memcmp(&jobbed[j][m].channel[0], &alone[j][m].channel[0], kChannelBytes),
                                        0)
                                        << "mixes " << mixA << mixB << " chained " << chained << " job " << j
                                        << " filter " << m;
                            }
                            at += n;
                        }
                    }
}
