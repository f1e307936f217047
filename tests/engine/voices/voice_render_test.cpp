#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sources/air_source.h"
#include "engine/core/dsp_math.h"
#include "engine/modulation/envelope.h"
#include "engine/core/sine_lookup.h"
#include "engine/core/synth.h"
#include "engine/sources/wave_source.h"
#include "engine/sources/wavetable_bank.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;

namespace {

using namespace probe;

struct VoiceRender : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();

    void set(const std::string& id, float value) { probe::setParam(*synth, id, value); }
    void setSource(int source, const std::string& tail, float value) {
        set("osc" + std::to_string(source + 1) + tail, value);
    }
    // Takes the settings as a fresh start does: position, tune and spread stand
    // at their values at once and the slot list is built.
    void settle() {
        synth->prepare(kRate);
        synth->updateControl();
    }
    // Sources 0..n-1 in play.
    void useSources(int n) { set("oscCount", static_cast<float>(n - 1)); }
    // Envelopes that open within a millisecond and hold at 1.
    void quickAttack(int sources) {
        for (int s = 0; s < sources; ++s) {
            setSource(s, "AmpAttack", 0.001f);
            setSource(s, "AmpAttackCurve", 0);
        }
    }

    Stereo voices(int frames) { return probe::renderVoices(*synth, frames); }
    // The whole engine output.
    Stereo output(int frames) {
        Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
        for (int pos = 0; pos < frames; pos += 64)
            synth->process(out.l.data() + pos, out.r.data() + pos, std::min(64, frames - pos), 0);
        return out;
    }
};

// Averaged power density of x (Hann-windowed segments of 4096), per bin.
std::vector<double> density(const std::vector<float>& x, int from) {
    constexpr int n = 4096;
    std::vector<double> sum(n / 2 + 1, 0.0);
    int segments = 0;
    for (int start = from; start + n <= static_cast<int>(x.size()); start += n / 2, ++segments) {
        std::vector<std::complex<double>> a(n);
        for (int i = 0; i < n; ++i) a[i] = (0.5 - 0.5 * std::cos(2 * kPiD * i / n)) * x[start + i];
        fft(a);
        for (int k = 0; k <= n / 2; ++k) sum[k] += std::norm(a[k]);
    }
    for (double& v : sum) v /= segments;
    return sum;
}

// Mean density between two frequencies.
double band(const std::vector<double>& d, double f1, double f2) {
    const double binHz = static_cast<double>(kRate) / (2 * (d.size() - 1));
    double sum = 0;
    int count = 0;
    for (int k = static_cast<int>(std::ceil(f1 / binHz)); k <= static_cast<int>(f2 / binHz); ++k, ++count) sum += d[k];
    return sum / count;
}

}  // namespace

TEST_F(VoiceRender, PitchIsExactOnEveryChannel) {
    struct Case {
        const char* name;
        std::function<void(VoiceRender&)> configure;
        double leftHz, rightHz;
    };
    const Case cases[] = {
        {"note 69, one sine", [](VoiceRender&) {}, 440, 440},
        {"two sources spread 50 cents",
         [](VoiceRender& f) {
             f.useSources(2);
             f.set("spread", 50);
             f.setSource(0, "Pan", -1);
             f.setSource(1, "Pan", 1);
         },
         440 * std::pow(2.0, -50 / 1200.0), 440 * std::pow(2.0, 50 / 1200.0)},
        {"second source an octave up",
         [](VoiceRender& f) {
             f.useSources(2);
             f.setSource(0, "Pan", -1);
             f.setSource(1, "Pan", 1);
             f.setSource(1, "Pitch", 12);
         },
         440, 880},
        {"tune -12", [](VoiceRender& f) { f.set("tune", -12); }, 220, 220},
    };
    for (const Case& c : cases) {
        synth = std::make_unique<Synth>();
        c.configure(*this);
        settle();
        synth->noteOn(69, 1);
        const Stereo out = output(kRate * 6 / 5);
        EXPECT_NEAR(cents(measuredHz(out.l, kRate / 5, kRate * 6 / 5), c.leftHz), 0, 0.1) << c.name;
        EXPECT_NEAR(cents(measuredHz(out.r, kRate / 5, kRate * 6 / 5), c.rightHz), 0, 0.1) << c.name;
    }
}

TEST_F(VoiceRender, MixLawSharesOneFactorAmongTheNonAirSources) {
    // Equal sources start in phase, so their peaks add.
    struct Case {
        int waveSources;
        int airSources;  // at level 0: counted out of the law, heard not at all
        float wave;
        float weight;  // the wave's own level weight
    };
    const Case cases[] = {
        {1, 0, kWaveSine, 1}, {2, 0, kWaveSine, 1},     {3, 0, kWaveSine, 1},     {2, 1, kWaveSine, 1},
        {1, 3, kWaveSine, 1}, {1, 0, kWaveSaw, 1},      {1, 0, kWaveSquare, 0.7f}, {1, 0, kWaveTriangle, 1.5f},
    };
    for (const Case& c : cases) {
        synth = std::make_unique<Synth>();
        const int total = c.waveSources + c.airSources;
        useSources(total);
        for (int s = 0; s < total; ++s) {
            setSource(s, "Wave", c.wave);
            if (s >= c.waveSources) {
                setSource(s, "Type", 4);
                setSource(s, "Level", 0);
            }
        }
        settle();
        synth->noteOn(33, 1);  // 55 Hz: sampled peaks sit within 0.3 % of the true ones
        const Stereo out = voices(kRate / 2);
        const double am = 0.05 * std::sqrt(3.0 / c.waveSources);
        const double expected = c.waveSources * am * c.weight;
        const std::string label = std::to_string(c.waveSources) + " wave, " + std::to_string(c.airSources) +
                                  " air, wave " + std::to_string(static_cast<int>(c.wave));
        EXPECT_NEAR(peak(out.l, kRate / 4, kRate / 2), expected, expected * 0.005) << label;
        EXPECT_EQ(out.l, out.r) << label;
    }
}

TEST_F(VoiceRender, AirWeighsLevelSquaredAndEachVoiceHasItsOwnNoise) {
    // An Air source's output is 0.14 x level^2 of its noise whatever else plays;
    // rebuilt here from each voice's own generator, seeded by the engine.
    for (const int silentWaves : {0, 3}) {
        synth = std::make_unique<Synth>();
        useSources(1 + silentWaves);
        setSource(0, "Type", 4);
        setSource(0, "Level", 0.5f);
        setSource(0, "AirTrack", 0);  // both voices filter alike
        for (int s = 1; s <= silentWaves; ++s) setSource(s, "Level", 0);
        quickAttack(1);
        settle();
        synth->noteOn(60, 1);
        synth->noteOn(64, 1);
        const uint32_t seeds[2] = {synth->voices[0].noiseState, synth->voices[1].noiseState};
        ASSERT_NE(seeds[0], seeds[1]);
        const int frames = 4096;
        const Stereo out = voices(frames);
        const float hpCoef = synth->voices[0].air[0].hpCoef;
        ASSERT_EQ(hpCoef, synth->voices[1].air[0].hpCoef);

        std::vector<double> own[2];
        for (int v = 0; v < 2; ++v) {
            uint32_t x = seeds[v];
            float hp = 0;
            for (int t = 0; t < frames; ++t) {
                x = nextRandom(x);
                const float white = static_cast<float>(static_cast<int32_t>(x)) * (1.0f / 2147483648.0f);
                hp = white + hpCoef * (hp - white);
                own[v].push_back(0.14 * 0.25 * (white - hp));
            }
        }
        double cross = 0, e0 = 0, e1 = 0;
        for (int t = 64; t < frames; ++t) {  // the envelopes are open from here on
            ASSERT_NEAR(out.l[t], own[0][t] + own[1][t], 1e-6) << silentWaves << " silent waves, sample " << t;
            cross += own[0][t] * own[1][t];
            e0 += own[0][t] * own[0][t];
            e1 += own[1][t] * own[1][t];
        }
        EXPECT_LT(std::fabs(cross) / std::sqrt(e0 * e1), 0.1) << "simultaneous voices play unrelated noise";
    }
}

TEST_F(VoiceRender, TableReadsAndTheSubStayBelowNyquistAtEveryNote) {
    // Everything not on the harmonic grid of the note counts as stray power:
    // aliases of partials above Nyquist, and the images of the linear table
    // read, which stay near -65 dB at the lowest notes. A band level one step
    // too rich already strays by -52 to -9 dB.
    struct Case {
        const char* name;
        float wave;
        float sub;
    };
    const Case cases[] = {
        {"Sine", kWaveSine, 0},
        {"Saw Square frame 0 (a saw)", 12, 0},
        {"Saw Stack", 38, 0},
        {"Sine with sub", kWaveSine, 1},
        {"Saw Square with sub", 12, 1},
    };
    constexpr int n = 16384;
    const double binHz = static_cast<double>(kRate) / n;
    for (const Case& c : cases)
        for (const int note : {36, 48, 60, 72, 84, 96, 108, 116, 122, 127}) {
            synth = std::make_unique<Synth>();
            setSource(0, "Wave", c.wave);
            setSource(0, "Sub", c.sub);
            settle();
            synth->noteOn(note, 1);
            const Stereo out = voices(kRate / 4 + n);
            const std::vector<double> p = spectrum(out.l, kRate / 4, n);
            const double grid = noteHz(note) / (c.sub > 0 ? 2 : 1);
            double stray = 0, total = 0;
            for (int k = 1; k <= n / 2; ++k) {
                total += p[k];
                const double hz = k * binHz;
                const double h = std::max(1.0, std::round(hz / grid));
                const bool onGrid = h * grid < kRate / 2.0 && std::fabs(hz - h * grid) <= 6 * binHz;
                if (!onGrid) stray += p[k];
            }
            EXPECT_LT(db(stray / total), -60) << c.name << ", note " << note;
            if (c.sub > 0 && c.wave == kWaveSine) {
                // The sub sits an octave down at the level of the source.
                const double ratio = toneNear(p, grid, n) / toneNear(p, 2 * grid, n);
                EXPECT_NEAR(db(ratio), 0, 0.2) << c.name << ", note " << note;
            }
        }
}

TEST_F(VoiceRender, PositionPicksFramesAndPulseWidth) {
    // "Harmonic Ladder": frame 0 is a pure sine, frame 7 holds 16 harmonics
    // (frame 6 only 14); position 1 must read frame 7 fully.
    constexpr int n = 16384;
    for (const float pos : {0.0f, 1.0f}) {
        synth = std::make_unique<Synth>();
        setSource(0, "Wave", 24);
        setSource(0, "Pos", pos);
        settle();
        synth->noteOn(48, 1);
        const Stereo out = voices(kRate / 4 + n);
        const std::vector<double> p = spectrum(out.l, kRate / 4, n);
        const double f0 = noteHz(48);
        const double h1 = toneNear(p, f0, n);
        for (const int h : {2, 8, 15, 16}) {
            const double rel = db(toneNear(p, h * f0, n) / h1);
            if (pos == 0)
                EXPECT_LT(rel, -85) << "harmonic " << h;
            else
                EXPECT_NEAR(rel, 20 * std::log10(1 / std::sqrt(static_cast<double>(h))), 0.5) << "harmonic " << h;
        }
    }

    // Square: the pulse narrows from 1/2 to 1/20 of the cycle, its mean stays 0.
    for (const auto& [pos, duty] : {std::pair{0.0f, 0.5}, {0.5f, 0.275}, {1.0f, 0.05}}) {
        synth = std::make_unique<Synth>();
        setSource(0, "Wave", kWaveSquare);
        setSource(0, "Pos", pos);
        settle();
        synth->noteOn(33, 1);
        const Stereo out = voices(kRate);
        // Twenty whole cycles from the first upward crossing after the attack.
        const double period = kRate / noteHz(33);
        int from = kRate / 4;
        while (!(out.l[from - 1] < 0 && out.l[from] >= 0)) ++from;
        const int to = from + static_cast<int>(std::lround(20 * period));
        double sum = 0;
        int high = 0;
        for (int i = from; i < to; ++i) {
            sum += out.l[i];
            if (out.l[i] > 0) ++high;
        }
        const double amplitude = peak(out.l, from, to);
        EXPECT_NEAR(static_cast<double>(high) / (to - from), duty, 0.003) << pos;
        EXPECT_LT(std::fabs(sum / (to - from)), 0.005 * amplitude) << pos;
    }
}

TEST_F(VoiceRender, AirTypesAndNoiseShapesHaveTheirSpectra) {
    // Colour c puts the Air frequency at 300 x 26.67^c Hz: 1 kHz here.
    const float colour = static_cast<float>(std::log(1000.0 / 300) / std::log(26.666666));
    struct Case {
        const char* name;
        int type;  // Air type, or -1 for a Wave source
        float wave;
        std::function<void(const std::vector<double>&)> check;
    };
    const Case cases[] = {
        {"White: flat above 1 kHz, cut below", 0, 0,
         [](const std::vector<double>& d) {
             EXPECT_NEAR(db(band(d, 4000, 8000) / band(d, 12000, 20000)), 0, 1);
             EXPECT_LT(db(band(d, 40, 80) / band(d, 4000, 8000)), -18);
         }},
        {"Pink: -3 dB per octave above 1 kHz", 1, 0,
         [](const std::vector<double>& d) {
             EXPECT_NEAR(db(band(d, 2000, 4000) / band(d, 8000, 16000)), 6, 1.5);
             // Below the high-pass the slope turns: plain pink would be 7.6 dB up.
             EXPECT_LT(db(band(d, 40, 80) / band(d, 250, 500)), -4);
         }},
        {"Breath: a band around 1 kHz", 2, 0,
         [](const std::vector<double>& d) {
             const double centre = band(d, 900, 1100);
             EXPECT_GT(db(centre / band(d, 200, 300)), 15);
             EXPECT_GT(db(centre / band(d, 4000, 5000)), 15);
         }},
        {"Noise wave: white", -1, kWaveNoise,
         [](const std::vector<double>& d) {
             EXPECT_NEAR(db(band(d, 100, 1000) / band(d, 10000, 20000)), 0, 1);
         }},
        {"Pink Noise wave: equal power per octave", -1, kWavePinkNoise,
         [](const std::vector<double>& d) {
             EXPECT_NEAR(db(band(d, 250, 500) / band(d, 1000, 2000)), 6, 1.5);
             EXPECT_NEAR(db(band(d, 1000, 2000) / band(d, 4000, 8000)), 6, 1.5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synth = std::make_unique<Synth>();
        if (c.type >= 0) {
            setSource(0, "Type", 4);
            setSource(0, "AirType", static_cast<float>(c.type));
            setSource(0, "AirColour", colour);
        } else {
            setSource(0, "Wave", c.wave);
        }
        quickAttack(1);
        settle();
        synth->noteOn(60, 1);
        const Stereo out = voices(2 * kRate);
        c.check(density(out.l, 1024));
    }
}

TEST_F(VoiceRender, GrainHoldsNoiseForHalfAPeriodOfItsFrequency) {
    struct Case {
        float colour, track;
        int note;
        double hz;  // 300 x 26.67^colour x 2^((note - 60) x track / 12), within 30 Hz .. 21.6 kHz
    };
    const Case cases[] = {
        {0, 0, 60, 300},
        {1, 0, 60, 8000},
        {0.5f, 1, 72, 600 * std::sqrt(26.666666)},
        {0, 1, 24, 37.5},
        {0, 1, 12, 30},  // 18.75 Hz, held at the floor
        {1, 1, 84, 21600},  // 32 kHz, held at 0.45 x the rate
    };
    for (const Case& c : cases) {
        synth = std::make_unique<Synth>();
        setSource(0, "Type", 4);
        setSource(0, "AirType", 3);
        setSource(0, "AirColour", c.colour);
        setSource(0, "AirTrack", c.track);
        quickAttack(1);
        settle();
        synth->noteOn(c.note, 1);
        const Stereo out = voices(kRate + 1024);
        int changes = 0;
        for (int i = 1025; i < kRate + 1024; ++i)
            if (out.l[i] != out.l[i - 1]) ++changes;
        EXPECT_NEAR(changes, 2 * c.hz * (kRate - 1) / kRate, 2.5) << c.colour << " " << c.track << " " << c.note;
    }
}

TEST_F(VoiceRender, PitchFollowsGlideSweepVibratoAndDrift) {
    auto incrementCents = [&](const Voice& v, int note) {
        return cents(v.increment[0] * static_cast<double>(kRate), noteHz(note));
    };

    // Glide 0.1 s: a new voice starts at the last key and covers 99 % of the
    // way in the glide time.
    set("glide", 0.1f);
    settle();
    synth->noteOn(60, 1);
    voices(64);
    synth->noteOn(72, 1);
    voices(kRate / 10);
    EXPECT_NEAR(synth->voices[1].pitch, 72 - 12 * std::exp(-4.6), 0.01);

    // Sweep +12 semitones: the first tick plays an octave up, then it decays
    // to 1 % in the sweep time.
    synth = std::make_unique<Synth>();
    set("sweep", 12);
    set("sweepTime", 0.08f);
    settle();
    synth->noteOn(69, 1);
    voices(1);
    EXPECT_NEAR(incrementCents(synth->voices[0], 69), 1200, 0.01);
    voices(kRate * 8 / 100 - 1);  // 240 ticks in all, the last one plays 239 decay steps
    EXPECT_NEAR(incrementCents(synth->voices[0], 69), 1200 * std::exp(-4.6 * 239 / 240), 0.05);

    // Vibrato 100 cents deep swings the pitch +-100 cents.
    synth = std::make_unique<Synth>();
    set("vibDepth", 100);
    set("vibRate", 5);
    settle();
    synth->noteOn(69, 1);
    double low = 1e9, high = -1e9;
    for (int t = 0; t < kRate / 2; t += 16) {
        voices(16);
        const double c = incrementCents(synth->voices[0], 69);
        low = std::min(low, c);
        high = std::max(high, c);
    }
    EXPECT_NEAR(high, 100, 0.1);
    EXPECT_NEAR(low, -100, 0.1);

    // Drift wanders within its depth, every voice on its own course.
    synth = std::make_unique<Synth>();
    set("driftOn", 1);
    set("driftDepth", 50);
    set("driftRate", 2);
    settle();
    synth->noteOn(69, 1);
    synth->noteOn(81, 1);
    double largest = 0, apart = 0;
    for (int t = 0; t < kRate; t += 16) {
        voices(16);
        const double a = incrementCents(synth->voices[0], 69), b = incrementCents(synth->voices[1], 81);
        ASSERT_LE(std::fabs(a), 50.001);
        ASSERT_LE(std::fabs(b), 50.001);
        largest = std::max(largest, std::fabs(a));
        apart = std::max(apart, std::fabs(a - b));
    }
    EXPECT_GT(largest, 5);
    EXPECT_GT(apart, 5);
}

TEST_F(VoiceRender, PerVoiceLevelRampsOverOneSubBlock) {
    // Two engines in lockstep; one voice then takes a per-voice level of 0.
    for (const bool snap : {false, true}) {
        std::unique_ptr<Synth> engines[2] = {std::make_unique<Synth>(), std::make_unique<Synth>()};
        float out[2][16];
        for (auto& e : engines) {
            synth = std::move(e);
            settle();
            synth->noteOn(69, 1);
            voices(kRate / 4);
            e = std::move(synth);
        }
        Voice& v = engines[0]->voices[0];
        v.perVoiceModulated = true;
        v.rampSnap = snap;
        v.gainNow[0] = 1;  // the sine's default gain and pans
        v.panLNow[0] = v.panRNow[0] = 1;
        v.voiceModFlags[0] = static_cast<uint8_t>(VoiceMod::kLevel);
        v.voiceLevel[0] = 0;
        float r[16];
        for (int k = 0; k < 2; ++k) engines[k]->renderVoices(out[k], r, 16);
        for (int t = 0; t < 16; ++t) {
            const float expected = snap ? 0.0f : out[1][t] * (1 - t / 16.0f);
            EXPECT_NEAR(out[0][t], expected, 1e-6) << snap << " " << t;
        }
        engines[0]->renderVoices(out[0], r, 16);
        for (int t = 0; t < 16; ++t) EXPECT_EQ(out[0][t], 0.0f);
    }
}

TEST_F(VoiceRender, ReleaseEndsInExactSilenceOnceEverySourceHasFaded) {
    struct Case {
        const char* name;
        std::vector<float> releases;
        float curve;
        double endSeconds;  // after the release starts from level 1
    };
    const Case cases[] = {
        {"Exp release, -80 dB at 4/3 of its time", {0.05f}, 2, 0.05 * 4 / 3},
        {"Lin release", {0.05f}, 0, 0.05},
        {"the longer of two sources", {0.05f, 0.3f}, 2, 0.3 * 4 / 3},
    };
    for (const Case& c : cases) {
        synth = std::make_unique<Synth>();
        const int sources = static_cast<int>(c.releases.size());
        useSources(sources);
        for (int s = 0; s < sources; ++s) {
            setSource(s, "AmpRelease", c.releases[s]);
            setSource(s, "AmpReleaseCurve", c.curve);
        }
        settle();
        synth->noteOn(60, 1);
        voices(kRate / 4);
        synth->noteOff(60);
        const Voice& v = synth->voices[0];
        ASSERT_EQ(v.state, VoiceState::kReleased) << c.name;
        int ended = 0;
        while (v.state != VoiceState::kIdle && ended < 2 * kRate) {
            voices(16);
            ended += 16;
        }
        EXPECT_NEAR(ended, c.endSeconds * kRate, 32) << c.name;
        EXPECT_EQ(v.key, -1);
        for (const Envelope& e : v.ampEnv) EXPECT_EQ(e.stage, EnvelopeStage::kIdle);
        const Stereo after = output(4096);
        EXPECT_EQ(peak(after.l, 0, 4096), 0.0f) << c.name;
        EXPECT_EQ(peak(after.r, 0, 4096), 0.0f) << c.name;
    }

    // With no source left in play a released voice ends after its next sub-block.
    synth = std::make_unique<Synth>();
    settle();
    synth->noteOn(60, 1);
    voices(1000);
    setSource(0, "On", 0);
    synth->noteOff(60);
    voices(16);
    EXPECT_EQ(synth->voices[0].state, VoiceState::kIdle);
}

// A fault that turns a voice's state into NaN ends that voice; its next
// note sounds clean, whichever part of the state held the fault, and a NaN
// phase never reaches a table read.
TEST_F(VoiceRender, AVoiceClearedOfANaNSoundsAgainAtItsNextNote) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(VoiceRender&)> configure;
        std::function<void(Voice&)> poison;
        bool tonal = false;  // the next note's pitch is checked
    };
    const Case cases[] = {
        {"the phase of a table wave", [](VoiceRender&) {}, [](Voice& v) { v.phase[0] = kNaN; }, true},
        {"the phase of a saw", [](VoiceRender& f) { f.setSource(0, "Wave", kWaveSaw); },
         [](Voice& v) { v.phase[0] = kNaN; }, true},
        {"the pink noise", [](VoiceRender& f) { f.setSource(0, "Wave", kWavePinkNoise); },
         [](Voice& v) { v.pinkState[0] = kNaN; }},
        {"Air's high-pass", [](VoiceRender& f) { f.setSource(0, "Type", 4); },
         [](Voice& v) { v.air[0].hpState = kNaN; }},
        {"the drift, with an envelope that turns the sum into NaN",
         [](VoiceRender& f) {
             f.set("driftOn", 1);
             f.set("driftDepth", 1);
         },
         [](Voice& v) {
             v.driftPhase = v.driftPrevious = v.driftNext = kNaN;
             v.ampEnv[0].level = kNaN;
         },
         true},
    };
    auto finite = [](const Stereo& out) {
        auto ok = [](float x) { return std::isfinite(x); };
        return std::all_of(out.l.begin(), out.l.end(), ok) && std::all_of(out.r.begin(), out.r.end(), ok);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        synth = std::make_unique<Synth>();
        quickAttack(1);
        setSource(0, "AmpRelease", 0.01f);
        c.configure(*this);
        settle();
        synth->noteOn(60, 1);
        output(kRate / 10);
        c.poison(synth->voices[0]);
        EXPECT_TRUE(finite(output(kRate / 10)));
        synth->noteOff(60);
        EXPECT_TRUE(finite(output(kRate / 10)));
        ASSERT_EQ(synth->voices[0].state, VoiceState::kIdle);

        synth->noteOn(64, 1);
        const Stereo out = output(kRate / 5);
        EXPECT_EQ(synth->voices[0].note, 64);
        EXPECT_TRUE(finite(out));
        EXPECT_GT(peak(out.l, kRate / 10, kRate / 5), 0.05f);
        if (c.tonal) {
            EXPECT_NEAR(cents(measuredHz(out.l, kRate / 10), noteHz(64)), 0, 2);
        }
    }
}

// A source whose shape is lopsided by its own formula (a fold about an
// offset, a carrier fed back into itself, a bowed string) holds no constant
// part at its output once the note is held.
TEST_F(VoiceRender, HeldNotesCarryNoConstantPart) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
    };
    const Case cases[] = {
        {"a sine folded about an offset", {{"osc1Fold", 0.7f}, {"osc1Symmetry", 0.5f}}},
        {"a saw folded about an offset", {{"osc1Wave", kWaveSaw}, {"osc1Fold", 1}, {"osc1Symmetry", -0.3f}}},
        {"six FM carriers, the first fed back",
         {{"osc1Type", 2}, {"osc1FmAlgorithm", 9}, {"osc1FmFeedback", 0.18f}, {"osc1FmMix", 0.55f}}},
        {"six FM carriers, the first fed back hard", {{"osc1Type", 2}, {"osc1FmAlgorithm", 9}, {"osc1FmFeedback", 1}}},
        {"a bowed string",
         {{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 6}, {"osc1ExSustain", 1}, {"osc1Colour", 0.35f},
          {"osc1Structure", 0.08f}, {"osc1Bright", 0.45f}, {"osc1Damping", 0.3f}, {"osc1Strike", 0.12f}}},
        {"a bowed string through the bucket-brigade",
         {{"osc1Type", 1}, {"osc1Model", 1}, {"osc1Exciter", 6}, {"osc1ExSustain", 1}, {"osc1Bbd", 1}}},
    };
    for (const Case& c : cases) {
        for (int note : {36, 60}) {
            SCOPED_TRACE(std::string(c.name) + ", note " + std::to_string(note));
            synth = std::make_unique<Synth>();
            probe::hearSource1Alone(*synth);
            for (const auto& [id, value] : c.settings) set(id, value);
            settle();
            synth->noteOn(note, 0.8f);
            const std::vector<float> x = voices(3 * kRate).l;
            // A Hann-weighted mean over the last two seconds: the note's own
            // periods leave next to nothing in it.
            double mean = 0, weights = 0, power = 0;
            for (int t = kRate; t < 3 * kRate; ++t) {
                const double w = 0.5 - 0.5 * std::cos(2 * kPiD * (t - kRate) / (2 * kRate));
                mean += w * x[t];
                weights += w;
                power += static_cast<double>(x[t]) * x[t];
            }
            mean /= weights;
            const double rms = std::sqrt(power / (2 * kRate));
            ASSERT_GT(rms, 1e-3);
            EXPECT_LT(amplitudeDb(std::fabs(mean) / rms), -70);
        }
    }
}

TEST(VoiceRenderKernels, FoldAndSineReadsStayInsideTheTable) {
    const float* sine = WavetableBank::get()->sine.data();
    // A tiny negative position must wrap to 0, not to a fraction of 1.0 that
    // reads past the guard sample.
    const std::pair<float, float> wraps[] = {{-1e-9f, 0.0f},  {-0.25f, 0.75f}, {-3.5f, 0.5f}, {2.25f, 0.25f},
                                             {1e30f, 0.0f},   {-1e30f, 0.0f},  {NAN, 0.0f},   {INFINITY, 0.0f},
                                             {0.999999f, 0.999999f}};
    for (const auto& [x, u] : wraps) {
        const float w = wrapUnit(x);
        EXPECT_GE(w, 0.0f) << x;
        EXPECT_LT(w, 1.0f) << x;
        EXPECT_NEAR(w, u, 1e-6) << x;
    }
    const auto synth = std::make_unique<Synth>();
    EXPECT_EQ(synth->foldSine(1), 1.0f);
    EXPECT_EQ(synth->foldSine(-1), -1.0f);
    EXPECT_NEAR(synth->foldSine(-1e-9f), 0.0f, 1e-6);
    EXPECT_NEAR(synth->foldSine(0.5f), std::sin(kPiD / 4), 1e-6);
    EXPECT_NEAR(synth->foldSine(3), -1.0f, 1e-6);
    // Silence stays silent at any symmetry and drive.
    for (const float sym : {-1.0f, -0.3f, 0.0f, 0.7f, 1.0f})
        for (const float drive : {1.0f, 4.5f, 8.0f}) {
            const float zero = foldCurve(sine, sym * drive);
            EXPECT_EQ(foldWave(sine, 0.0f, drive, 1.0f, sym, zero), 0.0f) << sym << " " << drive;
        }
}

TEST(VoiceRenderKernels, BandLevelKeepsTheTopHarmonicBelowNyquist) {
    std::vector<float> increments;
    for (float inc = 1e-5f; inc <= 0.45f; inc *= 1.01f) increments.push_back(inc);
    // Where a harmonic lands exactly on half the rate, and one step either side.
    for (int level = 0; level <= 8; ++level) {
        const float edge = std::ldexp(1.0f, level - 10);  // 512 >> level harmonics reach 1/2 here
        increments.insert(increments.end(), {std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 1.0f)});
    }
    for (float inc : increments) {
        const int level = bandLevelFor(inc);
        ASSERT_GE(level, 0);
        ASSERT_LE(level, 9);
        if (level < 9) {
            EXPECT_LT((512 >> level) * inc, 0.5f) << inc;
            if (level > 0) {
                EXPECT_GE((512 >> (level - 1)) * inc, 0.5f) << inc;  // and no poorer than needed
            }
        } else {
            EXPECT_GE(2 * inc, 0.5f) << inc;  // the last level only where even it would not do
        }
    }
    // No phase step at all or a broken one: the top level, or the full band
    // for a step that is not above 0.
    EXPECT_EQ(bandLevelFor(std::numeric_limits<float>::quiet_NaN()), 9);
    EXPECT_EQ(bandLevelFor(std::numeric_limits<float>::infinity()), 9);
    EXPECT_EQ(bandLevelFor(0.0f), 0);
    EXPECT_EQ(bandLevelFor(-0.25f), 0);
}

// Envelope law against its closed forms, one step per sample at 48 kHz.
TEST(Envelope, CurvesFollowTheirClosedForms) {
    constexpr float dt = 1.0f / kRate;
    const double a = 0.01, d = 0.02, r = 0.03, s = 0.4;  // seconds, sustain
    struct Case {
        const char* name;
        EnvelopeStage stage;
        float start;
        int attackCurve, decayCurve, releaseCurve;
        std::function<double(double)> level;  // of the time since the stage began
        double stageEnd;                      // seconds to the next stage (or idle), 0 = never
    };
    const Case cases[] = {
        {"attack Lin", EnvelopeStage::kAttack, 0, 0, 0, 0, [&](double t) { return t / a; }, a},
        {"attack Exp", EnvelopeStage::kAttack, 0, 2, 0, 0, [&](double t) { return std::pow(t / a, 3); }, a},
        {"attack Log", EnvelopeStage::kAttack, 0, 1, 0, 0,
         [&](double t) { return 1.2 * (1 - std::exp(-std::log(6.0) * t / a)); }, a},
        {"attack Lin from 0.5", EnvelopeStage::kAttack, 0.5f, 0, 0, 0, [&](double t) { return 0.5 + 0.5 * t / a; }, a},
        {"decay Lin", EnvelopeStage::kDecay, 1, 0, 0, 0,
         [&](double t) { return 1 + (s - 1) * std::min(1.0, t / d); }, 0},
        {"decay Log", EnvelopeStage::kDecay, 1, 0, 1, 0,
         [&](double t) { return 1 + (s - 1) * std::pow(std::min(1.0, t / d), 3); }, 0},
        {"decay Exp", EnvelopeStage::kDecay, 1, 0, 2, 0,
         [&](double t) { return s + (1 - s) * std::exp(-6.9078 * t / d); }, 0},
        {"release Lin", EnvelopeStage::kRelease, 0.8f, 0, 0, 0, [&](double t) { return 0.8 * (1 - t / r); }, r},
        {"release Log", EnvelopeStage::kRelease, 0.8f, 0, 0, 1,
         [&](double t) { return 0.8 * (1 - std::pow(t / r, 3)); }, r},
        {"release Exp", EnvelopeStage::kRelease, 1, 0, 0, 2,
         [&](double t) { return std::exp(-6.9078 * t / r); }, r * 4 / 3},
    };
    for (const Case& c : cases) {
        const EnvelopeRates rates = EnvelopeRates::compute(static_cast<float>(a), static_cast<float>(c.attackCurve),
                                                           static_cast<float>(d), static_cast<float>(c.decayCurve),
                                                           static_cast<float>(s), static_cast<float>(r),
                                                           static_cast<float>(c.releaseCurve), dt);
        Envelope e;
        e.stage = c.stage;
        e.level = e.startLevel = c.start;
        int ended = -1;
        for (int k = 1; k <= kRate / 10; ++k) {
            e.advance(rates);
            if (e.stage != c.stage) {
                ended = k;
                break;
            }
            ASSERT_NEAR(e.level, c.level(k * static_cast<double>(dt)), 2e-4) << c.name << " step " << k;
        }
        if (c.stageEnd > 0) {
            EXPECT_NEAR(ended, c.stageEnd * kRate, c.stageEnd * kRate * 0.01 + 1) << c.name;
            EXPECT_EQ(e.level, c.stage == EnvelopeStage::kAttack ? 1.0f : 0.0f) << c.name;
            const EnvelopeStage next = c.stage == EnvelopeStage::kAttack ? EnvelopeStage::kDecay : EnvelopeStage::kIdle;
            EXPECT_EQ(e.stage, next) << c.name;
        } else {
            EXPECT_EQ(ended, -1) << c.name;
            EXPECT_NEAR(e.level, s, 1e-4) << c.name;
        }
    }
}

TEST(Envelope, SustainChangesReachTheDecayStage) {
    // Exp glides to a changed sustain; Lin and Log jump once their ramp is over.
    const std::pair<int, bool> cases[] = {{2, false}, {0, true}, {1, true}};
    for (const auto& [curve, jumps] : cases) {
        EnvelopeRates rates = EnvelopeRates::compute(0.01f, 0, 0.01f, static_cast<float>(curve), 0.5f, 0.1f, 2,
                                                     16.0f / kRate);
        Envelope e;
        e.stage = EnvelopeStage::kDecay;
        e.level = e.startLevel = 1;
        for (int k = 0; k < 600; ++k) e.advance(rates);
        ASSERT_NEAR(e.level, 0.5f, 1e-4) << curve;
        rates.sustain = 0.8f;
        e.advance(rates);
        if (jumps)
            EXPECT_EQ(e.level, 0.8f) << curve;
        else
            EXPECT_NEAR(e.level, 0.5f + 0.3f * (1 - rates.decayCoef), 1e-6) << curve;
        EXPECT_EQ(e.stage, EnvelopeStage::kDecay);
    }
    // An idle envelope stays put.
    Envelope idle;
    idle.advance(EnvelopeRates::compute(0.01f, 0, 0.01f, 0, 0.5f, 0.1f, 0, 1.0f / kRate));
    EXPECT_EQ(idle.stage, EnvelopeStage::kIdle);
    EXPECT_EQ(idle.level, 0.0f);
}

TEST(Envelope, RunsOfStepsEqualSingleSteps) {
    // Every stage and curve, over runs of odd lengths that cross the attack's
    // end and the release's fall into silence; a release from a level below
    // the end goes idle at its first step.
    constexpr float dt = 1.0f / kRate;
    const EnvelopeStage stages[] = {EnvelopeStage::kIdle, EnvelopeStage::kAttack, EnvelopeStage::kDecay,
                                    EnvelopeStage::kRelease};
    const float starts[] = {1.0f, 0.3f, 0.00011f, 0.00005f};
    for (EnvelopeStage stage : stages)
        for (int curve = 0; curve < 3; ++curve)
            for (float start : starts) {
                const EnvelopeRates rates =
                    EnvelopeRates::compute(0.002f, static_cast<float>(curve), 0.003f, static_cast<float>(curve), 0.4f,
                                           0.004f, static_cast<float>(curve), dt);
                Envelope single, run;
                single.stage = run.stage = stage;
                single.level = run.level = single.startLevel = run.startLevel = start;
                for (int block = 0; block < 40; ++block) {
                    const int n = 1 + (block * 7) % 16;
                    float levels[16];
                    run.advance(rates, n, levels);
                    for (int t = 0; t < n; ++t) {
                        single.advance(rates);
                        ASSERT_EQ(std::bit_cast<uint32_t>(levels[t]), std::bit_cast<uint32_t>(single.level))
                            << static_cast<int>(stage) << " curve " << curve << " from " << start << " block " << block;
                    }
                    ASSERT_EQ(run.stage, single.stage);
                    ASSERT_EQ(std::bit_cast<uint32_t>(run.level), std::bit_cast<uint32_t>(single.level));
                    ASSERT_EQ(std::bit_cast<uint32_t>(run.time), std::bit_cast<uint32_t>(single.time));
                }
            }
}
