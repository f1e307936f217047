/*
 * Checks parameter offsets, routing rules, per-voice targets and modulation sources against
 * independent restatements and hand-traced values. expectedOffset redoes the move that applyOffset
 * makes, in double precision, so that each case can be compared within a small tolerance. The
 * Modulation fixture gives each test its own Synth, and every value written through set() goes
 * through setParam by parameter name. Slot and source numbers are read straight from the code
 * under test, so each case's comment traces the value it expects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/apply_offset.h"
#include "engine/core/per_voice_target.h"
#include "engine/core/synth.h"

using namespace corvalune;

namespace {

// A failed lookup is recorded, but the test goes on and the -1 index is still returned to the
// caller.
int id(const char* name) {
    const int index = paramIndex(name);
    EXPECT_GE(index, 0) << name;
    return index;
}

// The normalised-space move written out in double precision.
double expectedOffset(const ParamInfo& p, double base, double offset) {
    // Clamps to the range, rounds every non-continuous kind to a whole number, and snaps stepped
    // continuous values to multiples of step; std::round takes halves away from zero.
    const auto legal = [&](double v) {
        v = std::clamp(v, static_cast<double>(p.min), static_cast<double>(p.max));
        if (p.kind != kKindContinuous) return std::round(v);
        if (p.step > 0) return std::round(v / p.step) * p.step;
        return v;
    };
    // Finds the base's position on its control: the fraction of the range raised to 1/skew. The
    // cutoff at mid is 1248.75/19980 = 1/16, and with skew 4 that gives a position of 0.5.
    const double x = std::pow((legal(base) - p.min) / (p.max - p.min), 1.0 / p.skew);
    // The offset is added in position units and clamped to [0, 1], so mid plus 0.25 lands at 0.75,
    // which maps to 20 + 19980 * 0.75^4, about 6341.8 Hz.
    const double y = std::clamp(x + offset, 0.0, 1.0);
    return legal(p.min + (p.max - p.min) * std::pow(y, p.skew));
}

struct Modulation : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    void set(const char* name, float value) { synth->setParam(id(name), value); }
};

}  // namespace

TEST(ApplyOffset, MovesInNormalisedUnitsAndStopsAtTheEnds) {
    struct Case {
        const char* param;
        float base, offset;
    };
    const float mid = 20 + 19980 / 16.0f;  // the cutoff at position 0.5
    const Case cases[] = {
        {"reverbMix", 0.3f, 0.2f},            // linear
        {"reverbMix", 0.3f, -0.5f},           // clamped at the bottom
        {"reverbMix", 0.3f, 1.0f},            // and at the top
        {"osc1Filter1Cutoff", 20000, 0.3f},   // skew 4: stays at the end
        {"osc1Filter1Cutoff", mid, 0.25f},    // a quarter of the control, not of the range
        {"osc1Filter1Cutoff", mid, -0.5f},
        {"env1Attack", 0.5f, 0.1f},           // skew 3.5
        {"glide", 0, 0.5f},                   // skew 3 from the bottom
        {"osc1Pitch", 0, 0.01f},              // step 1: 0.48 st rounds to 0
        {"osc1Pitch", 0, 0.02f},              // 0.96 st rounds to 1
        {"osc1Pitch", 0, -0.03f},             // -1.44 st rounds to -1
        {"osc1Pitch", 3.4f, 0},               // the base is made legal first
        {"filter1Type", 0, 0.45f},            // choice: 4.05 -> 4
        {"filter1Type", 0, 0.5f},             // 4.5 -> 5, halves away from zero
        {"filter1Type", 2, -1},               // clamped to the first choice
        {"osc1Pan", -1.5f, 0.25f},            // a base outside the range is clamped
    };
    // The tolerance grows with the size of the result, so large cutoff values are held to a
    // relative error rather than an absolute one.
    for (const Case& c : cases) {
        const ParamInfo& p = paramTable[id(c.param)];
        const double want = expectedOffset(p, c.base, c.offset);
        EXPECT_NEAR(applyOffset(p, c.base, c.offset), want, 1e-5 * std::max(1.0, std::fabs(want)))
            << c.param << " " << c.base << " " << c.offset;
    }
    // At the top of its range with a positive offset, the value must come back exactly, with no
    // rounding drift.
    EXPECT_EQ(applyOffset(paramTable[id("osc1Filter1Cutoff")], 20000, 0.3f), 20000.0f);
    // A NaN offset must still give a defined result, and 0 is the value expected here.
    EXPECT_EQ(applyOffset(paramTable[id("reverbMix")], 0.3f, std::numeric_limits<float>::quiet_NaN()), 0.0f);

    // The engine shows a value's position on its control as the position of its legal value.
    const auto position = [](const char* name, float value) {
        const ParamInfo& p = paramTable[id(name)];
        return normalisedFromPlain<float>(p, legalValue(p, value));
    };
    EXPECT_NEAR(position("osc1Filter1Cutoff", mid), 0.5f, 1e-6);
    // 3.4 is first made legal as 3, and (3 + 24) / 48 = 27/48 on a control running from -24 to 24.
    EXPECT_NEAR(position("osc1Pitch", 3.4f), 27.0f / 48, 1e-6);
    EXPECT_EQ(position("osc1Filter1Cutoff", 1e9f), 1.0f);
    // -2.5 rounds away from zero to -3, while 2.4999998 lies just below the half and drops to 2.
    EXPECT_EQ(legalValue(paramTable[id("osc1Pitch")], -2.5f), -3.0f);
    EXPECT_EQ(legalValue(paramTable[id("osc1Pitch")], 2.4999998f), 2.0f);
}

TEST_F(Modulation, RoutingRefusesWhatItCannotTake) {
    const int cutoff = id("filter1Cutoff");  // 942
    const int type = id("filter1Type");      // 941, a choice
    // The index is pinned so that the numbers in the comments and the links below stay true.
    ASSERT_EQ(cutoff, 942);

    struct SlotCase {
        int slot, target, slotRead, want;
    };
    const SlotCase slots[] = {
        {3, cutoff, 3, cutoff},  // LFO 4 to the sum filter's cutoff
        {3, type, 3, -1},        // a choice is refused and clears the slot
        {0, kParamCount, 0, -1},
        {0, -5, 0, -1},
        {13, cutoff, 13, cutoff},
    };
    for (const SlotCase& c : slots) {
        synth->setModTarget(c.slot, c.target);
        EXPECT_EQ(synth->modTarget[c.slotRead].load(), c.want) << c.slot << " " << c.target;
    }
    synth->setModTarget(14, cutoff);
    synth->setModTarget(-1, cutoff);
    // Slot 3 was cleared by the refused choice and slot 0 by the bad targets, so only slot 13
    // keeps a target; the calls on slots 14 and -1 change nothing.
    for (int s = 0; s < kModSlotCount; ++s) EXPECT_EQ(synth->modTarget[s].load(), s == 13 ? cutoff : -1) << s;

    struct LinkCase {
        int macro, link, target;
        float amount;
        int wantTarget;
        float wantAmount;
    };
    const LinkCase links[] = {
        {0, 0, 1160, 0.5f, -1, 0.5f},                       // a macro cannot drive a macro
        {0, 0, type, 2, type, 1},                           // any other kind is taken; amounts clamp
        {7, 15, cutoff, -3, cutoff, -1},
        {1, 2, kParamCount, 0.25f, -1, 0.25f},
        {1, 3, cutoff, std::numeric_limits<float>::quiet_NaN(), cutoff, 0},
    };
    for (const LinkCase& c : links) {
        // A refused target is stored as -1, but its amount is still kept, clamped to [-1, 1], and
        // a NaN amount becomes 0.
        synth->setMacroLink(c.macro, c.link, c.target, c.amount);
        EXPECT_EQ(synth->macroLinks.destination[c.macro][c.link].load(), c.wantTarget) << c.target;
        EXPECT_EQ(synth->macroLinks.amount[c.macro][c.link].load(), c.wantAmount) << c.target;
    }
    for (const auto& bad : {std::pair{8, 0}, std::pair{0, 16}, std::pair{-1, 0}, std::pair{0, -1}})
        synth->setMacroLink(bad.first, bad.second, cutoff, 1);
    int set = 0;
    for (int m = 0; m < kMacroCount; ++m)
        for (int k = 0; k < kMacroLinkCount; ++k) set += synth->macroLinks.destination[m][k].load() >= 0;
    // Link (0,0) ends on the filter type after first being refused, and links (7,15) and (1,3)
    // take the cutoff, which makes three; none of the bad index pairs wrote anything.
    EXPECT_EQ(set, 3);
}

TEST(PerVoice, ExactlyTheSourceAndFilterFieldsOfEveryVoice) {
    int count = 0;
    // The loop also probes two indices past each end of the table, which must all be reported as
    // not per voice.
    for (int p = -2; p < kParamCount + 2; ++p) {
        if (!Synth::perVoice(p)) continue;
        ++count;
        ASSERT_EQ(paramTable[p].kind, kKindContinuous) << paramTable[p].id;
        const std::string name = paramTable[p].id;
        // The last three letters of an id name the field, so the check covers every per-voice
        // block at once.
        const std::string tail = name.substr(name.size() - 3);
        EXPECT_TRUE(tail == "Pos" || tail == "vel" || tail == "tch" || tail == "Pan" || tail == "off" ||
                    tail == "Res" || tail == "Key" || tail == "Env")
            << name;
    }
    // 8 sources x 4 + 16 source filters x 4 + 2 sum filters x 4.
    EXPECT_EQ(count, 104);
    for (const char* name : {"osc1Level", "osc8Pitch", "osc4Filter2Key", "filter2Env", "filter1Cutoff"})
        EXPECT_TRUE(Synth::perVoice(id(name))) << name;
    for (const char* name : {"oscCount", "osc1Sub", "osc1Filter1Attack", "tune", "filter1Type", "reverbMix", "macro1"})
        EXPECT_FALSE(Synth::perVoice(id(name))) << name;
}

TEST_F(Modulation, SlotValuesFollowTheirSourcesAndScales) {
    synth->lfoOut[1] = -0.8f;
    set("lfo2Depth", 0.25f);
    // LFO 2's output is scaled by its depth: -0.8 * 0.25 = -0.2.
    EXPECT_FLOAT_EQ(synth->modValue(1, nullptr), -0.2f);

    Voice v;
    v.env1.level = 0.6f;
    v.env2.level = 0.3f;
    v.velocity = 0.9f;
    set("env1Amount", -0.5f);
    set("env2Amount", 1);
    // Each envelope slot is the voice's envelope level times its amount: 0.6 * -0.5 = -0.3, and
    // 0.3 * 1 = 0.3.
    EXPECT_FLOAT_EQ(synth->modValue(4, &v), -0.3f);
    EXPECT_FLOAT_EQ(synth->modValue(5, &v), 0.3f);
    EXPECT_EQ(synth->modValue(4, nullptr), 0.0f);  // no voice, no envelope

    synth->lastVelocity = 0.4f;
    synth->lastNote = 72;
    synth->aftertouch = 0.7f;
    synth->modWheelSmoothed = 0.35f;
    synth->lfoOut[3] = 0.5f;
    set("matrix3Amount", 0.5f);
    struct Case {
        int source;
        const Voice* voice;
        int note;
        float want;  // before the row's amount
    };
    const Case cases[] = {
        {0, nullptr, 0, 0.4f},            // velocity of the last started voice
        {0, &v, 0, 0.9f},
        {1, nullptr, 0, 0.7f},
        {2, nullptr, 0, 12.0f / 48},      // the last note
        {2, &v, 60, 0},
        {2, &v, 108, 1},
        {2, &v, 127, 1},
        {2, &v, 12, -1},
        {2, &v, 0, -1},
        {3, nullptr, 0, 0.35f},
        {7, nullptr, 0, 0.5f},            // LFO 4 without its depth
        {8, &v, 0, 0.6f},
        {9, &v, 0, 0.3f},
        {9, nullptr, 0, 0},
    };
    // Slot 8 reads matrix row 3, and the key source maps (note - 60) / 48 into [-1, 1]. For
    // example, 72 gives 0.25, 108 and 127 give 1, and 12 and 0 give -1.
    for (const Case& c : cases) {
        set("matrix3Source", static_cast<float>(c.source));
        v.note = c.note;
        EXPECT_FLOAT_EQ(synth->modValue(8, c.voice), 0.5f * c.want) << c.source << " " << c.note;
    }
    // Slot numbers outside the slot range read as 0 rather than failing.
    EXPECT_EQ(synth->modValue(14, &v), 0.0f);
    EXPECT_EQ(synth->modValue(-1, &v), 0.0f);
}
