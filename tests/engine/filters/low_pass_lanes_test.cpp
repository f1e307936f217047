/*
 * Checks that settling many low-pass filters side by side gives the same result, bit for bit, as
 * settling each one alone. LowPassBank builds two identical banks. For each case and tick, both
 * banks take the same LFO step. The plain bank's filters then go one by one through
 * settleVoiceFilter, while the other bank's filters are all gathered into a LowPassLanes and
 * settled in a single settleLowPassLanes call. expectSameFilter then compares each pair.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/filters/filter_settling.h"
#include "engine/filters/low_pass_lanes.h"

using namespace corvalune;

namespace {

// Eighteen low-pass units and three voices' filters of them, set so that
// between them they reach every edge of the settling: cutoffs that are not
// numbers, below the floor, open past the top and back, resonance and key
// tracking beyond their ranges, envelopes in each stage, modulated and plain
// resonance.
struct LowPassBank {
    // Sets the first dimension of filters; Case::note in the test is sized by it too, so a case
    // may use at most this many voices.
    static constexpr int kVoices = 3;
    FilterUnit units[kFilterUnitCount];
    FilterVoice filters[kVoices][kFilterUnitCount];
    float cutoff[kFilterUnitCount], resonance[kFilterUnitCount], key[kFilterUnitCount], env[kFilterUnitCount];

    LowPassBank() {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // The 12 cutoffs are taken by i % 12 and the 9 amounts by i % 9. Key tracking and envelope
        // amount read the amounts shifted by 3 and 6, so one unit seldom gets the same value for
        // all three. For example, unit 0 gets cutoff NaN, resonance -2, key 0 and envelope 1.
        const float cutoffs[] = {nan, 5, 20, 200, 2000, 9000, 19000, 19950, 30000, inf, -100, 700};
        const float amounts[] = {-2, -1, -0.5f, 0, 0.25f, 0.5f, 1, 1.5f, nan};
        for (int i = 0; i < kFilterUnitCount; ++i) {
            FilterUnit& u = units[i];
            u.on = true;
            u.type = i % 2 == 0 ? filter_types::kLp24 : filter_types::kLp12;
            // The integer arguments cycle through 0, 1 and 2 with different phases, so the units
            // cover several mixes of curve choices.
            u.rates = EnvelopeRates::compute(0.01f * (i + 1), static_cast<float>(i % 3), 0.05f * (i + 1),
                                             static_cast<float>((i + 1) % 3), 0.1f * (i % 10), 0.2f,
                                             static_cast<float>((i + 2) % 3), 128.0f / 48000);
            u.keyOffset = 0.1f * static_cast<float>(i % 5) - 0.2f;
            u.envelopeOffset = 0.15f * static_cast<float>(i % 7) - 0.45f;
            u.resonanceOffset = 0.3f * static_cast<float>(i % 4) - 0.4f;
            u.resonanceModulated = i % 3 != 0;
            for (int v = 0; v < kVoices; ++v) {
                FilterVoice& f = filters[v][i];
                // Levels rise by 0.05 per unit and 0.1 per voice. Where (i + v) % 4 == 3 the
                // envelope is released, otherwise it attacks; unit 3 of voice 0 is one of the
                // released ones.
                f.envelope.level = 0.05f * static_cast<float>(i) + 0.1f * static_cast<float>(v);
                if ((i + v) % 4 == 3)
                    releaseFromCurrent(f.envelope);
                else
                    attackFromCurrent(f.envelope);
                f.stoodOpen = (i + v) % 5 == 0;
            }
            cutoff[i] = cutoffs[i % 12];
            resonance[i] = amounts[i % 9];
            key[i] = amounts[(i + 3) % 9];
            env[i] = amounts[(i + 6) % 9];
        }
    }

    // The units' LFOs move the cutoff, so that filters open and close.
    void step(int tick) {
        for (int i = 0; i < kFilterUnitCount; ++i)
            units[i].cutoffOffset = 3 * std::sin(0.37f * static_cast<float>(tick + i));
    }
};

void expectSameFilter(const FilterVoice& a, const FilterVoice& b, int tick, int lane) {
    // Floats are compared as raw bits, so NaN matches NaN, and -0 and +0 count as different.
    const auto bits = [](float x) { return std::bit_cast<uint32_t>(x); };
    SCOPED_TRACE(testing::Message() << "tick " << tick << " lane " << lane);
    EXPECT_EQ(a.bypass, b.bypass);
    EXPECT_EQ(a.stoodOpen, b.stoodOpen);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(bits(a.g), bits(b.g));
    EXPECT_EQ(bits(a.k), bits(b.k));
    EXPECT_EQ(bits(a.m0), bits(b.m0));
    EXPECT_EQ(bits(a.m1), bits(b.m1));
    EXPECT_EQ(bits(a.m2), bits(b.m2));
    EXPECT_EQ(a.channel[0].fromRest, b.channel[0].fromRest);
    EXPECT_EQ(a.channel[1].fromRest, b.channel[1].fromRest);
    EXPECT_EQ(a.envelope.stage, b.envelope.stage);
    EXPECT_EQ(bits(a.envelope.level), bits(b.envelope.level));
    EXPECT_EQ(bits(a.envelope.time), bits(b.envelope.time));
}

}  // namespace

// The side-by-side settling leaves every filter as
// the one-at-a-time settling does, bit for bit, for any number of lanes
// (unused lanes in the last register included) and of voices, each voice's
// filters with its own note, through filters opening, closing and coming
// back.
TEST(LowPassLanes, SettleAsEachFilterAlone) {
    struct Case {
        int count, voices;
        float note[LowPassBank::kVoices];
        float extraOctaves, maxCutoff, sampleRate;
    };
    const Case cases[] = {
        {1, 1, {0}, 0, 20000, 48000},
        {3, 1, {-24}, 0.5f, 20000, 48000},
        {4, 1, {12}, -1, 19000, 44100},
        {7, 1, {30.5f}, 0, 20000, 96000},
        {13, 1, {-60}, 2, 16000, 32000},
        {18, 1, {7.25f}, -0.3f, 20000, 48000},
        {17, 1, {0}, 0, 21000, 44100},
        {18, 3, {-13, 0, 26.5f}, 0.25f, 20000, 48000},
        {5, 3, {4, -7, 11}, -0.5f, 20000, 44100},
        {6, 2, {40, -40}, 0, 18000, 96000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " voices " << c.voices);
        // Both banks come from the same constructor, so they start equal; only the way they are
        // settled differs.
        LowPassBank plain, lanes;
        for (int tick = 0; tick < 60; ++tick) {
            plain.step(tick);
            lanes.step(tick);
            // Each tick gets a new gatherer. Every voice's filters for this tick are added to it
            // before the single settle call.
            LowPassLanes gathered;
            for (int v = 0; v < c.voices; ++v)
                for (int i = 0; i < c.count; ++i) {
                    settleVoiceFilter(plain.filters[v][i], plain.units[i],
                                      {.cutoff = plain.cutoff[i],
                                       .resonance = plain.resonance[i],
                                       .keyTrack = plain.key[i],
                                       .envelopeAmount = plain.env[i],
                                       .noteSemitones = c.note[v],
                                       .extraOctaves = c.extraOctaves,
                                       .extraPosition = 0,
                                       .maxCutoff = c.maxCutoff,
                                       .sampleRate = c.sampleRate});
                    gathered.add(lanes.filters[v][i], lanes.units[i], lanes.cutoff[i], lanes.resonance[i],
                                 lanes.key[i], lanes.env[i], c.note[v]);
                }
            // The shared values are passed once for all lanes; the plain calls pass the same
            // values for each filter, with extraPosition 0.
            settleLowPassLanes(gathered, c.extraOctaves, c.maxCutoff, c.sampleRate);
            for (int v = 0; v < c.voices; ++v)
                for (int i = 0; i < c.count; ++i)
                    expectSameFilter(plain.filters[v][i], lanes.filters[v][i], tick, v * c.count + i);
            // Ends the whole test at the first tick with a mismatch, so one fault is not reported
            // again on every later tick and case.
            if (HasFailure()) return;
        }
    }
}
