#include "engine/sources/sample.h"
#include "engine/core/dsp_math.h"
#include "engine/sources/sample_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/engine/audio_probe.h"

namespace corvalune {
namespace {

constexpr double kSilentLevel = -6.907755;

std::vector<float> tone(double hz, double rate, int64_t n, double amplitude = 1.0) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) v[size_t(i)] = float(amplitude * std::sin(2 * kPiD * hz * double(i) / rate));
    return v;
}

enum class Timbre { sine, rich, octave };

// Rich: eight harmonics with a weak fundamental. Octave: the second harmonic
// two and a half times the fundamental, so that half the period already looks
// nearly periodic, the case where octave errors happen.
std::vector<float> toneOf(Timbre timbre, double hz, double rate, int64_t n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double w = 2 * kPiD * hz * double(i) / rate;
        double s = 0;
        switch (timbre) {
            case Timbre::sine: s = std::sin(w); break;
            case Timbre::rich:
                for (int h = 1; h <= 8; ++h) s += 0.3 * std::sin(h * w + h) / (h == 1 ? 2.0 : h);
                break;
            case Timbre::octave: s = 0.4 * std::sin(w) + std::sin(2 * w + 1); break;
        }
        v[size_t(i)] = float(s);
    }
    return v;
}

std::vector<float> noise(int64_t n, uint32_t seed) {
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) {
        seed = nextRandom(seed);
        x = float(int32_t(seed)) * 0x1p-31f;
    }
    return v;
}

std::shared_ptr<Sample> mono(const std::vector<float>& v, float rate, const std::string& name = "Pad.wav") {
    const float* p[1] = {v.data()};
    return Sample::fromPcm(p, 1, int64_t(v.size()), rate, name);
}

// Samples of one copy, without the zero lead and tail.
const float* body(const Sample& s, int copy, int channel) {
    return s.levels[copy][channel].data() + Sample::kLead;
}

int64_t bodySize(const Sample& s, int copy, int channel) {
    return int64_t(s.levels[copy][channel].size()) - Sample::kLead - Sample::kTail;
}

// Amplitude of a stationary sinusoid from the RMS of the middle of a copy,
// away from the edges where the signal starts and stops abruptly.
double amplitude(const Sample& s, int copy) {
    const float* x = body(s, copy, 0);
    const int64_t n = bodySize(s, copy, 0);
    double sum = 0;
    int64_t count = 0;
    for (int64_t i = 100; i < n - 100; ++i, ++count) sum += double(x[i]) * x[i];
    return std::sqrt(2 * sum / double(count));
}

using probe::amplitudeDb;

TEST(SampleBuild, RefusesWhatCannotBePlayed) {
    const std::vector<float> ok = tone(440, 48000, 4800);
    const std::vector<float> zeros(4800, 0.0f), tiny(4800, 5e-7f);
    const float* one[1] = {ok.data()};
    const float* missing[2] = {ok.data(), nullptr};
    struct Case {
        const char* name;
        const float* const* data;
        int32_t channels;
        int64_t frames;
        float rate;
    };
    const float* z[1] = {zeros.data()};
    const float* t[1] = {tiny.data()};
    const std::vector<Case> cases = {
        {"no channel array", nullptr, 1, 4800, 48000},
        {"no channels", one, 0, 4800, 48000},
        {"3 frames", one, 1, 3, 48000},
        {"800 Hz rate", one, 1, 4800, 800},
        {"NaN rate", one, 1, 4800, std::numeric_limits<float>::quiet_NaN()},
        {"infinite rate", one, 1, 4800, std::numeric_limits<float>::infinity()},
        {"second channel missing", missing, 2, 4800, 48000},
        {"all zero", z, 1, 4800, 48000},
        {"below 1e-6", t, 1, 4800, 48000},
    };
    for (const Case& c : cases) EXPECT_EQ(Sample::fromPcm(c.data, c.channels, c.frames, c.rate, "A4.wav"), nullptr) << c.name;
    EXPECT_NE(Sample::fromPcm(one, 1, 4, 1000, "A4.wav"), nullptr);
}

TEST(SampleBuild, KeepsAtMostAMinuteInThreeCopies) {
    // 90 s at 44100 Hz keeps 60 s.
    const std::vector<float> long90 = tone(100, 44100, 90 * 44100, 0.5);
    const auto s = mono(long90, 44100, "Drone C2.wav");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frames, 2646000);
    EXPECT_EQ(s->channels, 1);
    EXPECT_EQ(s->rate, 44100.0f);
    EXPECT_EQ(bodySize(*s, 0, 0), 2646000);
    EXPECT_EQ(bodySize(*s, 1, 0), 1323000);
    EXPECT_EQ(bodySize(*s, 2, 0), 661500);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(s->levels[c][1].empty());

    // Odd lengths round up at every halving, and every copy carries two zeros
    // before and four after.
    const auto odd = mono(tone(300, 48000, 1001), 48000);
    ASSERT_NE(odd, nullptr);
    const int64_t sizes[3] = {1001, 501, 251};
    for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(bodySize(*odd, c, 0), sizes[c]);
        const auto& v = odd->levels[c][0];
        for (int i : {0, 1}) EXPECT_EQ(v[size_t(i)], 0.0f);
        for (size_t i = v.size() - 4; i < v.size(); ++i) EXPECT_EQ(v[i], 0.0f);
    }
    const auto shortest = mono(std::vector<float>{0.1f, -0.2f, 0.3f, 0.4f}, 1000);
    ASSERT_NE(shortest, nullptr);
    EXPECT_EQ(bodySize(*shortest, 1, 0), 2);
    EXPECT_EQ(bodySize(*shortest, 2, 0), 1);
    EXPECT_EQ(body(*shortest, 0, 0)[3], 1.0f);
}

// Every frame of every copy has its Catmull-Rom row, the bits cubicRow gives
// (the left channel's, then in stereo the right's), in short samples up to
// the longest kept; a longer one has none.
TEST(SampleBuild, KeepsEachFramesCubicRowInSamplesShortEnough) {
    struct Case {
        int channels;
        int64_t frames;
        bool rows;
    };
    const Case cases[] = {{1, 1001, true},
                          {2, 4, true},
                          {2, 4801, true},
                          {1, Sample::kMostRowFrames, true},
                          {2, Sample::kMostRowFrames + 1, false}};
    for (const Case& c : cases) {
        const std::vector<float> left = noise(c.frames, 3), right = tone(330, 48000, c.frames);
        const float* channels[2] = {left.data(), right.data()};
        const auto s = Sample::fromPcm(channels, c.channels, c.frames, 48000, "Pad A3.wav");
        ASSERT_NE(s, nullptr);
        const std::string where = std::to_string(c.channels) + " channels, " + std::to_string(c.frames) + " frames";
        for (int copy = 0; copy < Sample::kCopies; ++copy) {
            const auto& rows = s->cubicRows[copy];
            if (!c.rows) {
                EXPECT_TRUE(rows.empty()) << where;
                continue;
            }
            const int64_t frames = bodySize(*s, copy, 0);
            ASSERT_EQ(int64_t(rows.size()), frames * 4 * c.channels) << where;
            bool same = true;
            for (int64_t i = 0; i < frames; ++i)
                for (int ch = 0; ch < c.channels; ++ch) {
                    const CubicRow want = cubicRow(body(*s, copy, ch) + i);
                    const float* got = rows.data() + (i * c.channels + ch) * 4;
                    same = same && sameBits(got[0], want.a) && sameBits(got[1], want.b) && sameBits(got[2], want.c) &&
                           sameBits(got[3], want.y0);
                }
            EXPECT_TRUE(same) << where << ", copy " << copy;
        }
    }
}

TEST(SampleBuild, NormalisesBothChannelsByOnePeak) {
    // The right channel is the loudest; channels 2..4 are louder still and
    // ignored, as are a NaN and an infinity in the kept channels.
    std::vector<float> l = tone(440, 48000, 4800, 0.2), r = tone(660, 48000, 4800, 0.5);
    const std::vector<float> loud(4800, 0.9f);
    l[100] = std::numeric_limits<float>::quiet_NaN();
    r[200] = -std::numeric_limits<float>::infinity();
    const float* five[5] = {l.data(), r.data(), loud.data(), loud.data(), loud.data()};
    const auto s = Sample::fromPcm(five, 5, 4800, 48000, "x");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->channels, 2);
    float peakL = 0, peakR = 0;
    for (int64_t i = 0; i < 4800; ++i) {
        ASSERT_TRUE(std::isfinite(body(*s, 0, 0)[i]) && std::isfinite(body(*s, 0, 1)[i]));
        peakL = std::max(peakL, std::fabs(body(*s, 0, 0)[i]));
        peakR = std::max(peakR, std::fabs(body(*s, 0, 1)[i]));
    }
    EXPECT_FLOAT_EQ(peakR, 1.0f);
    EXPECT_NEAR(peakL, 0.4f, 1e-4f);
    EXPECT_EQ(body(*s, 0, 0)[100], 0.0f);
    EXPECT_EQ(body(*s, 0, 1)[200], 0.0f);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(bodySize(*s, c, 1), bodySize(*s, c, 0));
}

TEST(SampleBuild, HalvingsPassTheBandAndStopAliases) {
    // Frequencies as fractions of the rate being halved: flat up to 0.15,
    // -6 dB at the 0.225 cutoff, and everything from 0.3 up (which would fold
    // back below the new Nyquist frequency) at least 70 dB down.
    struct Case {
        double fraction;
        double lowDb, highDb;
    };
    const std::vector<Case> cases = {
        {0.05, -0.01, 0.01}, {0.15, -0.01, 0.01}, {0.225, -6.2, -5.8},
        {0.3, -300, -70},    {0.37, -300, -70},   {0.46, -300, -70},
    };
    const double rate = 48000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        // Copy 1 halves the input.
        const auto first = mono(tone(c.fraction * rate, rate, 48000), float(rate));
        ASSERT_NE(first, nullptr);
        const double a0 = amplitude(*first, 0);
        const double g1 = amplitudeDb(amplitude(*first, 1) / a0);
        EXPECT_GE(g1, c.lowDb);
        EXPECT_LE(g1, c.highDb);
        // Copy 2 halves copy 1: a tone at the same fraction of copy 1's rate,
        // half as high at the input, passes copy 1 untouched when it is in
        // its band.
        const auto second = mono(tone(c.fraction * rate / 2, rate, 48000), float(rate));
        ASSERT_NE(second, nullptr);
        const double a1 = amplitude(*second, 1);
        const double g2 = amplitudeDb(amplitude(*second, 2) / a1);
        EXPECT_GE(g2, c.lowDb);
        EXPECT_LE(g2, c.highDb);
    }
    // DC passes at exactly unity gain away from the edges.
    const auto dc = mono(std::vector<float>(4000, 0.25f), 48000);
    EXPECT_NEAR(body(*dc, 1, 0)[1000], 1.0f, 1e-6f);
    EXPECT_NEAR(body(*dc, 2, 0)[500], 1.0f, 1e-6f);
    // At the edges the filter sees zeros outside the recording: the first
    // output has only the centre tap and the later half of the kernel.
    EXPECT_NEAR(body(*dc, 1, 0)[0], 0.725f, 1e-3f);
}

TEST(SampleLoudness, FollowsAKnownEnvelope) {
    EXPECT_EQ(mono(tone(440, 44100, 44100), 44100)->hop, 441);
    const auto thousand = mono(tone(440, 48000, 1000), 48000);
    EXPECT_EQ(thousand->hop, 480);
    EXPECT_EQ(thousand->levelSums.size(), 4u);
    EXPECT_EQ(mono(tone(440, 1000, 100), 1000)->hop, 10);

    // 1 kHz at 48 kHz: each 480-frame hop holds exactly ten periods. Half a
    // second at full level, 0.2 s of digital silence, then 0.3 s at 0.1.
    std::vector<float> v = tone(1000, 48000, 48000);
    for (int i = 24000; i < 33600; ++i) v[size_t(i)] = 0;
    for (int i = 33600; i < 48000; ++i) v[size_t(i)] *= 0.1f;
    const auto s = mono(v, 48000);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->levelSums.size(), 101u);
    EXPECT_EQ(s->levelSums[0], 0.0);
    const double loud = std::log(std::sqrt(0.5)), quiet = std::log(0.1 * std::sqrt(0.5));
    for (int k = 0; k < 100; ++k) {
        const double expected = k < 50 ? loud : k < 70 ? kSilentLevel : quiet;
        ASSERT_NEAR(s->levelSums[size_t(k + 1)] - s->levelSums[size_t(k)], expected, 1e-5) << "hop " << k;
    }
    EXPECT_NEAR(s->level(0, 24000), loud, 1e-5);
    EXPECT_NEAR(s->level(33600, 48000), quiet, 1e-5);
    EXPECT_NEAR(s->level(0, 48000), (50 * loud + 20 * kSilentLevel + 30 * quiet) / 100, 1e-5);
    // Positions inside a hop widen to whole hops: start rounds down, end up.
    EXPECT_NEAR(s->level(23999, 24001), (loud + kSilentLevel) / 2, 1e-5);
    // Start equal to end, or past it, is one hop; a start past the end is the
    // last hop; wild positions stay inside the table.
    EXPECT_NEAR(s->level(100, 100), loud, 1e-5);
    EXPECT_NEAR(s->level(30000, 100), kSilentLevel, 1e-5);
    EXPECT_NEAR(s->level(1e9, 2e9), quiet, 1e-5);
    EXPECT_NEAR(s->level(-5000, 200), loud, 1e-5);
    EXPECT_TRUE(std::isfinite(s->level(std::nan(""), std::nan(""))));
    EXPECT_TRUE(std::isfinite(s->level(-1e300, 1e300)));

    // An exponential decay of 20 dB per second reads as a straight line.
    std::vector<float> decay = tone(1000, 48000, 96000);
    for (int i = 0; i < 96000; ++i) decay[size_t(i)] *= float(std::pow(10.0, -i / 48000.0));
    const auto d = mono(decay, 48000);
    for (double t : {0.25, 0.75, 1.5})
        EXPECT_NEAR(d->level(t * 48000 - 2400, t * 48000 + 2400), std::log(std::sqrt(0.5)) - t * std::log(10.0), 2e-3)
            << t;

    const Sample empty;
    EXPECT_EQ(empty.level(0, 100), 0.0f);
}

TEST(SampleLoudness, StereoHopsAverageBothChannels) {
    // Left at full level, right silent: the mean square is half the left's.
    const std::vector<float> l = tone(1000, 48000, 4800), r(4800, 0.0f);
    const float* p[2] = {l.data(), r.data()};
    const auto s = Sample::fromPcm(p, 2, 4800, 48000, "C4");
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->level(0, 4800), 0.5 * std::log(0.25), 1e-5);
}

TEST(SampleRoot, ReadsTheNoteInTheFileName) {
    struct Case {
        const char* name;
        int note;
    };
    const std::vector<Case> cases = {
        {"Grand Piano C4.wav", 60},   {"Wine Glass Eb5.wav", 75}, {"Didgeridoo Db2.wav", 37},
        {"E-Guitar Pluck A2.wav", 45}, {"C-1.wav", 0},             {"Kick.wav", -1},
        {"Cello C10.wav", -1},         {"Grand Piano C4.flac", 60}, {"Take.C4", -1},
        {"Strings.G2", -1},            {"Pad G3 then A4.aiff", 69}, {"bass_f#1.wav", 30},
        {"Db-1.wav", 1},               {"Cb-1.wav", -1},           {"Hit B#9.wav", -1},
        {"G9.wav", 127},               {"EB5.wav", -1},             {"Vox.A3extra", -1},
        {"Vox A3.backup", 57},         {".C4", 60},                 {"Choir a4 (2).wav", 69},
        {"Mbira3.wav", -1},            {"9A4.wav", 69},             {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Sample::noteInName(c.name), c.note) << c.name;

    const auto marimba = mono(noise(4800, 9), 48000, "Marimba C5.wav");
    ASSERT_NE(marimba, nullptr);
    EXPECT_FLOAT_EQ(marimba->rootHz, 523.2511f);
    EXPECT_TRUE(marimba->rootFromName);
}

TEST(SampleRoot, DetectsThePitchOfTones) {
    using enum Timbre;
    struct Case {
        double hz;
        float rate;
        Timbre timbre;
    };
    const std::vector<Case> cases = {
        {220, 48000, sine},   {55, 44100, rich},     {82.41, 48000, rich},  {110, 96000, rich},
        {261.63, 44100, rich}, {440, 48000, sine},   {440, 48000, rich},    {987.77, 44100, rich},
        {1500, 48000, rich},   {1975.5, 48000, sine}, {200, 48000, octave}, {73.42, 44100, octave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.rate) + " timbre " +
                     std::to_string(int(c.timbre)));
        const auto x = toneOf(c.timbre, c.hz, c.rate, 8192);
        const float hz = Sample::detectPitch(x.data(), int64_t(x.size()), c.rate);
        // Within 5 cents.
        EXPECT_NEAR(1200 * std::log2(hz / c.hz), 0.0, 5.0) << hz;
    }
    // Too short for the 40 Hz lag plus 256 samples, no period, nonsense input.
    const auto t = tone(220, 48000, 1456);
    EXPECT_EQ(Sample::detectPitch(t.data(), 1455, 48000), 0.0f);
    EXPECT_GT(Sample::detectPitch(t.data(), 1456, 48000), 0.0f);
    const auto n = noise(8192, 77);
    EXPECT_EQ(Sample::detectPitch(n.data(), 8192, 48000), 0.0f);
    EXPECT_EQ(Sample::detectPitch(t.data(), 1455, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(Sample::detectPitch(t.data(), 1455, 1e30f), 0.0f);
    EXPECT_EQ(Sample::detectPitch(t.data(), 1455, 30), 0.0f);
    EXPECT_EQ(Sample::detectPitch(nullptr, 1455, 48000), 0.0f);
}

TEST(SampleRoot, DetectsFromTheLoudestStretchWhenTheNameHasNoNote) {
    const auto pad = mono(tone(220, 48000, 48000, 0.7), 48000, "Pad.wav");
    ASSERT_NE(pad, nullptr);
    EXPECT_NEAR(pad->rootHz, 220.0f, 0.5f);
    EXPECT_FALSE(pad->rootFromName);

    const auto hiss = mono(noise(48000, 3), 48000, "Hiss.wav");
    EXPECT_EQ(hiss->rootHz, 261.63f);
    EXPECT_FALSE(hiss->rootFromName);

    // A quiet 110 Hz intro before a loud 330 Hz note: the loud note wins.
    std::vector<float> v = tone(110, 48000, 30000, 0.1);
    const auto loud = tone(330, 48000, 20000, 0.8);
    v.insert(v.end(), loud.begin(), loud.end());
    const auto s = mono(v, 48000, "Bell.wav");
    EXPECT_NEAR(s->rootHz, 330.0f, 0.7f);

    // Equally loud windows: the earliest wins. Square waves of +-1 make every
    // window's energy exactly 4096, 300 Hz first and 200 Hz later.
    std::vector<float> squares;
    for (int i = 0; i < 8192; ++i) squares.push_back((i < 4096 ? i % 160 < 80 : i % 240 < 120) ? 0.5f : -0.5f);
    EXPECT_NEAR(mono(squares, 48000, "Square.wav")->rootHz, 300.0f, 1.0f);

    // Stereo in antiphase would cancel; in phase the mono mix keeps the tone.
    const auto l = tone(150, 44100, 20000, 0.3), r = tone(150, 44100, 20000, 0.6);
    const float* p[2] = {l.data(), r.data()};
    EXPECT_NEAR(Sample::fromPcm(p, 2, 20000, 44100, "Horn.wav")->rootHz, 150.0f, 0.3f);

    // Very short audio plays but cannot be analysed.
    const auto blip = mono(tone(220, 48000, 100), 48000, "Blip.wav");
    ASSERT_NE(blip, nullptr);
    EXPECT_EQ(blip->rootHz, 261.63f);
    EXPECT_EQ(blip->levelSums.size(), 2u);
}

}  // namespace
}  // namespace corvalune
