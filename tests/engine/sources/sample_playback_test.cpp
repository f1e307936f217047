#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/sources/sample.h"
#include "engine/sources/sample_grains.h"
#include "engine/sources/sample_loop.h"
#include "engine/sources/sample_loop_lanes.h"
#include "engine/sources/sample_playback.h"
#include "engine/core/synth.h"
#include "engine/sources/user_wavetable.h"
#include "engine/sources/wave_source.h"
#include "tests/engine/allocation_probe.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;

namespace {

using namespace probe;

// A sine (optionally decaying, in dB per second) of `frames` samples at `rate`.
std::vector<float> tone(double hz, int frames, double rate, double phase = 0.3, double decayDb = 0) {
    std::vector<float> x(frames);
    for (int i = 0; i < frames; ++i)
        x[i] = static_cast<float>(std::sin(2 * kPiD * hz * i / rate + phase) *
                                  std::pow(10.0, -decayDb * i / rate / 20));
    return x;
}

std::vector<float> noise(int frames, uint32_t seed) {
    std::vector<float> x(frames);
    for (float& v : x) {
        seed = nextRandom(seed);
        v = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    }
    return x;
}

// Noise kept below about 6 kHz (four passes of an 8-point moving average), so
// the cubic reader passes it unchanged at any fraction of a frame.
std::vector<float> smoothNoise(int frames, uint32_t seed) {
    std::vector<float> x = noise(frames + 32, seed);
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i + 8 <= static_cast<int>(x.size()); ++i) {
            float sum = 0;
            for (int k = 0; k < 8; ++k) sum += x[i + k];
            x[i] = sum / 8;
        }
    x.resize(frames);
    return x;
}

std::shared_ptr<Sample> makeSample(const std::vector<std::vector<float>>& channels, float rate,
                                   const std::string& name = "Tone A4.wav") {
    std::vector<const float*> pointers;
    for (const auto& c : channels) pointers.push_back(c.data());
    return Sample::fromPcm(pointers.data(), static_cast<int32_t>(channels.size()),
                           static_cast<int64_t>(channels[0].size()), rate, name);
}

struct SampleSource : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    std::shared_ptr<Sample> sample;
    std::shared_ptr<UserWavetable> table;

    void SetUp() override { defaults(); }
    void defaults() {
        set("osc1Wave", kWaveSample);
        set("osc1Mode", 0);
        probe::hearSource1Alone(*synth);
        set("osc1AmpSustain", 1);
    }
    void restart() {
        synth = std::make_unique<Synth>();
        defaults();
    }
    void set(const std::string& id, float value) { probe::setParam(*synth, id, value); }
    void load(std::shared_ptr<Sample> s) {
        sample = std::move(s);
        ASSERT_TRUE(sample);
        synth->oscSamples[0].store(sample.get(), std::memory_order_release);
    }
    // Positions and tuning stand at their values at once, as after a fresh start.
    void settle() {
        synth->prepare(kRate);
        synth->updateControl();
    }
    Stereo voices(int frames) { return probe::renderVoices(*synth, frames); }
};

// Share of the power off the harmonic grid of f0 (aliases, images), in dB.
double strayDb(const std::vector<double>& p, double f0) {
    const double binHz = static_cast<double>(kRate) / kFft;
    double stray = 0, total = 0;
    for (int k = 1; k <= kFft / 2; ++k) {
        total += p[k];
        const double hz = k * binHz;
        const double h = std::max(1.0, std::round(hz / f0));
        if (!(h * f0 < kRate / 2.0 && std::fabs(hz - h * f0) <= 6 * binHz)) stray += p[k];
    }
    return db(stray / total);
}

float largestJump(const std::vector<float>& x, int from, int to) {
    float m = 0;
    for (int i = std::max(1, from); i < to; ++i) m = std::max(m, std::fabs(x[i] - x[i - 1]));
    return m;
}

int firstSound(const std::vector<float>& x) {
    for (int i = 0; i < static_cast<int>(x.size()); ++i)
        if (x[i] != 0) return i;
    return -1;
}

int lastSound(const std::vector<float>& x) {
    for (int i = static_cast<int>(x.size()) - 1; i >= 0; --i)
        if (x[i] != 0) return i;
    return -1;
}

}  // namespace

TEST_F(SampleSource, PitchFollowsTheKeyTheRootAndTheSampleRate) {
    // The sample holds 440 Hz and is named for A4; its own rate must not
    // change the pitch. Steps of 2 and 4 read the half- and quarter-rate copies.
    struct Case {
        float rate;
        int key;
        double hz;
    };
    const Case cases[] = {
        {48000, 69, 440}, {48000, 81, 880}, {48000, 93, 1760}, {24000, 69, 440}, {96000, 57, 220}, {44100, 74, noteHz(74)},
    };
    for (const Case& c : cases) {
        restart();
        load(makeSample({tone(440, static_cast<int>(2 * c.rate), c.rate)}, c.rate));
        settle();
        synth->noteOn(c.key, 1);
        const Stereo out = voices(kRate * 2 / 5);
        const double hz = measuredHz(out.l, kRate / 20, kRate * 7 / 20);
        EXPECT_NEAR(1200 * std::log2(hz / c.hz), 0, 0.5) << c.rate << " Hz, key " << c.key;
        EXPECT_EQ(out.l, out.r) << "a mono sample plays the same on both sides";
    }
}

TEST_F(SampleSource, FastPlaybackReadsTheDecimatedCopiesAndDoesNotAlias) {
    // 1 kHz and 15 kHz recorded at 48 kHz. An octave up the 15 kHz partial
    // would fold back to 18 kHz, two octaves up to 12 kHz; the copies made at
    // half and quarter rate no longer hold it. At the root it is heard.
    std::vector<float> x = tone(1000, kRate, kRate);
    const std::vector<float> high = tone(15000, kRate, kRate, 1.1);
    for (int i = 0; i < kRate; ++i) x[i] = 0.5f * (x[i] + high[i]);
    struct Case {
        int key;
        double wanted, fold;  // fold < 0: the 15 kHz partial must sound
    };
    const Case cases[] = {{69, 1000, -1}, {81, 2000, 18000}, {93, 4000, 12000}};
    for (const Case& c : cases) {
        restart();
        load(makeSample({x}, kRate));
        settle();
        synth->noteOn(c.key, 1);
        const Stereo out = voices(kRate / 20 + kFft);
        const std::vector<double> p = spectrum(out.l, kRate / 20);
        if (c.fold < 0)
            EXPECT_NEAR(db(toneNear(p, 15000) / toneNear(p, c.wanted)), 0, 1) << "key " << c.key;
        else
            EXPECT_LT(db(toneNear(p, c.fold) / toneNear(p, c.wanted)), -60) << "key " << c.key;
    }
}

TEST_F(SampleSource, OneShotPlaysFromTheStartToTheEndAndFadesInOnlyInsideTheSound) {
    struct Case {
        int key;
        float pos;
        int sounding;  // output samples from the first to the last sound
    };
    // 12000 frames: at the root 11999 steps reach the last frame; an octave
    // up half as many; a start at 0.5 plays the second half.
    const Case cases[] = {{69, 0, 12000}, {81, 0, 6000}, {69, 0.5f, 6000}};
    for (const Case& c : cases) {
        restart();
        load(makeSample({tone(440, 12000, kRate, 1.0)}, kRate));
        set("osc1Pos", c.pos);
        settle();
        synth->noteOn(c.key, 1);
        const Stereo out = voices(20000);
        const int first = firstSound(out.l), last = lastSound(out.l);
        ASSERT_EQ(first, c.pos > 0 ? 1 : 0) << "a start inside the sound fades in from 0";
        EXPECT_NEAR(last - first + 1, c.sounding, 2) << "key " << c.key << ", position " << c.pos;
    }

    // The fade-in: the same constant sound from the start and from the middle.
    std::vector<float> flat(4800, 1.0f);
    Stereo from[2];
    for (int k = 0; k < 2; ++k) {
        restart();
        load(makeSample({flat}, kRate));
        set("osc1Pos", k * 0.5f);
        settle();
        synth->noteOn(69, 1);
        from[k] = voices(400);
    }
    EXPECT_NEAR(from[1].l[72] / from[0].l[72], 0.5, 0.02) << "halfway through a 3 ms fade";
    EXPECT_FLOAT_EQ(from[1].l[200], from[0].l[200]) << "the fade is over after 3 ms";
    EXPECT_EQ(from[0].l[60], from[0].l[300]) << "a start at 0 does not fade in";

    // Position 1 starts on the last frame, fading in from 0, and is done at once.
    restart();
    load(makeSample({tone(440, 12000, kRate, 1.0)}, kRate));
    set("osc1Pos", 1);
    settle();
    synth->noteOn(69, 1);
    EXPECT_EQ(peak(voices(2000).l, 0, 2000), 0.0f);
}

TEST_F(SampleSource, LoopRepeatsWithoutClicksAtAnEvenLevel) {
    // Length 0: a 10 ms loop of 480 frames with a 120-frame crossfade; the
    // head's first 120 frames are played in the fade, so it repeats every 360.
    load(makeSample({noise(kRate, 7)}, kRate));
    set("osc1Mode", 1);
    set("osc1Length", 0);
    settle();
    synth->noteOn(69, 1);
    Stereo out = voices(4000);
    float periodic = 0, naive = 0;
    for (int i = 600; i + 480 < 4000; ++i) {
        periodic = std::max(periodic, std::fabs(out.l[i + 360] - out.l[i]));
        naive = std::max(naive, std::fabs(out.l[i + 480] - out.l[i]));
    }
    const float level = peak(out.l, 600, 4000);
    EXPECT_LT(periodic, 1e-3f * level);
    EXPECT_GT(naive, 0.1f * level);

    // A sine whose phase at the seam is a quarter cycle off (the crossfade
    // stretches are uncorrelated): over several loops no step may be larger
    // than the sine's own steepest step, and the level stays where it is.
    restart();
    const double hz = 175.25 * kRate / (0.5 * (kRate - 1) - 0.1 * kRate);
    load(makeSample({tone(hz, kRate, kRate)}, kRate));
    set("osc1Mode", 1);
    set("osc1Length", 0.5f);
    settle();
    synth->noteOn(69, 1);
    out = voices(kRate * 2);
    const float amplitude = peak(out.l, 1000, 20000);
    EXPECT_LT(largestJump(out.l, 100, kRate * 2), 1.03f * amplitude * static_cast<float>(2 * kPiD * hz / kRate));
    for (int from = 1000; from + 480 < kRate * 2; from += 480)
        ASSERT_NEAR(db(peak(out.l, from, from + 480) / amplitude) * 2, 0, 0.5) << "at " << from;

    // Noise (uncorrelated stretches) keeps its power through the fades: the
    // samples played inside the crossfades against all the others. A plain
    // linear crossfade would lose 1.8 dB there.
    restart();
    load(makeSample({smoothNoise(2 * kRate, 11)}, kRate));
    set("osc1Mode", 1);
    set("osc1Length", 0.5f);
    settle();
    synth->noteOn(69, 1);
    out = voices(kRate * 3);
    const SampleSettings& loop = synth->setup.slotSampleSettings[0];
    ASSERT_EQ(loop.crossfade, 0.1 * kRate);
    double fadePower = 0, restPower = 0;
    int fadeCount = 0, restCount = 0;
    double position = 0;  // the playhead at the root, one frame per sample
    for (int t = 0; t < kRate * 3; ++t) {
        const bool fading = position >= loop.loopEnd - loop.crossfade;
        if (t >= 1000) {
            (fading ? fadePower : restPower) += static_cast<double>(out.l[t]) * out.l[t];
            ++(fading ? fadeCount : restCount);
        }
        position += 1;
        if (position >= loop.loopEnd) position += loop.loopStart + loop.crossfade - loop.loopEnd;
    }
    ASSERT_GT(fadeCount, 3 * 4000);
    EXPECT_NEAR(db(fadePower / fadeCount / (restPower / restCount)), 0, 0.3);
}

// "Length" shortened while a note plays leaves the playhead far past the new
// loop end: it comes back into the loop at once, with one jump, not a burst
// of jumps back one loop per sample. Shrinking from the whole sample to a
// tenth and to the 10 ms minimum, from two moments of playing.
TEST_F(SampleSource, ShorteningTheLoopUnderThePlayheadBringsItBackOnce) {
    struct Case {
        float length;
        int playedFor;  // samples before the loop shrinks
    };
    for (const Case c : {Case{0, 24000}, Case{0, 40000}, Case{0.1f, 60000}}) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " after " << c.playedFor);
        restart();
        load(makeSample({tone(110, 2 * kRate, kRate)}, kRate));
        set("osc1Mode", 1);
        set("osc1Length", 1);
        settle();
        synth->noteOn(69, 1);  // the root: one frame a sample
        const Stereo before = voices(c.playedFor);
        const SampleSettings& loop = synth->setup.slotSampleSettings[0];
        const double position = synth->voices[0].playback[0].position;
        set("osc1Length", c.length);
        const Stereo after = voices(4800);
        ASSERT_GT(position, loop.loopEnd + 2 * (loop.loopEnd - loop.loopStart)) << "far past the new end";
        EXPECT_LT(synth->voices[0].playback[0].position, loop.loopEnd);

        std::vector<float> heard = before.l;
        heard.insert(heard.end(), after.l.begin(), after.l.end());
        const float steepest = largestJump(before.l, 1000, c.playedFor);
        int jumps = 0;
        for (int i = c.playedFor; i < static_cast<int>(heard.size()); ++i)
            if (std::fabs(heard[i] - heard[i - 1]) > 3 * steepest) ++jumps;
        EXPECT_LE(jumps, 1);
    }
}

TEST_F(SampleSource, LoopRaisesADecayingNoteToItsStartLevelUpTo30Db) {
    // A one-second note looped whole: the level is compared in two stretches
    // of its first pass (0.05-0.15 s and 0.65-0.75 s).
    struct Case {
        double decay;     // dB per second in the recording
        double expected;  // change heard between the two stretches
    };
    // 10 dB/s is evened out. 50 dB/s would need about 37 dB over the 0.75 s
    // between the loop's level windows and gets 30 dB: 10 dB/s remain, 6 dB
    // between the two stretches.
    const Case cases[] = {{10, 0}, {50, -6}};
    for (const Case& c : cases) {
        restart();
        load(makeSample({tone(440, kRate, kRate, 0.3, c.decay)}, kRate));
        set("osc1Mode", 1);
        set("osc1Length", 1);
        settle();
        synth->noteOn(69, 1);
        const Stereo out = voices(kRate);
        const double change = 20 * std::log10(rms(out.l, kRate * 13 / 20, kRate * 3 / 4) /
                                              rms(out.l, kRate / 20, kRate * 3 / 20));
        EXPECT_NEAR(change, c.expected, 0.6) << c.decay << " dB/s";
    }
}

TEST_F(SampleSource, GrainsFollowDensityJitterSprayAndPan) {
    struct Case {
        float density, grain, spray;
    };
    const Case cases[] = {{20, 0.05f, 0}, {20, 0.05f, 1}, {50, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        restart();
        load(makeSample({noise(2 * kRate, 3)}, kRate));
        set("osc1Mode", 2);
        set("osc1Pos", 0.5f);
        set("osc1Density", c.density);
        set("osc1Grain", c.grain);
        set("osc1Spray", c.spray);
        settle();
        synth->noteOn(69, 1);

        const double interval = kRate / c.density;
        const double last = 2 * kRate - 1;
        const double span = c.grain * kRate;  // at the root the step is 1
        const int length = static_cast<int>(c.grain * kRate);
        std::vector<int> starts;
        double lowest = 1e9, highest = -1e9;
        int mostBusy = 0;
        bool leftOnly = false, rightOnly = false;
        double energyL = 0, energyR = 0;
        int32_t before[kGrainCount] = {};
        for (int t = 0; t < 2 * kRate; t += 16) {
            const Stereo out = voices(16);
            for (int i = 0; i < 16; ++i) {
                energyL += out.l[i] * out.l[i];
                energyR += out.r[i] * out.r[i];
            }
            const SamplePlayback& pb = synth->voices[0].playback[0];
            int busy = 0;
            const GrainBank& grains = pb.grains;
            for (int g = 0; g < kGrainCount; ++g) {
                if (grains.remaining[g] > 0) ++busy;
                if (grains.remaining[g] > before[g]) {
                    const int age = length - grains.remaining[g];
                    starts.push_back(t + 16 - age);
                    const double start = grains.position[g] - age;
                    lowest = std::min(lowest, start);
                    highest = std::max(highest, start);
                    leftOnly |= grains.panR[g] < 1;
                    rightOnly |= grains.panL[g] < 1;
                    EXPECT_GE(std::min(grains.panL[g], grains.panR[g]), std::sqrt(1 - 0.6f * c.spray) - 1e-6f);
                    EXPECT_EQ(std::max(grains.panL[g], grains.panR[g]), 1.0f);
                }
                before[g] = grains.remaining[g];
            }
            mostBusy = std::max(mostBusy, busy);
        }
        const std::string name = "density " + std::to_string(c.density) + ", spray " + std::to_string(c.spray);
        // Starts come at the interval with at most 20 % jitter each way,
        // unless all eight grains are busy.
        const bool crowded = c.grain * c.density > 8;
        if (!crowded) {
            EXPECT_NEAR(static_cast<double>(starts.size()), 2 * c.density, 3) << name;
            for (size_t k = 1; k < starts.size(); ++k) {
                EXPECT_GE(starts[k] - starts[k - 1], 0.8 * interval - 1) << name;
                EXPECT_LE(starts[k] - starts[k - 1], 1.2 * interval + 1) << name;
            }
        } else {
            EXPECT_EQ(mostBusy, kGrainCount) << name << ": 25 grains asked for, eight play";
            EXPECT_FLOAT_EQ(synth->setup.slotSampleSettings[0].grainGain, 1 / std::sqrt(18.75f));
        }
        // Starts lie within the spray around the position, less half a span.
        const double centre = 0.5 * last - span / 2;
        // (Starts are reconstructed from the step, which is 1 to float precision.)
        EXPECT_GE(lowest, centre - 0.2 * c.spray * last - 0.01) << name;
        EXPECT_LE(highest, centre + 0.2 * c.spray * last + 0.01) << name;
        if (c.spray == 0) {
            EXPECT_NEAR(highest - lowest, 0, 0.01) << name << ": every grain starts at the centre";
            EXPECT_EQ(energyL, energyR) << name << ": and sounds in the middle";
        } else {
            EXPECT_GT(highest - lowest, 0.2 * c.spray * last) << name;
            EXPECT_TRUE(leftOnly && rightOnly) << name << ": grains go both ways";
        }
    }
}

TEST_F(SampleSource, StereoSamplesKeepTheirSidesThroughTheFilters) {
    struct Case {
        const char* name;
        float filterA, filterB;  // 0 off, else on with this type
        float routing;
    };
    const Case cases[] = {
        {"no filters", -1, -1, 0},
        {"LP 12", 1, -1, 0},
        {"LP 24 then HP in series", 0, 3, 0},
        {"LP 24 and a flat Peak in parallel", 0, 5, 1},
    };
    for (const Case& c : cases) {
        restart();
        load(makeSample({tone(440, kRate, kRate), tone(1320, kRate, kRate)}, kRate));
        const auto filter = [&](const std::string& prefix, float type, float cutoff) {
            set(prefix + "On", type >= 0 ? 1.0f : 0.0f);
            if (type >= 0) {
                set(prefix + "Type", type);
                set(prefix + "Cutoff", cutoff);
                set(prefix + "Env", 0);
                set(prefix + "Res", type == 5 ? 0.5f : 0.0f);
            }
        };
        filter("osc1Filter1", c.filterA, 12000);
        filter("osc1Filter2", c.filterB, 100);
        set("osc1Routing", c.routing);
        settle();
        synth->noteOn(69, 1);
        const Stereo out = voices(kRate / 10 + kFft);
        const std::vector<double> l = spectrum(out.l, kRate / 10), r = spectrum(out.r, kRate / 10);
        EXPECT_LT(db(toneNear(l, 1320) / toneNear(l, 440)), -70) << c.name;
        EXPECT_LT(db(toneNear(r, 440) / toneNear(r, 1320)), -70) << c.name;
        EXPECT_NEAR(db(toneNear(l, 440) / toneNear(r, 1320)), 0, 0.5) << c.name;
    }

    // A mono sample through a filter: the filtered left on both sides.
    restart();
    load(makeSample({tone(440, kRate, kRate)}, kRate));
    set("osc1Filter1On", 1);
    set("osc1Filter1Type", 1);
    set("osc1Filter1Cutoff", 600);
    settle();
    synth->noteOn(69, 1);
    const Stereo out = voices(2000);
    EXPECT_GT(peak(out.l, 0, 2000), 0.0f);
    EXPECT_EQ(out.l, out.r);
}

TEST_F(SampleSource, PlayheadsAreReportedAsFractionsOfTheSample) {
    load(makeSample({tone(440, kRate, kRate)}, kRate));
    settle();
    float heads[8];
    EXPECT_EQ(synth->playheads(0, heads, 8), 0) << "nothing sounds yet";
    synth->noteOn(69, 1);
    synth->noteOn(81, 1);
    voices(4800);
    ASSERT_EQ(synth->playheads(0, heads, 8), 2);
    EXPECT_NEAR(heads[0], 0.1, 1e-4);
    EXPECT_NEAR(heads[1], 0.2, 1e-4) << "an octave up runs twice as fast";
    EXPECT_EQ(synth->playheads(0, heads, 1), 1) << "capacity";
    EXPECT_EQ(synth->playheads(1, heads, 8), 0) << "a source not in play";
    voices(20000);
    ASSERT_EQ(synth->playheads(0, heads, 8), 1) << "a finished One-shot is not shown";
    EXPECT_NEAR(heads[0], 24800.0 / kRate, 1e-4);

    // Grains: the newest voice's grains, each where it reads.
    set("osc1Mode", 2);
    set("osc1Spray", 0);
    set("osc1Density", 50);
    set("osc1Grain", 0.1f);
    synth->noteOn(72, 1);
    voices(2400);
    const int n = synth->playheads(0, heads, 8);
    const Voice& newest = synth->voices[2];
    int busy = 0;
    const GrainBank& grains = newest.playback[0].grains;
    for (int g = 0; g < kGrainCount; ++g)
        if (grains.remaining[g] > 0) {
            EXPECT_FLOAT_EQ(heads[busy], static_cast<float>(grains.position[g] / kRate));
            ++busy;
        }
    EXPECT_EQ(n, busy);
    EXPECT_GE(n, 2);
}

TEST_F(SampleSource, RetriggerFadesTheOldPlayheadWithoutAClick) {
    // Retriggered at a sine peak: the old playhead runs on and fades over
    // 9 ms while the new one fades in from the start. From then on the voice
    // sounds exactly as a fresh note.
    load(makeSample({tone(440, kRate, kRate, 0)}, kRate));
    settle();
    synth->noteOn(69, 1);
    const Stereo before = voices(1009);
    synth->noteOn(69, 1);
    const Stereo after = voices(4000);
    ASSERT_EQ(synth->soundingVoices(), 1) << "the same voice";

    auto fresh = std::make_unique<Synth>();
    std::swap(synth, fresh);
    defaults();
    load(sample);
    settle();
    synth->noteOn(69, 1);
    const Stereo reference = voices(4000);

    const float amplitude = peak(reference.l, 480, 4000);
    const float slope = amplitude * static_cast<float>(2 * kPiD * 440 / kRate);
    std::vector<float> joined(before.l);
    joined.insert(joined.end(), after.l.begin(), after.l.end());
    EXPECT_GT(std::fabs(before.l.back()), 0.8f * amplitude) << "the retrigger falls near a peak";
    EXPECT_LT(largestJump(joined, 100, static_cast<int>(joined.size())), 1.5f * slope);
    for (int i = 440; i < 4000; ++i) ASSERT_NEAR(after.l[i], reference.l[i], 1e-5f * amplitude) << i;
}

TEST_F(SampleSource, MissingSampleIsSilentWithoutFilterRinging) {
    set("osc1Filter1On", 1);
    set("osc1Filter1Type", 1);
    set("osc1Filter1Res", 1);
    set("osc1Filter1Cutoff", 800);
    settle();
    synth->noteOn(60, 1);
    Stereo out = voices(2000);
    EXPECT_EQ(peak(out.l, 0, 2000), 0.0f);
    EXPECT_EQ(peak(out.r, 0, 2000), 0.0f);

    // Loaded, it sounds; taken away mid-note, it stops at the next tick.
    load(makeSample({tone(440, kRate, kRate)}, kRate));
    out = voices(2000);
    EXPECT_GT(peak(out.l, 16, 2000), 0.0f);
    synth->oscSamples[0].store(nullptr, std::memory_order_release);
    out = voices(2000);
    for (float x : out.l) ASSERT_TRUE(std::isfinite(x));
    EXPECT_EQ(peak(out.l, 16, 2000), 0.0f);
    EXPECT_EQ(peak(out.r, 16, 2000), 0.0f);
}

TEST_F(SampleSource, UserWavetablePlaysAtPitchBandLimitedAndAcrossItsFrames) {
    // One frame of a raw saw: the table's levels drop the harmonics a note
    // would fold back, so nothing strays off the harmonic grid.
    std::vector<float> saw(2048);
    for (int i = 0; i < 2048; ++i) saw[i] = 2.0f * i / 2048 - 1;
    for (const int note : {36, 60, 84, 96, 108, 120}) {
        restart();
        table = UserWavetable::fromCycles(saw, 2048);
        ASSERT_TRUE(table);
        synth->oscTables[0].store(table.get(), std::memory_order_release);
        set("osc1Wave", kWaveUser);
        settle();
        synth->noteOn(note, 1);
        const Stereo out = voices(kRate / 10 + kFft);
        const std::vector<double> p = spectrum(out.l, kRate / 10);
        EXPECT_LT(strayDb(p, noteHz(note)), -60) << "note " << note;
        const int top = static_cast<int>(std::distance(p.begin(), std::max_element(p.begin(), p.end())));
        EXPECT_NEAR(top * static_cast<double>(kRate) / kFft, noteHz(note), 4.0) << "note " << note;
    }

    // Two frames, the fundamental and the third harmonic: the table's own
    // frame count spreads over the position.
    std::vector<float> cycles(2 * 2048);
    for (int i = 0; i < 2048; ++i) {
        cycles[i] = static_cast<float>(std::sin(2 * kPiD * i / 2048));
        cycles[2048 + i] = static_cast<float>(std::sin(2 * kPiD * 3 * i / 2048));
    }
    const float positions[] = {0, 0.5f, 1};
    const double thirdOverFirst[] = {-90, 0, 90};  // dB; +-90 stands for "absent"
    for (int k = 0; k < 3; ++k) {
        restart();
        table = UserWavetable::fromCycles(cycles, 2048);
        synth->oscTables[0].store(table.get(), std::memory_order_release);
        set("osc1Wave", kWaveUser);
        set("osc1Pos", positions[k]);
        settle();
        synth->noteOn(57, 1);
        const Stereo out = voices(kRate / 10 + kFft);
        const std::vector<double> p = spectrum(out.l, kRate / 10);
        const double ratio = db(toneNear(p, 660) / toneNear(p, 220));
        if (thirdOverFirst[k] == 0)
            EXPECT_NEAR(ratio, 0, 0.1) << "position " << positions[k];
        else if (thirdOverFirst[k] < 0)
            EXPECT_LT(ratio, -80) << "position " << positions[k];
        else
            EXPECT_GT(ratio, 80) << "position " << positions[k];
    }

    // Without a table the User wave is the sine.
    Stereo played[2];
    for (int k = 0; k < 2; ++k) {
        restart();
        set("osc1Wave", k == 0 ? kWaveUser : kWaveSine);
        settle();
        synth->noteOn(60, 1);
        played[k] = voices(4000);
    }
    EXPECT_GT(peak(played[0].l, 0, 4000), 0.0f);
    EXPECT_EQ(played[0].l, played[1].l);
}

TEST_F(SampleSource, RenderingAllocatesNothing) {
    // Every playback path: two looping stereo voices through filters, grains,
    // a retrigger, and a user wavetable on a second source.
    load(makeSample({noise(kRate, 5), tone(330, kRate, kRate)}, kRate));
    table = UserWavetable::fromCycles(tone(1, 2048, 2048), 2048);
    synth->oscTables[1].store(table.get(), std::memory_order_release);
    set("oscCount", 2);
    set("osc1Mode", 1);
    set("osc1Filter1On", 1);
    set("osc1Filter1Cutoff", 3000);
    set("osc2Wave", kWaveUser);
    set("osc3Wave", kWaveSample);
    set("osc3Mode", 2);
    synth->oscSamples[2].store(sample.get(), std::memory_order_release);
    synth->prepare(kRate);
    std::vector<float> left(64), right(64);
    float heads[8];
    synth->process(left.data(), right.data(), 64, 0);

    if (!probe::countingAvailable()) GTEST_SKIP() << "this build counts no allocations (sanitizer)";
    probe::startCounting();
    synth->noteOn(60, 0.8f);
    synth->noteOn(67, 0.8f);
    for (int b = 0; b < 200; ++b) {
        if (b == 100) synth->noteOn(60, 0.8f);
        synth->process(left.data(), right.data(), 64, 0);
        synth->playheads(0, heads, 8);
        synth->playheads(2, heads, 8);
    }
    EXPECT_EQ(probe::stopCounting(), 0);
    EXPECT_GT(peak(left, 0, 64), 0.0f);
    for (float x : left) EXPECT_TRUE(std::isfinite(x));
}

// One sub-block of source 1 in every sounding voice through renderSampleSlot
// against the engine's one-sample-at-a-time path (the plain form) on a copy
// of the voice's playback: the outputs and the playback state must match bit
// for bit. Returns how many voices were compared.
namespace {
int slotMatchesPlain(Synth& synth, const Sample& sample, int n, const std::string& where) {
    int compared = 0;
    for (Voice& v : synth.voices) {
        if (v.state == VoiceState::kIdle) continue;
        SamplePlayback plain = v.playback[0];
        const SampleSettings& st = synth.setup.slotSampleSettings[0];
        const float ratio = sample.rate / sample.rootHz;
        const float step = v.increment[0] * ratio;
        const float rampStep = 1 / (0.003f * synth.sampleRate);
        float gain = 0.7f;
        float want[3][kControlInterval], got[3][kControlInterval];
        for (int t = 0; t < n; ++t) {
            float l = 0, r = 0;
            Synth::renderSample(plain, sample, st, l, r, step, rampStep);
            want[0][t] = 0.5f * (l + r);
            want[1][t] = l * gain;
            want[2][t] = r * gain;
            gain += 0.001f;
        }
        synth.renderSampleSlot(v, 0, n, 0.7f, 0.001f, got[0], got[1], got[2]);
        const SamplePlayback& lanes = v.playback[0];
        bool same = true;
        for (int k = 0; k < 3; ++k) same = same && std::memcmp(want[k], got[k], sizeof(float) * n) == 0;
        // Every field of every grain, free ones included, bit for bit.
        same = same && std::memcmp(&plain.grains, &lanes.grains, sizeof(GrainBank)) == 0;
        same = same && plain.grainRng == lanes.grainRng && plain.grainCountdown == lanes.grainCountdown;
        same = same && std::memcmp(&plain.position, &lanes.position, 8) == 0 &&
               std::memcmp(&plain.oldPosition, &lanes.oldPosition, 8) == 0 &&
               std::memcmp(&plain.fadeIn, &lanes.fadeIn, 4) == 0 && plain.done == lanes.done;
        EXPECT_TRUE(same) << where;
        if (!same) return compared;
        ++compared;
    }
    return compared;
}

// 1500 ticks of sub-blocks of many lengths with `note` held (released at tick
// 1000) and a quieter fifth below, each compared by slotMatchesPlain; returns
// how many voice sub-blocks were compared. The lengths take in runs of eight
// samples whole, cut short and both, and a single sample.
// `events` (when given) plays its part of the tick ahead of the control
// update, `watch` looks at the voices after it.
int runMatchesPlain(Synth& synth, const Sample& sample, int note, const std::string& label,
                    const std::function<void(int)>& events = {}, const std::function<void()>& watch = {}) {
    constexpr int kLengths[] = {3, kControlInterval - 1, kControlInterval - 2, kControlInterval - 3,
                                kControlInterval, 8, 1, 9};
    constexpr int kLengthCount = static_cast<int>(std::size(kLengths));
    synth.noteOn(note, 1);
    synth.noteOn(note - 7, 0.5f);
    int compared = 0;
    for (int tick = 0; tick < 1500; ++tick) {
        if (tick == 1000) synth.noteOff(note);
        if (events) events(tick);
        synth.updateControl();
        if (watch) watch();
        const int n = kLengths[tick % kLengthCount];
        const int voices = slotMatchesPlain(synth, sample, n, label + " tick " + std::to_string(tick));
        if (::testing::Test::HasFailure()) break;
        compared += voices;
    }
    return compared;
}
}  // namespace

// The grains run side by side in vector lanes where the processor has them;
// the engine's one-sample-at-a-time Grains path (the plain form, kept for
// processors without them) must give the same bits: mono and stereo, at the
// root and transposed onto the decimated copies, odd and even sample lengths,
// grains running into the sample's end by their count and (the pitch swept
// up under them) by their playhead, with all eight busy or some free, sub-blocks
// of every length, the release included; the lanes reading the sample's cubic
// rows and, from a sample without them (as a long one is), its frames.
TEST_F(SampleSource, GrainLanesMatchTheSampleBySamplePath) {
    struct Case {
        int channels, note, frames;
        float position, grain, spray, density, bend;
    };
    const Case cases[] = {{1, 69, kRate, 0.5f, 0.05f, 0.3f, 200, 0},   {2, 93, kRate, 0.9f, 0.2f, 1, 100, 0},
                          {2, 117, kRate, 0.1f, 0.5f, 0.5f, 50, 0},    {1, 45, kRate, 1, 0.3f, 0, 80, 0},
                          {2, 69, kRate / 2 + 7, 1, 0.2f, 0.1f, 50, 12}, {2, 86, kRate / 3 + 2, 0.8f, 0.1f, 0.6f, 50, 7},
                          {1, 100, kRate / 4 + 1, 1, 0.5f, 0, 20, 5}};
    for (const Case& c : cases)
        for (const bool rows : {true, false}) {
            restart();
            std::vector<std::vector<float>> channels = {smoothNoise(c.frames, 5)};
            if (c.channels == 2) channels.push_back(tone(330, c.frames, kRate));
            std::shared_ptr<Sample> s = makeSample(channels, kRate);
            for (int copy = 0; copy < Sample::kCopies; ++copy) {
                ASSERT_FALSE(s->cubicRows[copy].empty());
                if (!rows) s->cubicRows[copy].clear();
            }
            load(s);
            set("osc1Mode", 2);
            set("osc1Pos", c.position);
            set("osc1Grain", c.grain);
            set("osc1Spray", c.spray);
            set("osc1Density", c.density);
            settle();
            const std::string label = "note " + std::to_string(c.note) + " frames " + std::to_string(c.frames) +
                                      (rows ? " rows" : " frames read");
            // A bend (semitones) sweeps the pitch up and down, so that playheads
            // speed up and slow down mid-way.
            const auto bend = [&](int tick) { synth->pitchBend = c.bend * std::sin(0.01f * static_cast<float>(tick)); };
            EXPECT_GT(runMatchesPlain(*synth, *sample, c.note, label, bend), 2000);
            if (HasFailure()) return;
        }
}

// The grain clock taken through a stretch at once where no grain can be due
// in it must leave the countdown, the random state and the due sample as the
// clock ticked sample by sample does: countdowns just above and at the
// stretch's length, fractions, one that rounds near 2^24, a pending restart
// and a countdown that is not a number.
TEST(GrainClock, AStretchRunsAsItsSamplesOneByOne) {
    const float countdowns[] = {17.5f, 16, 16.25f, 15.9f, 3.1f, 0.4f, -2, 16777215.0f, 16777216.0f, 33554436.0f,
                                std::nanf("")};
    SampleSettings st;
    st.grainInterval = 960;
    for (float countdown : countdowns)
        for (int retrigger = 0; retrigger < 2; ++retrigger)
            for (int samples : {1, 8, 16}) {
                SamplePlayback plain;
                plain.grainCountdown = countdown;
                plain.grainRng = 12345;
                plain.retrigger = static_cast<uint8_t>(retrigger);
                SamplePlayback run = plain;
                int due = 0;
                while (due < samples && !grainDue(plain, st)) ++due;
                EXPECT_EQ(grainClockRun(run, st, samples), due) << countdown << " over " << samples;
                EXPECT_EQ(std::memcmp(&run.grainCountdown, &plain.grainCountdown, sizeof(float)), 0)
                    << countdown << " over " << samples;
                EXPECT_EQ(run.grainRng, plain.grainRng);
                EXPECT_EQ(run.retrigger, plain.retrigger);
            }
}

// Loop and One-shot playback read a whole sub-block with the copy that suits
// its step, worked out once: the same bits as the sample-by-sample path, on
// every copy, through the loop's wrap and crossfade and into the sound's end.
TEST_F(SampleSource, LoopAndOneShotRunsMatchTheSampleBySamplePath) {
    struct Case {
        int mode, channels, note;
        float position, length;
    };
    const Case cases[] = {{1, 2, 69, 0.1f, 0.3f}, {1, 1, 93, 0.5f, 0.5f}, {1, 2, 117, 0, 1},
                          {0, 2, 69, 0.9f, 1},    {0, 1, 117, 0.2f, 1}};
    for (const Case& c : cases) {
        restart();
        std::vector<std::vector<float>> channels = {smoothNoise(kRate, 5)};
        if (c.channels == 2) channels.push_back(tone(330, kRate, kRate));
        load(makeSample(channels, kRate));
        set("osc1Mode", static_cast<float>(c.mode));
        set("osc1Pos", c.position);
        set("osc1Length", c.length);
        settle();
        const std::string label = "mode " + std::to_string(c.mode) + " note " + std::to_string(c.note);
        EXPECT_GT(runMatchesPlain(*synth, *sample, c.note, label), 1000);
        if (HasFailure()) return;
    }
}

// Loop runs play in vector lanes where the processor has them, handing the
// first milliseconds of a note (start, fade-in, the old playhead fading out)
// to the sample-by-sample path: the same bits as that path throughout, with
// the level compensation on a decaying note, the crossfade, wraps at every
// copy's pace, notes struck again over themselves, and the loop shortened
// and moved under the playhead.
TEST_F(SampleSource, LoopLanesMatchTheSampleBySamplePathThroughStartsFadesAndWraps) {
    struct Case {
        int channels, note;
        float position, length, decayDb;
    };
    const Case cases[] = {{2, 69, 0.1f, 0.3f, 20}, {1, 93, 0.5f, 0.2f, 40}, {2, 117, 0, 0.05f, 10},
                          {2, 57, 0.3f, 1, 0},     {1, 81, 0.7f, 0.01f, 120}};  // the last too quiet to level
    int levelled = 0, flat = 0, pastTheEnd = 0;
    for (const Case& c : cases) {
        restart();
        std::vector<std::vector<float>> channels = {tone(220, kRate, kRate, 0.3, c.decayDb)};
        if (c.channels == 2) channels.push_back(smoothNoise(kRate, 7));
        load(makeSample(channels, kRate));
        set("osc1Mode", 1);
        set("osc1Pos", c.position);
        set("osc1Length", c.length);
        settle();
        int fading = 0;
        auto events = [&](int tick) {
            if (tick == 300 || tick == 700) synth->noteOn(c.note, 0.8f);  // struck again over itself
            if (tick == 500) set("osc1Length", 0);                       // shortened under the playhead
            if (tick == 800) set("osc1Pos", c.position / 2);             // moved while it plays
        };
        auto watch = [&] {
            const SampleSettings& st = synth->setup.slotSampleSettings[0];
            (st.slope != 0 ? levelled : flat) += 1;
            for (const Voice& v : synth->voices) {
                fading += v.state != VoiceState::kIdle && v.playback[0].oldGain > 0;
                pastTheEnd += v.state != VoiceState::kIdle && v.playback[0].position >= st.loopEnd;
            }
        };
        const std::string label = "note " + std::to_string(c.note);
        EXPECT_GT(runMatchesPlain(*synth, *sample, c.note, label, events, watch), 1000);
        if (HasFailure()) return;
        EXPECT_GT(fading, 0) << label;
    }
    EXPECT_GT(levelled, 0);
    EXPECT_GT(flat, 0);
    EXPECT_GT(pastTheEnd, 0);
}

// A Loop run straight from its settings at steps far beyond a note's, a whole
// loop and more per sample, which carry the playhead past the sample's last
// frame; runs of every length, from playheads all over the sample. The lane
// form must give the one-sample-at-a-time playhead's bits.
TEST(SampleLoopLanes, RunsMatchThePlainPlayheadAtEveryStep) {
    if (!loopLanesAvailable()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
    const std::vector<float> left = tone(440, 6000, kRate, 0.3, 30), right = smoothNoise(6000, 9);
    const auto sample = makeSample({left, right}, kRate);
    ASSERT_TRUE(sample);
    SampleSettings st;
    st.mode = kModeLoop;
    st.position = 0.8f;
    st.length = 0;
    setupLoop(st, *sample);
    ASSERT_NE(st.slope, 0.0f);
    const float steps[] = {0.37f, 1, 2.9f, 150, 1234.5f};
    int compared = 0;
    for (float step : steps)
        for (int n = 1; n <= kControlInterval; ++n)
            for (double start = 0; start < 6200; start += 97.3) {
                SamplePlayback lanes, plain;
                lanes.position = plain.position = start;
                lanes.fadeIn = plain.fadeIn = 1;
                const SampleRun run{step, 0.01f, 0.8f, -0.003f};
                float want[3][kControlInterval], got[3][kControlInterval];
                float gain = run.gain;
                for (int t = 0; t < n; ++t) {
                    float l = 0, r = 0;
                    Synth::renderSample(plain, *sample, st, l, r, step, run.rampStep);
                    want[0][t] = 0.5f * (l + r);
                    want[1][t] = l * gain;
                    want[2][t] = r * gain;
                    gain += run.gainStep;
                }
                renderSampleRun(lanes, *sample, st, run, n, got[0], got[1], got[2]);
                bool same = std::memcmp(&lanes.position, &plain.position, sizeof(double)) == 0;
                for (int k = 0; k < 3; ++k) same = same && std::memcmp(want[k], got[k], sizeof(float) * n) == 0;
                EXPECT_TRUE(same) << "step " << step << " n " << n << " from " << start;
                if (!same) return;
                ++compared;
            }
    EXPECT_GT(compared, 5000);
}

// The lane form's level compensation against loopSlopeGain() over its whole
// range, the clamps at +-30 dB included: the exponential in lanes must give
// the maths library's bits for every argument it can meet.
TEST(SampleLoopLanes, SlopeGainsMatchTheLibraryExponential) {
    if (!loopLanesAvailable()) GTEST_SKIP() << "no AVX2 and FMA on this processor";
    // Playheads 0..2^20 frames from the loop's start at slopes that sweep
    // the arguments past both clamps, in runs of every length up to 7.
    const float slopes[] = {3.3e-6f, -3.3e-6f, 1.7e-5f, -4.1e-4f, 2.9e-3f};
    const double loopStart = 12345.25;
    constexpr int kPlayheads = 1 << 20;
    std::vector<double> position(kPlayheads);
    for (int k = 0; k < kPlayheads; ++k) position[k] = loopStart + k * 0.999 - 7;
    std::vector<float> lanes(kPlayheads);
    int differ = 0;
    for (float slope : slopes) {
        for (int k = 0, run = 1; k < kPlayheads; k += run, run = run % 7 + 1)
            loopSlopeGainsLanes(slope, position.data() + k, loopStart, std::min(run, kPlayheads - k),
                                lanes.data() + k);
        for (int k = 0; k < kPlayheads; ++k) {
            const float want = loopSlopeGain(slope, position[k], loopStart);
            if (std::memcmp(&want, &lanes[k], sizeof want) != 0 && ++differ <= 5)
                ADD_FAILURE() << "slope " << slope << " at " << position[k] << ": " << lanes[k] << " not " << want;
        }
    }
    EXPECT_EQ(differ, 0);
}

// The loop set-up is kept per source while its inputs stand still: through a
// run of ticks that hold, move and return each input (the sample, the start,
// the length, the mode; +0 and -0 too), the kept set-up must equal the one
// worked out afresh, bit for bit. A sample made after another was freed may
// take its address: it must not be taken for the old one.
TEST_F(SampleSource, LoopSetUpKeptUntilItsInputsMove) {
    std::vector<std::shared_ptr<Sample>> samples = {
        makeSample({tone(220, kRate, kRate, 0.3, 20)}, kRate),
        makeSample({tone(330, kRate / 2, kRate, 0.1, 40), smoothNoise(kRate / 2, 3)}, kRate)};
    struct Step {
        int sample;
        float position, length;
        int32_t mode;
    };
    SampleLoopCache cache;
    int sloped = 0;
    auto check = [&](const Step& step) {
        SampleSettings kept, fresh;
        kept.position = fresh.position = step.position;
        kept.length = fresh.length = step.length;
        kept.mode = fresh.mode = step.mode;
        Synth::setupSampleLoop(kept, *samples[step.sample], cache);
        Synth::setupSampleLoop(fresh, *samples[step.sample]);
        const bool same = std::memcmp(&kept.loopStart, &fresh.loopStart, 8) == 0 &&
                          std::memcmp(&kept.loopEnd, &fresh.loopEnd, 8) == 0 &&
                          std::memcmp(&kept.crossfade, &fresh.crossfade, 8) == 0 &&
                          std::memcmp(&kept.slope, &fresh.slope, 4) == 0 &&
                          std::memcmp(&kept.correlation, &fresh.correlation, 4) == 0;
        EXPECT_TRUE(same) << "sample " << step.sample << " at " << step.position << " length " << step.length
                          << " mode " << step.mode;
        sloped += fresh.slope != 0;
    };
    const Step steps[] = {{0, 0.1f, 0.5f, 1}, {0, 0.1f, 0.5f, 1},  {0, 0.2f, 0.5f, 1},  {0, 0.2f, 0.5f, 1},
                          {0, 0.2f, 0.3f, 1}, {0, 0.2f, 0.3f, 0},  {0, 0.2f, 0.3f, 1},  {1, 0.2f, 0.3f, 1},
                          {1, 0.2f, 0.3f, 1}, {0, 0.2f, 0.3f, 1},  {0, 0.0f, 0.3f, 1},  {0, -0.0f, 0.3f, 1},
                          {0, 0.0f, 1.0f, 1}, {1, 0.9f, 0.01f, 1}, {1, 0.9f, 0.01f, 2}, {1, 0.9f, 0.01f, 1},
                          {0, 0.1f, 0.5f, 1}};
    for (const Step& step : steps) check(step);
    EXPECT_GT(sloped, 4);  // the decaying tones are levelled

    // The first sample freed and a shorter, faster-decaying one made, most
    // likely where it was; the same inputs otherwise.
    const uint64_t oldSerial = samples[0]->serial;
    samples[0].reset();
    samples[0] = makeSample({tone(220, kRate / 3, kRate, 0.3, 60)}, kRate);
    EXPECT_NE(samples[0]->serial, oldSerial);
    check({0, 0.1f, 0.5f, 1});
}
