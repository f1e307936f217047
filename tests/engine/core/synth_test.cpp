#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "instance/denormal_flush.h"
#include "tests/engine/allocation_probe.h"

using namespace corvalune;

namespace {

struct Fixture : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);

    void render(int frames, int offset = 0) { synth->process(left.data(), right.data(), frames, offset); }
};

}  // namespace

using SynthCore = Fixture;

TEST_F(SynthCore, StartsAtTheCatalogueDefaults) {
    for (int i = 0; i < kParamCount; ++i) {
        ASSERT_EQ(synth->params[i], paramTable[i].def) << paramTable[i].id;
        ASSERT_EQ(synth->baseParams[i], paramTable[i].def);
        ASSERT_EQ(synth->page.moves[i].load(), -1.0f);
    }
    EXPECT_EQ(synth->sampleRate, 48000);
    EXPECT_EQ(synth->lastNote, 60);
    EXPECT_EQ(synth->lastKey, -1);
    EXPECT_EQ(synth->setup.activeSlotCount, 1);
    EXPECT_EQ(synth->setup.slotSource[0], 0);
    EXPECT_EQ(synth->setup.sourceSlot[0], 0);
    for (int s = 1; s < kSourceCount; ++s) EXPECT_EQ(synth->setup.sourceSlot[s], -1);
    for (auto& t : synth->modTarget) EXPECT_EQ(t.load(), -1);
    EXPECT_EQ(synth->stringLines.size(), 256u * 2048u);
    for (int k = 0; k < kMixValueCount; ++k) EXPECT_EQ(synth->mixCurrent[k], synth->mixTarget[k]);
}

TEST_F(SynthCore, SeedChainGivesEveryVoiceItsOwnSequences) {
    // The first voice's values follow from the chain's fixed start.
    uint32_t x = 625341585u;
    for (int k = 0; k < 8; ++k) x = nextRandom(x);
    EXPECT_EQ(synth->voices[0].playback[7].grainRng, x | 1u);
    x = nextRandom(x);
    EXPECT_FLOAT_EQ(synth->voices[0].phase[0], (x >> 8) * (1.0f / 16777216.0f));
    for (int v = 0; v < kVoiceCount; ++v) {
        EXPECT_EQ(synth->voices[v].noiseState & 1u, 1u);
        for (int w = 0; w < v; ++w) {
            EXPECT_NE(synth->voices[v].noiseState, synth->voices[w].noiseState);
            EXPECT_NE(synth->voices[v].driftState, synth->voices[w].driftState);
        }
        EXPECT_GE(synth->voices[v].driftPhase, 0.0f);
        EXPECT_LT(synth->voices[v].driftPhase, 1.0f);
    }
    EXPECT_EQ(synth->filterUnits[16].lfo1.randomState, synth->filterUnits[0].lfo1.randomState);
    EXPECT_EQ(synth->lfos[0].randomState, 0x1D872B41u);
}

TEST_F(SynthCore, SetParamKeepsValuesLegalAndIgnoresWhatIsNot) {
    const int wave = param("osc1Wave");
    synth->setParam(wave, 2.5f);
    EXPECT_EQ(synth->params[wave], 3);
    synth->setParam(wave, -0.5f);
    EXPECT_EQ(synth->params[wave], 0);
    synth->setParam(param("osc1Pitch"), 3.5f);
    EXPECT_EQ(synth->params[param("osc1Pitch")], 4);

    const int volume = param("volume");
    synth->setParam(volume, -12);
    synth->setParam(volume, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(synth->params[volume], -12);
    EXPECT_EQ(synth->baseParams[volume], -12);
    // An infinity is a value beyond the range: it clamps like one.
    struct Beyond {
        float value, expected;
    };
    for (const Beyond c : {Beyond{std::numeric_limits<float>::infinity(), 24},
                           Beyond{-std::numeric_limits<float>::infinity(), -60}}) {
        synth->setParam(volume, c.value);
        EXPECT_EQ(synth->params[volume], c.expected) << c.value;
        EXPECT_EQ(synth->baseParams[volume], c.expected) << c.value;
    }
    synth->setParam(volume, -12);
    synth->setParam(-1, 1);
    synth->setParam(kParamCount, 1);  // ignored, nothing written past the end

    // While modulation holds a value only the base moves; the tick restores it.
    const int mix = param("reverbMix");
    synth->movedByMod[mix] = 1;
    synth->params[mix] = 0.9f;
    synth->page.movedList[0] = mix;
    synth->page.movedCount = 1;
    synth->setParam(mix, 0.1f);
    EXPECT_FLOAT_EQ(synth->baseParams[mix], 0.1f);
    EXPECT_FLOAT_EQ(synth->params[mix], 0.9f);
    synth->controlCountdown = 0;
    render(1);
    EXPECT_FLOAT_EQ(synth->params[mix], 0.1f);
    EXPECT_EQ(synth->movedByMod[mix], 0);
}

TEST_F(SynthCore, PrepareAdaptsToTheRateAndRefusesImpossibleOnes) {
    synth->prepare(96000);
    EXPECT_EQ(synth->sampleRate, 96000);
    EXPECT_EQ(synth->stringLines.size(), 256u * 4096u);
    EXPECT_FLOAT_EQ(synth->maxCutoff, 20000);
    EXPECT_EQ(synth->voices[3].resonator[5].lineA, (16 * 3 + 2 * 5) * 4096);
    EXPECT_EQ(synth->voices[3].resonator[5].mask, 4095);
    EXPECT_NEAR(synth->mixCoef, 1 - std::exp(-1.0 / (0.02 * 96000)), 1e-9);

    synth->prepare(22050);
    EXPECT_FLOAT_EQ(synth->maxCutoff, 0.45f * 22050);
    EXPECT_EQ(synth->stringLines.size(), 256u * 1024u);

    for (double bad : {0.0, -44100.0, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        synth->prepare(bad);
        EXPECT_EQ(synth->sampleRate, 22050) << bad;
    }
    render(64);
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
}

TEST_F(SynthCore, ControlTicksEverySixteenRenderedSamples) {
    // A tick before each sub-block of 16, 16 and 8 leaves 8 to go.
    synth->controlCountdown = 0;
    render(40);
    EXPECT_EQ(synth->controlCountdown, 8);

    // The next call renders those 8 samples before its first tick: a changed
    // setting reaches the mix targets only at the tick.
    const float before = synth->mixTarget[Synth::kOutputGain];
    synth->setParam(param("volume"), 0);
    render(8);
    EXPECT_EQ(synth->controlCountdown, 0);
    EXPECT_EQ(synth->mixTarget[Synth::kOutputGain], before);
    render(1);
    EXPECT_EQ(synth->controlCountdown, 15);
    EXPECT_NEAR(synth->mixTarget[Synth::kOutputGain], std::pow(10.0, 12 / 20.0), 1e-5);

    // Offsets only stamp notes; nothing happens for empty or negative lengths.
    render(0);
    render(-5);
    EXPECT_EQ(synth->controlCountdown, 15);
    render(20, 7);
    EXPECT_EQ(synth->controlCountdown, 11);
    EXPECT_EQ(synth->noteOutOffset, 7 + 15);
}

TEST_F(SynthCore, OutputGainIsTwelveDecibelsAboveVolume) {
    const std::pair<float, double> cases[] = {{-6, 1.9953}, {0, 3.9811}, {24, 63.0957}, {-60, 0}, {-59, 0.0044668}};
    for (const auto& [volume, gain] : cases) {
        synth->setParam(param("volume"), volume);
        synth->computeTargets();
        EXPECT_NEAR(synth->mixTarget[Synth::kOutputGain], gain, gain * 1e-3 + 1e-5) << volume;
    }
}

TEST_F(SynthCore, MixTargetsFollowTheirSwitches) {
    auto set = [&](const char* id, float v) { synth->setParam(paramIndex(id), v); };
    synth->computeTargets();
    EXPECT_EQ(synth->mixTarget[Synth::kFxDry], 1);
    EXPECT_EQ(synth->mixTarget[Synth::kFxWet], 0);
    EXPECT_EQ(synth->mixTarget[Synth::kPhaserWet], 0);
    EXPECT_EQ(synth->mixTarget[Synth::kDelayMix], 0);
    EXPECT_EQ(synth->mixTarget[Synth::kReverbMix], 0);
    set("fxOn", 1);
    set("fxMix", 0.5f);
    set("phaserOn", 1);
    set("phaserDepth", 0.1f);
    set("phaserFeedback", -0.5f);
    set("delayOn", 1);
    set("reverbOn", 1);
    set("reverbMix", 0.8f);
    set("slicerPlace", 1);
    synth->computeTargets();
    EXPECT_NEAR(synth->mixTarget[Synth::kFxDry], std::cos(0.25 * M_PI), 1e-6);
    EXPECT_NEAR(synth->mixTarget[Synth::kFxWet], std::sin(0.25 * M_PI), 1e-6);
    EXPECT_NEAR(synth->mixTarget[Synth::kPhaserWet], 0.4, 1e-6);
    EXPECT_FLOAT_EQ(synth->mixTarget[Synth::kPhaserFeedback], -0.5f);
    EXPECT_FLOAT_EQ(synth->mixTarget[Synth::kDelayMix], 0.3f);
    EXPECT_FLOAT_EQ(synth->mixTarget[Synth::kReverbMix], 0.8f);
    EXPECT_EQ(synth->mixTarget[Synth::kSlicerPlace], 1);
    set("fxMix", 0);
    synth->computeTargets();
    EXPECT_EQ(synth->mixTarget[Synth::kFxDry], 1);
    EXPECT_EQ(synth->mixTarget[Synth::kFxWet], 0);
}

TEST_F(SynthCore, MixValuesGlideOverTwentyMilliseconds) {
    synth->setParam(param("fxOn"), 1);
    synth->controlCountdown = 0;
    render(1);  // this tick takes the new value
    const float start = 1.0f;
    const float target = synth->mixTarget[Synth::kFxDry];
    render(959);  // 20 ms at 48 kHz in all
    const float covered = (start - synth->mixCurrent[Synth::kFxDry]) / (start - target);
    EXPECT_NEAR(covered, 0.632, 0.01);
    synth->prepare(48000);  // no fade after a prepare
    EXPECT_EQ(synth->mixCurrent[Synth::kFxDry], target);
}

TEST(Phaser, StageMixesDryAndAllPassedSignal) {
    float state[8] = {};
    float last = 0;
    // Wet 0 passes the input unchanged, whatever the all-pass chain does.
    for (float x : {0.3f, -0.7f, 1.0f}) EXPECT_EQ(Phaser::tick(x, -0.5f, 0.4f, 0, 8, state, last), x);
    // Full wet is the mean of dry and all-passed: a coefficient of 0 is one
    // sample of delay per stage, so an impulse comes back N samples later.
    float st[8] = {};
    float lst = 0;
    std::vector<float> out;
    for (int i = 0; i < 6; ++i) out.push_back(Phaser::tick(i == 0 ? 1.0f : 0.0f, 0, 0, 1, 4, st, lst));
    EXPECT_NEAR(out[0], 0.5f, 1e-6);
    EXPECT_NEAR(out[4], 0.5f, 1e-6);
    EXPECT_NEAR(out[1] + out[2] + out[3] + out[5], 0, 1e-6);
}

TEST(Phaser, UpdateSweepsAroundEightHundredHertz) {
    Phaser p;
    p.prepare(48000);
    const float pi = 3.14159265f;
    auto coefOf = [&](float f) {
        const float t = std::tan(pi * f / 48000);
        return (t - 1) / (t + 1);
    };
    p.update({.stages = 4, .n = 16, .rate = 0.3f, .depth = 0, .width = 90});  // depth 0: the break stays at 800 Hz
    EXPECT_NEAR(p.coefL, coefOf(800), 1e-6);
    EXPECT_NEAR(p.coefR, coefOf(800), 1e-6);
    p.phase = 0.25f - 16 * 1.0f / 48000;
    p.update({.stages = 4, .n = 16, .rate = 1, .depth = 1, .width = 180});  // at the top of the sweep, right at the bottom
    EXPECT_NEAR(p.coefL, coefOf(3200), 1e-4);
    EXPECT_NEAR(p.coefR, coefOf(200), 1e-4);
    p.update({.stages = 8, .n = 16, .rate = 1, .depth = 1, .width = 0});
    for (float& s : p.stateL) s = 1;
    // Going down to 4 fades the last four stages out; when they come back
    // they start clean.
    p.update({.stages = 4, .n = 16, .rate = 1, .depth = 1, .width = 0});
    for (int i = 0; i < 48000 && p.stages == 8; ++i) p.glideStages();
    EXPECT_EQ(p.stages, 4);
    EXPECT_EQ(p.eight, 0);
    p.update({.stages = 8, .n = 16, .rate = 1, .depth = 1, .width = 0});
    EXPECT_EQ(p.stages, 8);
    EXPECT_EQ(p.stateL[3], 1);
    EXPECT_EQ(p.stateL[4], 0);
    EXPECT_EQ(p.stateL[7], 0);
}

TEST_F(SynthCore, RenderingAllocatesNothing) {
    synth->setParam(param("fxOn"), 1);
    synth->setParam(param("phaserOn"), 1);
    synth->setParam(param("delayOn"), 1);
    synth->setParam(param("reverbOn"), 1);
    if (!probe::countingAvailable()) GTEST_SKIP() << "this build counts no allocations (sanitizer)";
    probe::startCounting();
    for (int b = 0; b < 750; ++b) {  // one second in blocks of 64
        for (int i = 0; i < kParamCount; ++i) synth->setParam(i, synth->baseParams[i]);
        render(64, 0);
    }
    EXPECT_EQ(probe::stopCounting(), 0);
}

// The chain's mix laws, heard through the whole engine: up to a mix of 0.5 the
// dry signal passes at full level while the effect's output is added.
TEST(SynthEffectsChain, DelayAndReverbKeepTheDrySignalUpToHalfMix) {
    auto render = [](const char* on, const char* mix, float amount) {
        auto synth = std::make_unique<Synth>();
        if (on) synth->setParam(paramIndex(on), 1);
        if (mix) synth->setParam(paramIndex(mix), amount);
        synth->setParam(param("delaySync"), 0);
        synth->setParam(param("delayTime"), 0.25f);
        synth->setParam(param("reverbPredelay"), 0.1f);
        synth->noteOn(69, 1);
        std::vector<float> l(24000), r(24000);
        for (int pos = 0; pos < 24000; pos += 64) synth->process(&l[pos], &r[pos], 64, 0);
        return l;
    };
    const auto dry = render(nullptr, nullptr, 0);
    for (const auto& [on, mix] : {std::pair{"delayOn", "delayMix"}, std::pair{"reverbOn", "reverbMix"}}) {
        SCOPED_TRACE(on);
        const auto wet = render(on, mix, 0.5f);
        // Before the first echo (0.25 s) or the pre-delayed reverb (0.1 s) the
        // output is the dry signal at full level.
        double before = 0;
        for (int i = 0; i < 4000; ++i) before = std::max(before, double(std::fabs(wet[i] - dry[i])));
        EXPECT_LT(before, 1e-4);
        double added = 0;
        for (int i = 13000; i < 24000; ++i) added += double(wet[i] - dry[i]) * (wet[i] - dry[i]);
        EXPECT_GT(added, 1.0);  // the wet part is there at full level
        for (float x : wet) ASSERT_TRUE(std::isfinite(x));
    }
}

// Moving an effect's control while a tone plays bends or blends the sound; it
// never clicks. The largest sample-to-sample step after the move stays near
// the tone's own largest step, before the move and after it has settled. The
// move comes at a few moments, so the modulation is caught where a jump of
// its depth would move the read point far.
TEST(SynthEffectsChain, ControlChangesDoNotClick) {
    struct Move {
        const char* id;
        float from, to;
    };
    struct Case {
        const char* name;
        std::vector<Move> setup;
        Move move;
    };
    const std::vector<Case> cases = {
        {"chorus depth", {{"fxOn", 0, 1}, {"fxType", 0, 1}}, {"fxDepth", 0, 1}},
        {"ensemble depth", {{"fxOn", 0, 1}, {"fxType", 0, 0}}, {"fxDepth", 0, 1}},
        {"ensemble depth down", {{"fxOn", 0, 1}, {"fxType", 0, 0}}, {"fxDepth", 1, 0}},
        // A slow, narrow sweep: the notches stay put while the tone is measured.
        {"phaser 4 to 8", {{"phaserOn", 0, 1}, {"phaserRate", 0, 0.02f}, {"phaserDepth", 0, 0.25f}}, {"phaserStages", 0, 1}},
        {"phaser 8 to 4", {{"phaserOn", 0, 1}, {"phaserRate", 0, 0.02f}, {"phaserDepth", 0, 0.25f}}, {"phaserStages", 1, 0}},
        {"vinyl off", {}, {"vinylOn", 1, 0}},
        {"vinyl off, worn", {{"vinylWear", 0, 1}}, {"vinylOn", 1, 0}},
        {"vinyl on, worn", {{"vinylWear", 0, 1}}, {"vinylOn", 0, 1}},
    };
    // Over the steps into samples from .. to - 1.
    const auto largestStep = [](const std::vector<float>& x, size_t from, size_t to) {
        float m = 0;
        for (size_t i = std::max<size_t>(from, 1); i < to; ++i) m = std::max(m, std::fabs(x[i] - x[i - 1]));
        return m;
    };
    for (const Case& c : cases)
        for (const size_t moveAt : {19200, 30720, 43520}) {
            SCOPED_TRACE(testing::Message() << c.name << ", moved at sample " << moveAt);
            auto synth = std::make_unique<Synth>();
            const auto set = [&](const char* id, float value) { synth->setParam(paramIndex(id), value); };
            set("osc1Wave", 11);  // sine
            set("delayOn", 0);
            set("reverbOn", 0);
            // Vinyl without its noise and crackle, whose own steps are large.
            set("vinylCrackle", 0);
            set("vinylNoise", 0);
            for (const Move& m : c.setup) set(m.id, m.to);
            set(c.move.id, c.move.from);
            synth->prepare(48000);
            synth->noteOn(45, 0.8f);  // 110 Hz: a period longer than any jump of the read points
            const size_t settled = moveAt + 38400, end = settled + 9600;
            std::vector<float> l(end), r(end);
            const auto render = [&](size_t from, size_t to) {
                for (size_t pos = from; pos < to; pos += 64)
                    synth->process(&l[pos], &r[pos], static_cast<int>(std::min<size_t>(64, to - pos)), 0);
            };
            render(0, moveAt);
            set(c.move.id, c.move.to);
            render(moveAt, end);
            const float normal = std::max(largestStep(l, moveAt - 9600, moveAt), largestStep(l, settled, end));
            ASSERT_GT(normal, 0.0005f) << "the tone is heard";
            // A click is many times the normal step; a glide through the
            // modulation may bend the tone a little.
            EXPECT_LT(largestStep(l, moveAt, settled), 2 * normal);
        }
}

// Noise that an effect makes of its own (a chip's hiss, tape noise, a record's
// surface) rides on the music: after a short note and its release the tail
// falls below hearing, however the noisy stages are chained.
TEST(SynthEffectsChain, NoiseOfTheEffectsEndsWithTheTail) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
    };
    const std::vector<Case> cases = {
        {"ensemble BBD", {{"fxOn", 1}, {"fxBbd", 1}, {"fxType", 0}, {"fxMix", 1}}},
        {"chorus BBD", {{"fxOn", 1}, {"fxBbd", 1}, {"fxType", 1}, {"fxMix", 1}}},
        {"delay BBD", {{"delayOn", 1}, {"delayBbd", 1}}},
        {"VHS dropouts", {{"tapeOn", 1}, {"tapeMachine", 1}, {"tapeDropouts", 1}}},
        // Each stage's noise reaches the other's place: neither may hold the
        // other's gate, nor through it its own, open.
        {"tape early, vinyl late",
         {{"tapeOn", 1}, {"tapeHiss", 0.5f}, {"tapePlace", 0}, {"vinylOn", 1}, {"vinylNoise", 1}, {"vinylPlace", 2}}},
        {"vinyl early, tape late",
         {{"tapeOn", 1}, {"tapeHiss", 0.5f}, {"tapePlace", 2}, {"vinylOn", 1}, {"vinylNoise", 1}, {"vinylPlace", 0}}},
    };
    constexpr int kRate = 48000;
    const DenormalFlush flush;  // as the instance renders: silent tails cost nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto synth = std::make_unique<Synth>();
        for (const auto& [id, value] : c.settings) synth->setParam(paramIndex(id), value);
        synth->prepare(kRate);
        synth->noteOn(57, 1);
        const size_t release = kRate / 2, end = 12 * kRate;
        std::vector<float> l(end), r(end);
        for (size_t pos = 0; pos < end; pos += 64) {
            if (pos == release) synth->noteOff(57);
            synth->process(&l[pos], &r[pos], 64, 0);
        }
        float playing = 0, tail = 0;
        for (size_t i = 0; i < release; ++i) playing = std::max({playing, std::fabs(l[i]), std::fabs(r[i])});
        for (size_t i = 10 * kRate; i < end; ++i) tail = std::max({tail, std::fabs(l[i]), std::fabs(r[i])});
        ASSERT_GT(playing, 0.05f) << "the note is heard";
        EXPECT_LT(20 * std::log10(std::max(tail, 1e-20f)), -90) << "dBFS, 9.5 s after the release";
    }
}
