#include "engine/sources/air_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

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

}  // namespace
}  // namespace corvalune
