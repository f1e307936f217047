#include "engine/sources/air_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>

#include "engine/core/dsp_math.h"

namespace corvalune {
namespace {

struct Tuning {
    AirControls controls;
    float semitones;
    float sampleRate;
};

// The coefficients a voice never tuned before gets for these inputs.
AirVoice freshlyTuned(const Tuning& t) {
    AirVoice air;
    tuneAir(air, t.controls, t.semitones, t.sampleRate);
    return air;
}

void expectSameCoefficients(const AirVoice& got, const AirVoice& want, const char* step) {
    EXPECT_EQ(0, std::memcmp(&got.hpCoef, &want.hpCoef, sizeof(float))) << step;
    EXPECT_EQ(0, std::memcmp(&got.svfG, &want.svfG, sizeof(float))) << step;
    EXPECT_EQ(0, std::memcmp(&got.grainStep, &want.grainStep, sizeof(float))) << step;
}

// A voice re-tuned over and over (as every control tick does) follows a change
// of any one input, and comes back when the input does; a frequency set in
// between does not leave it on that frequency.
TEST(AirTuning, RetuningFollowsEveryInput) {
    const Tuning base{{.colour = 0.4f, .track = 0.5f}, 7, 48000};
    Tuning moved[5] = {base, base, base, base, base};
    moved[0].controls.colour = 0.8f;
    moved[1].controls.track = 1;
    moved[2].semitones = -12;
    moved[3].sampleRate = 96000;
    moved[4].controls.colour = std::numeric_limits<float>::quiet_NaN();
    for (const Tuning& other : moved) {
        AirVoice air;
        for (const Tuning* t : {&base, &base, &other, &other, &base}) {
            tuneAir(air, t->controls, t->semitones, t->sampleRate);
            expectSameCoefficients(air, freshlyTuned(*t), "retuned");
        }
        setAirFrequency(air, 5000, base.sampleRate);
        tuneAir(air, base.controls, base.semitones, base.sampleRate);
        expectSameCoefficients(air, freshlyTuned(base), "tuned after a frequency was set");
    }
    // The moves really move the coefficients, or the test above proves nothing.
    for (int k = 0; k < 4; ++k) EXPECT_NE(freshlyTuned(moved[k]).hpCoef, freshlyTuned(base).hpCoef) << k;
}

// The Air sources of one voice rendered side by side give what each gives on
// its own, to the bit, in output and in every state carried to the next
// block: blocks of every length up to a control interval, one to eight
// sources of every type (and a type out of range, which plays White) at
// frequencies of their own, sources joining and leaving from block to block
// as their notes start and end, and retuned between blocks.
TEST(AirLanes, SideBySideEqualsOneByOne) {
    constexpr int kVoices = 8;
    constexpr int kTypes[kVoices] = {kAirWhite, kAirPink, kAirBreath, kAirGrain, kAirGrain, 7, kAirBreath, kAirPink};
    constexpr float kRate = 48000;
    AirVoice plain[kVoices], lanes[kVoices];
    uint32_t seed = 12345;
    auto next = [&] { return seed = nextRandom(seed); };
    auto unit = [&] { return 0.5f * (signedUnit(next()) + 1); };
    for (int k = 0; k < kVoices; ++k) {
        // Up to 20 kHz, where Grain wraps nearly every sample; one Grain at
        // a quarter step, whose phase lands on 1 exactly.
        setAirFrequency(plain[k], k == 4 ? kRate / 8 : 100 + 20000 * unit(), kRate);
        lanes[k] = plain[k];
    }
    int wraps = 0;
    for (int block = 0; block < 400; ++block) {
        const int n = 1 + block % 16;
        float white[16];
        for (float& w : white) w = signedUnit(next());
        // A shuffled subset of one to eight sources.
        int order[kVoices] = {0, 1, 2, 3, 4, 5, 6, 7};
        for (int k = kVoices - 1; k > 0; --k) std::swap(order[k], order[(next() >> 16) % (k + 1)]);
        const int count = 1 + block % kVoices;
        AirVoice* airs[kVoices];
        int types[kVoices];
        float got[kVoices][16], want[kVoices][16];
        float* out[kVoices];
        for (int j = 0; j < count; ++j) {
            const int k = order[j];
            const float phase = plain[k].grainPhase;
            renderAirBlock(plain[k], kTypes[k], white, want[j], n);
            if (kTypes[k] == kAirGrain && plain[k].grainPhase < phase) ++wraps;
            airs[j] = &lanes[k];
            types[j] = kTypes[k];
            out[j] = got[j];
        }
        renderAirBlocks(airs, types, white, out, count, n);
        for (int j = 0; j < count; ++j)
            ASSERT_EQ(0, std::memcmp(got[j], want[j], n * sizeof(float)))
                << "block " << block << " source " << order[j];
        for (int k = 0; k < kVoices; ++k)
            ASSERT_EQ(0, std::memcmp(&lanes[k], &plain[k], sizeof(AirVoice))) << "block " << block << " source " << k;
        // A new note on some source.
        if (block % 3 == 0) {
            const int k = static_cast<int>((next() >> 16) % kVoices);
            const AirControls controls{.colour = unit(), .track = 1};
            const float semitones = 48 * unit() - 24;
            tuneAir(plain[k], controls, semitones, kRate);
            tuneAir(lanes[k], controls, semitones, kRate);
        }
    }
    EXPECT_GT(wraps, 50);  // the held samples really change
}

}  // namespace
}  // namespace corvalune
