#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/apply_offset.h"
#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;

namespace {

using probe::kRate;

int id(const std::string& name) {
    const int index = paramIndex(name.c_str());
    EXPECT_GE(index, 0) << name;
    return index;
}

// An engine with the helpers the tests drive it by.
struct Rig {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();

    void set(const std::string& name, float value) { synth->setParam(id(name), value); }
    float moved(const std::string& name) { return synth->page.moves[id(name)].load(); }
    float live(const std::string& name) { return synth->params[id(name)]; }
    // The position the page is shown for a plain value.
    float position(const std::string& name, float value) {
        const ParamInfo& p = paramTable[id(name)];
        return normalisedFromPlain<float>(p, legalValue(p, value));
    }

    // A voice on source 1 that sounds at once and holds.
    Voice& play(int key, float velocity = 1) {
        set("osc1AmpAttack", 0.001f);
        set("osc1AmpAttackCurve", 0);
        synth->noteOn(key, velocity);
        for (Voice& v : synth->voices)
            if (v.state != VoiceState::kIdle && v.key == key) return v;
        ADD_FAILURE() << "no voice for key " << key;
        return synth->voices[0];
    }

    std::vector<float> render(int frames) { return probe::renderVoices(*synth, frames).l; }
};

struct Tick : ::testing::Test, Rig {};

}  // namespace

TEST_F(Tick, WithoutRoutingNothingMoves) {
    play(60);
    synth->aftertouch = 1;
    for (int k = 0; k < 50; ++k) {
        synth->updateControl();
        ASSERT_EQ(synth->page.movedCount, 0);
        ASSERT_FALSE(synth->anyPerVoiceTarget);
    }
    for (int i = 0; i < kParamCount; ++i) {
        ASSERT_EQ(synth->params[i], synth->baseParams[i]) << paramTable[i].id;
        ASSERT_EQ(synth->movedByMod[i], 0);
        ASSERT_EQ(synth->page.moves[i].load(), -1.0f);
    }
}

// The same LFO drives a global destination through matrix row 1 and a
// per-voice one through its own slot: the global one reads the LFO of the
// tick before, the per-voice one this tick's.
TEST_F(Tick, GlobalSlotsLagOneTickAndPerVoiceSlotsDoNot) {
    const double rate = 20;
    set("lfo1Rate", static_cast<float>(rate));
    set("lfo1Depth", 0.5f);
    set("matrix1Source", 4);  // LFO 1
    set("matrix1Amount", 0.5f);
    set("osc1Level", 0.5f);
    synth->setModTarget(0, id("osc1Level"));
    synth->setModTarget(6, id("reverbMix"));
    synth->page.showMoves = true;
    synth->prepare(kRate);
    Voice& v = play(60);

    // The LFO law itself is tested on its own; here it paces the expectations.
    FilterLfo reference;
    float before = 0, now = 0;
    for (int k = 1; k <= 200; ++k) {
        if (k == 120) set("reverbMix", 0.6f);  // the base moves, modulation rides on it
        const float base = k >= 120 ? 0.6f : 0.3f;
        synth->updateControl();
        before = now;
        now = reference.step(static_cast<float>(rate), 0, false, false, kControlInterval, kRate);
        const double global = std::clamp(base + 0.5 * before, 0.0, 1.0);
        const double perVoice = std::clamp(0.5 + 0.5 * now, 0.0, 1.0);
        ASSERT_NEAR(live("reverbMix"), global, 1e-6) << k;
        ASSERT_NEAR(moved("reverbMix"), global, 1e-6) << k;
        ASSERT_EQ(synth->baseParams[id("reverbMix")], base);
        ASSERT_NEAR(v.voiceLevel[0], perVoice, 1e-6) << k;
        ASSERT_NEAR(moved("osc1Level"), perVoice, 1e-6) << k;
        // The voice's level is its own: the parameter stays where it was set.
        ASSERT_EQ(live("osc1Level"), 0.5f);
        ASSERT_EQ(synth->movedByMod[id("osc1Level")], 0);
        ASSERT_TRUE(v.perVoiceModulated);
        ASSERT_EQ(v.voiceModFlags[0], static_cast<uint8_t>(VoiceMod::kLevel));
    }

    // Between ticks setParam reaches the base only; the next tick applies it.
    set("reverbMix", 0.1f);
    EXPECT_NE(live("reverbMix"), 0.1f);
    synth->setModTarget(6, -1);
    synth->updateControl();
    EXPECT_EQ(live("reverbMix"), 0.1f);
    EXPECT_EQ(moved("reverbMix"), -1.0f);  // no longer moved, no longer shown
    EXPECT_GE(moved("osc1Level"), 0.0f);
}

TEST_F(Tick, EnvelopeSlotsFollowEachVoiceOrTheNewest) {
    set("env1Attack", 0.2f);
    set("env1Amount", 0.4f);
    set("env2Attack", 0.05f);
    set("env2Amount", 0.5f);
    synth->setModTarget(4, id("osc1Pan"));    // Envelope 1, per voice
    synth->setModTarget(5, id("reverbMix"));  // Envelope 2, global, from the newest voice
    synth->updateControl();
    EXPECT_EQ(live("reverbMix"), 0.3f);  // no voice: the envelope slot gives 0

    Voice& first = play(60);
    for (int k = 0; k < 40; ++k) synth->updateControl();
    Voice& second = play(64);
    ASSERT_NE(&first, &second);
    for (int k = 0; k < 100; ++k) {
        const float newestBefore = second.env2.level;  // the level of the tick before
        synth->updateControl();
        for (const Voice* v : {&first, &second}) {
            // Pan -1..1: its position 0.5 + 0.4 x level, back in the range.
            ASSERT_NEAR(v->voicePan[0], 0.8f * v->env1.level, 1e-5);
            ASSERT_EQ(v->voiceModFlags[0], 8);
        }
        ASSERT_NEAR(live("reverbMix"), std::min(1.0f, 0.3f + 0.5f * newestBefore), 1e-5) << k;
    }
    // Forty ticks apart on a 0.2 s linear attack.
    EXPECT_NEAR(first.env1.level - second.env1.level, 40.0 * kControlInterval / kRate / 0.2, 1e-4);
    EXPECT_EQ(live("osc1Pan"), 0.0f);
}

TEST_F(Tick, EnvelopesOneAndTwoRunAtControlRate) {
    const double dt = static_cast<double>(kControlInterval) / kRate;
    struct Stage {
        const char* name;
        float attack, decay, sustain, release;
        int attackCurve, decayCurve, releaseCurve;
    };
    // Envelope 1 and 2 run side by side with different laws.
    const Stage env[2] = {
        {"env1", 0.1f, 0.2f, 0.5f, 0.3f, 0, 0, 2},  // Lin, Lin, Exp
        {"env2", 0.05f, 0.1f, 0.2f, 0.2f, 2, 1, 0},  // Exp (cubic), Log (cubic), Lin
    };
    for (const Stage& e : env) {
        const std::string n = e.name;
        set(n + "Attack", e.attack);
        set(n + "Decay", e.decay);
        set(n + "Sustain", e.sustain);
        set(n + "Release", e.release);
        set(n + "AttackCurve", static_cast<float>(e.attackCurve));
        set(n + "DecayCurve", static_cast<float>(e.decayCurve));
        set(n + "ReleaseCurve", static_cast<float>(e.releaseCurve));
    }
    Voice& v = play(60);
    int attackEnd[2] = {0, 0};
    for (int k = 1; k * dt < 0.5; ++k) {
        synth->updateControl();
        for (int j = 0; j < 2; ++j) {
            const Envelope& got = j == 0 ? v.env1 : v.env2;
            const Stage& e = env[j];
            if (got.stage == EnvelopeStage::kDecay && attackEnd[j] == 0) {
                // The ramp counts its time in float: it may take one tick more.
                attackEnd[j] = k;
                ASSERT_NEAR(k * dt, e.attack, 1.01 * dt) << e.name;
                ASSERT_EQ(got.level, 1.0f);
                continue;
            }
            double want;
            if (got.stage == EnvelopeStage::kAttack) {
                const double p = k * dt / e.attack;
                want = e.attackCurve == 2 ? p * p * p : p;
            } else {
                const double p = std::min(1.0, (k - attackEnd[j]) * dt / e.decay);
                want = 1 + (e.sustain - 1) * (e.decayCurve == 1 ? p * p * p : p);
            }
            ASSERT_NEAR(got.level, want, 1e-4) << e.name << " tick " << k;
        }
    }
    EXPECT_EQ(v.env1.level, 0.5f);  // a Lin decay ends exactly at the sustain
    EXPECT_EQ(v.env2.level, 0.2f);
    EXPECT_EQ(v.env1.stage, EnvelopeStage::kDecay);

    synth->noteOff(60);
    ASSERT_EQ(v.env1.stage, EnvelopeStage::kRelease);
    int idle[2] = {0, 0};
    for (int k = 1; k * dt < 1.0; ++k) {
        synth->updateControl();
        for (int j = 0; j < 2; ++j) {
            const Envelope& got = j == 0 ? v.env1 : v.env2;
            if (got.stage == EnvelopeStage::kIdle && idle[j] == 0) idle[j] = k;
            if (got.stage == EnvelopeStage::kIdle) continue;
            const double t = k * dt;
            const double want = j == 0 ? 0.5 * std::exp(-6.9078 * t / env[0].release)
                                       : 0.2 * (1 - std::min(1.0, t / env[1].release));
            ASSERT_NEAR(got.level, want, 1e-4) << env[j].name << " release tick " << k;
        }
    }
    // Exp from 0.5 falls to 1e-4 after log(5000)/6.9078 of its time; Lin ends at its time.
    EXPECT_NEAR(idle[0] * dt, env[0].release * std::log(5000.0) / 6.9078, 2 * dt);
    EXPECT_NEAR(idle[1] * dt, env[1].release, 2 * dt);
}

TEST_F(Tick, LogAttackReachesTheDecayStageAtItsTime) {
    set("env1Attack", 1);
    set("env1AttackCurve", 1);
    Voice& v = play(60);
    int ticks = 0;
    while (v.env1.stage == EnvelopeStage::kAttack && ticks < 10000) {
        synth->updateControl();
        ++ticks;
    }
    EXPECT_NEAR(ticks, kRate / kControlInterval, 1);
}

TEST_F(Tick, MacrosMoveTheirLinksInNormalisedUnits) {
    const int cutoff = id("osc1Filter1Cutoff");
    const float middle = 20 + 19980 / 16.0f;  // position 0.5 of a skew-4 control
    set("osc1Filter1Cutoff", middle);
    synth->setMacroLink(0, 0, cutoff, -1);
    synth->setMacroLink(0, 1, id("osc1Level"), -0.5f);  // a per-voice field, moved globally
    set("macro1", 0);
    synth->updateControl();
    EXPECT_EQ(synth->page.movedCount, 0);  // a macro at 0 neither moves nor marks
    EXPECT_EQ(synth->movedByMod[cutoff], 0);

    set("macro1", 0.5f);
    synth->updateControl();
    EXPECT_FLOAT_EQ(synth->params[cutoff], 20);
    EXPECT_EQ(synth->baseParams[cutoff], middle);
    EXPECT_FLOAT_EQ(live("osc1Level"), 0.75f);
    EXPECT_EQ(synth->page.movedCount, 2);

    // Slots aimed at a macro add to its value; slots and links aimed at the
    // same parameter add before the one application.
    set("macro1", 0);
    set("macro2", 0.4f);
    synth->setMacroLink(1, 0, id("reverbMix"), 0.25f);
    set("matrix1Source", 1);  // aftertouch
    set("matrix1Amount", 0.5f);
    set("matrix2Source", 1);
    set("matrix2Amount", 0.1f);
    set("matrix3Source", 1);
    set("matrix3Amount", 0.2f);
    synth->setModTarget(6, id("macro1"));
    synth->setModTarget(7, id("reverbMix"));
    synth->setModTarget(8, id("reverbMix"));
    synth->aftertouch = 1;
    synth->updateControl();
    EXPECT_FLOAT_EQ(live("macro1"), 0.5f);
    EXPECT_FLOAT_EQ(synth->params[cutoff], 20);
    EXPECT_NEAR(live("reverbMix"), 0.3f + 0.1f + 0.2f + 0.25f * 0.4f, 1e-6);

    synth->aftertouch = 0;
    set("macro2", 0);
    synth->updateControl();
    EXPECT_EQ(synth->params[cutoff], middle);
    EXPECT_EQ(live("reverbMix"), 0.3f);  // moved by offsets of 0, still marked
    EXPECT_EQ(synth->movedByMod[id("reverbMix")], 1);
    EXPECT_EQ(synth->movedByMod[cutoff], 0);
}

TEST_F(Tick, PerVoiceDestinationsLandInTheirVoiceOnly) {
    set("oscCount", 1);
    set("osc2On", 0);  // source 2 counted but switched off
    set("matrix1Source", 0);  // velocity
    set("matrix1Amount", 0.25f);
    set("matrix2Source", 0);
    set("matrix2Amount", 1);
    set("lfo1Depth", 1);
    set("lfo1Rate", 5);
    set("osc1Filter1Cutoff", 1000);
    synth->setModTarget(6, id("osc1Filter1Cutoff"));
    synth->setModTarget(7, id("osc2Level"));
    synth->setModTarget(0, id("osc1Pitch"));
    synth->updateControl();
    Voice& soft = play(60, 0.2f);
    Voice& loud = play(72, 0.8f);
    const float base = live("osc1Filter1Cutoff");
    for (int k = 0; k < 60; ++k) {
        synth->updateControl();
        for (const Voice* v : {&soft, &loud}) {
            ASSERT_EQ(v->sourceFilterFlags[0][0], 1);
            ASSERT_FLOAT_EQ(v->sourceFilterMod[0][0][0],
                            applyOffset(paramTable[id("osc1Filter1Cutoff")], base, 0.25f * v->velocity));
            // Source 2 is not in play: its level has nowhere to go.
            ASSERT_EQ(v->voiceModFlags[1], 0);
            // A pitch follows the LFO in whole semitones.
            ASSERT_EQ(v->voiceModFlags[0], 4);
            ASSERT_EQ(v->voicePitch[0], std::round(v->voicePitch[0]));
            ASSERT_FALSE(v->perVoiceModulated);
        }
    }
    EXPECT_EQ(live("osc1Filter1Cutoff"), base);
    EXPECT_LT(soft.sourceFilterMod[0][0][0], loud.sourceFilterMod[0][0][0]);

    // The pitch offset reaches the oscillator.
    const float ratio = soft.increment[0] / loud.increment[0];
    EXPECT_NEAR(std::log2(ratio) * 12, -12 + soft.voicePitch[0] - loud.voicePitch[0], 1e-3);
}

// Voices that share a destination each get the value of their own summed
// offset, to the bit, whether their offsets match (an LFO alone) or not (the
// velocity added), over ticks in which a macro moves the value they start from.
TEST_F(Tick, VoicesSharingADestinationEachGetTheirOwnMove) {
    set("matrix1Source", 0);  // velocity
    set("matrix1Amount", 0.3f);
    set("lfo1Depth", 0.5f);
    set("lfo1Rate", 7);
    set("lfo2Depth", 0.4f);
    set("lfo2Rate", 3);
    set("osc1Filter1Cutoff", 1000);
    synth->setModTarget(0, id("osc1Filter1Cutoff"));
    synth->setModTarget(6, id("osc1Filter1Cutoff"));
    synth->setModTarget(1, id("filter1Res"));
    synth->setModTarget(4, id("osc1Pan"));
    set("env1Amount", -0.6f);
    synth->setMacroLink(0, 0, id("osc1Filter1Cutoff"), 0.2f);
    synth->updateControl();
    std::vector<Voice*> played;
    for (int k = 0; k < 4; ++k) {
        played.push_back(&play(48 + 5 * k, k == 3 ? 0.2f : 0.8f));
        for (int t = 0; t < 7; ++t) synth->updateControl();
    }
    int distinctCutoffs = 0;
    for (int t = 0; t < 200; ++t) {
        set("macro1", static_cast<float>(t % 10) / 10);
        synth->updateControl();
        for (const Voice* v : played) {
            const float cutoff = applyOffset(paramTable[id("osc1Filter1Cutoff")], live("osc1Filter1Cutoff"),
                                             0.0f + synth->modValue(0, v) + synth->modValue(6, v));
            ASSERT_TRUE(sameBits(v->sourceFilterMod[0][0][0], cutoff)) << "tick " << t;
            ASSERT_TRUE(sameBits(v->sumFilterMod[0][1],
                                 applyOffset(paramTable[id("filter1Res")], live("filter1Res"), synth->modValue(1, v))));
            ASSERT_TRUE(sameBits(v->voicePan[0], applyOffset(paramTable[id("osc1Pan")], live("osc1Pan"), synth->modValue(4, v))));
        }
        distinctCutoffs += !sameBits(played[0]->sourceFilterMod[0][0][0], played[3]->sourceFilterMod[0][0][0]);
    }
    // The case is only a case if the voices' cutoffs differ.
    EXPECT_GT(distinctCutoffs, 100);
}

TEST_F(Tick, PublicationFollowsShowMoves) {
    synth->setModTarget(0, id("osc1Pan"));  // per voice
    synth->setMacroLink(0, 0, id("osc1Pan"), 0.5f);
    synth->setMacroLink(0, 1, id("delayMix"), 0.2f);
    set("macro1", 0.5f);
    set("lfo1Rate", 3);
    synth->page.showMoves = true;
    Voice& v = play(60);
    for (int k = 0; k < 20; ++k) synth->updateControl();
    // Moved globally and per voice: the page sees the voice's own value.
    EXPECT_NEAR(live("osc1Pan"), -1 + 2 * (0.5f + 0.25f), 1e-6);
    EXPECT_NEAR(moved("osc1Pan"), position("osc1Pan", v.voicePan[0]), 1e-6);
    EXPECT_NE(moved("osc1Pan"), position("osc1Pan", live("osc1Pan")));
    // The voice's own move starts from the globally moved value.
    EXPECT_NEAR(v.voicePan[0], applyOffset(paramTable[id("osc1Pan")], live("osc1Pan"), synth->modValue(0, &v)), 1e-6);
    EXPECT_NEAR(moved("delayMix"), position("delayMix", live("delayMix")), 1e-6);
    EXPECT_EQ(synth->page.publishedCount, 2);

    // The voice ends: the global position is shown again.
    set("osc1AmpRelease", 0.005f);
    synth->noteOff(60);
    render(4800);
    ASSERT_EQ(v.state, VoiceState::kIdle);
    synth->updateControl();
    EXPECT_NEAR(moved("osc1Pan"), position("osc1Pan", live("osc1Pan")), 1e-6);

    // With no global move either, the entry is taken back.
    synth->setMacroLink(0, 0, -1, 0);
    synth->updateControl();
    EXPECT_EQ(moved("osc1Pan"), -1.0f);
    EXPECT_EQ(synth->page.publishedCount, 1);

    // Switched off: one clean-up, then nothing more is written.
    synth->page.showMoves = false;
    synth->updateControl();
    EXPECT_EQ(moved("delayMix"), -1.0f);
    EXPECT_EQ(synth->page.publishedCount, 0);
    synth->page.moves[id("delayMix")] = 0.5f;  // stands in for a stale page value
    synth->updateControl();
    EXPECT_EQ(moved("delayMix"), 0.5f);
    EXPECT_EQ(live("delayMix"), applyOffset(paramTable[id("delayMix")], synth->baseParams[id("delayMix")], 0.1f));

    synth->page.showMoves = true;
    synth->updateControl();
    EXPECT_NEAR(moved("delayMix"), position("delayMix", live("delayMix")), 1e-6);
}

// The render starts a voice's level and pan ramps at their targets on the
// first tick that modulates them, and glides from the last targets after.
TEST_F(Tick, RampsSnapWhenPerVoiceModulationStarts) {
    Voice& v = play(60);
    render(64);
    EXPECT_FALSE(v.perVoiceModulated);
    synth->setModTarget(0, id("osc1Level"));
    synth->updateControl();
    EXPECT_TRUE(v.perVoiceModulated);
    EXPECT_TRUE(v.rampSnap);
    synth->renderVoices(std::vector<float>(16).data(), std::vector<float>(16).data(), 16);
    EXPECT_FALSE(v.rampSnap);
    synth->updateControl();
    EXPECT_FALSE(v.rampSnap);
    synth->setModTarget(0, -1);
    synth->updateControl();
    EXPECT_FALSE(v.perVoiceModulated);
    EXPECT_FALSE(v.rampSnap);
    synth->updateControl();
    EXPECT_TRUE(v.rampSnap);
}

TEST_F(Tick, LfoRoutedGloballySwingsAndRestoresTheBase) {
    set("lfo1Rate", 2);
    set("lfo1Depth", 0.5f);
    synth->setModTarget(0, id("reverbMix"));
    synth->prepare(kRate);
    float lowest = 1, highest = 0;
    for (int k = 0; k < 1500; ++k) {  // one cycle
        synth->updateControl();
        lowest = std::min(lowest, live("reverbMix"));
        highest = std::max(highest, live("reverbMix"));
    }
    EXPECT_EQ(lowest, 0.0f);  // 0.3 - 0.5 clamps at the bottom
    EXPECT_NEAR(highest, 0.8f, 1e-4);
    synth->setModTarget(0, -1);
    synth->updateControl();
    EXPECT_EQ(live("reverbMix"), 0.3f);
    EXPECT_EQ(synth->movedByMod[id("reverbMix")], 0);

    // A prepare drops every override at once.
    synth->setModTarget(0, id("reverbMix"));
    for (int k = 0; k < 100; ++k) synth->updateControl();
    ASSERT_NE(live("reverbMix"), 0.3f);
    synth->prepare(kRate);
    EXPECT_EQ(live("reverbMix"), 0.3f);
    EXPECT_EQ(synth->page.movedCount, 0);
}

TEST_F(Tick, LoFiStagesArePlacedByTheirPlaceParameters) {
    set("wowPlace", 0);
    set("flutterPlace", 2);
    set("crushPlace", 0);
    set("tapePlace", 1);
    set("vinylPlace", 2);
    synth->updateControl();
    EXPECT_EQ(synth->lofiPlaces[0], 1 + 4);
    EXPECT_EQ(synth->lofiPlaces[1], 8);
    EXPECT_EQ(synth->lofiPlaces[2], 2);  // vinyl only while it is on
    set("vinylOn", 1);
    synth->updateControl();
    EXPECT_EQ(synth->lofiPlaces[2], 2 + 16);
}

// ---------------------------------------------------------------------------
// Filters heard through the tick and the render: a sine voice, its level with
// the filters against its level without them, compared with the analog
// prototype of each filter under the bilinear map.

namespace {

enum { kLp24 = 0, kLp12 = 1, kHp = 3 };

std::complex<double> response(int type, double cutoff, double res, double hz) {
    const double maxCutoff = std::min(20000.0, 0.45 * kRate);
    const double g = std::tan(kPiD * std::clamp(cutoff, 20.0, maxCutoff) / kRate);
    const double k = (1 - res) * 1.4142 + 0.04;
    const std::complex<double> s(0, std::tan(kPiD * hz / kRate) / g);
    const std::complex<double> stage = 1.0 / (s * s + k * s + 1.0);
    switch (type) {
        case kLp24: return stage / (s * s + 1.4142 * s + 1.0);
        case kHp: return s * s * stage;
        default: return stage;
    }
}

// Amplitude of the tone at hz in x[from..from+n), by a least-squares fit.
double amplitude(const std::vector<float>& x, double hz, int from, int n) {
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int i = from; i < from + n; ++i) {
        const double s = std::sin(2 * kPiD * hz * i / kRate), c = std::cos(2 * kPiD * hz * i / kRate);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += x[i] * s;
        yc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    return std::hypot((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det);
}

}  // namespace

TEST(TickFilters, VoicesSoundThroughTheirSourceAndSumFilters) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> setup;
        int note;
        std::function<double(double hz, int note)> gain;  // expected |H| at the tone
    };
    const auto filter = [](Rig& t, const std::string& prefix, int type, float cutoff, float res = 0) {
        t.set(prefix + "On", 1);
        t.set(prefix + "Type", static_cast<float>(type));
        t.set(prefix + "Cutoff", cutoff);
        t.set(prefix + "Res", res);
    };
    const auto at = [](int type, double cutoff, double res = 0) {
        return [=](double hz, int) { return std::abs(response(type, cutoff, res, hz)); };
    };
    std::vector<Case> cases;
    for (int note : {57, 81, 93, 100}) {
        cases.push_back(
            {"source LP 12", [&](Rig& t) { filter(t, "osc1Filter1", kLp12, 1000); }, note, at(kLp12, 1000)});
        cases.push_back({"source LP 12 resonant", [&](Rig& t) { filter(t, "osc1Filter1", kLp12, 1500, 0.8f); }, note,
                         at(kLp12, 1500, 0.8)});
        cases.push_back({"sum LP 24", [&](Rig& t) { filter(t, "filter1", kLp24, 1000); }, note, at(kLp24, 1000)});
        cases.push_back({"source series", [&](Rig& t) {
                             filter(t, "osc1Filter1", kLp12, 2000);
                             filter(t, "osc1Filter2", kHp, 500);
                         },
                         note, [](double hz, int) {
                             return std::abs(response(kLp12, 2000, 0, hz) * response(kHp, 500, 0, hz));
                         }});
        cases.push_back({"source parallel", [&](Rig& t) {
                             filter(t, "osc1Filter1", kLp12, 300);
                             filter(t, "osc1Filter2", kHp, 3000);
                             t.set("osc1Routing", 1);
                         },
                         note, [](double hz, int) {
                             return std::abs(response(kLp12, 300, 0, hz) + response(kHp, 3000, 0, hz));
                         }});
        cases.push_back({"sum parallel", [&](Rig& t) {
                             filter(t, "filter1", kLp12, 300);
                             filter(t, "filter2", kHp, 3000);
                             t.set("filterRouting", 1);
                         },
                         note, [](double hz, int) {
                             return std::abs(response(kLp12, 300, 0, hz) + response(kHp, 3000, 0, hz));
                         }});
        cases.push_back({"key tracking", [&](Rig& t) {
                             filter(t, "osc1Filter1", kLp12, 400);
                             t.set("osc1Filter1Key", 1);
                         },
                         note, [](double hz, int n) {
                             return std::abs(response(kLp12, 400 * std::exp2((n - 60) / 12.0), 0, hz));
                         }});
        // The envelope at its sustain: 0.5 x 8 octaves x 0.25 = one octave up.
        cases.push_back({"filter envelope", [&](Rig& t) {
                             filter(t, "filter1", kLp12, 300);
                             t.set("filter1Env", 0.5f);
                             t.set("filter1Attack", 0.001f);
                             t.set("filter1AttackCurve", 0);
                             t.set("filter1Decay", 0.05f);
                             t.set("filter1DecayCurve", 0);
                             t.set("filter1Sustain", 0.25f);
                         },
                         note, at(kLp12, 600)});
        // The mod wheel on "Cutoff" lifts every filter by 4 octaves.
        cases.push_back({"mod wheel", [&](Rig& t) {
                             filter(t, "osc1Filter1", kLp12, 100);
                             t.set("modDest", 1);
                             t.synth->modWheel = 1;
                         },
                         note, at(kLp12, 1600)});
    }

    const auto level = [](const Case* c, int note, double& hz) {
        Rig t;
        t.set("osc1Filter1On", 0);
        t.set("filter1On", 0);
        if (c) c->setup(t);
        const float wheel = t.synth->modWheel;
        t.synth->prepare(kRate);
        t.synth->modWheel = wheel;  // the smoothed wheel settles within the lead-in
        t.synth->updateControl();
        Voice& v = t.play(note);
        const std::vector<float> out = t.render(24000);
        hz = static_cast<double>(v.increment[0]) * kRate;
        return amplitude(out, hz, 14400, 9600);
    };
    for (const Case& c : cases) {
        double hz = 0;
        const double dry = level(nullptr, c.note, hz);
        const double wet = level(&c, c.note, hz);
        const double wantDb = 20 * std::log10(c.gain(hz, c.note));
        EXPECT_NEAR(20 * std::log10(wet / dry), wantDb, 0.02) << c.name << " at " << hz << " Hz";
    }
}
