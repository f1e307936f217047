#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "engine/filters/filter_settling.h"

using namespace corvalune;

namespace {

void expectSameVox(const FilterVoice& a, const FilterVoice& b) {
    const auto bits = [](float x) { return std::bit_cast<uint32_t>(x); };
    EXPECT_EQ(a.bypass, b.bypass);
    EXPECT_EQ(a.stoodOpen, b.stoodOpen);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(bits(a.wet), bits(b.wet));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(bits(a.formant[j].a1), bits(b.formant[j].a1)) << "formant " << j;
        EXPECT_EQ(bits(a.formant[j].a2), bits(b.formant[j].a2)) << "formant " << j;
        EXPECT_EQ(bits(a.formant[j].k), bits(b.formant[j].k)) << "formant " << j;
        EXPECT_EQ(bits(a.formant[j].gain), bits(b.formant[j].gain)) << "formant " << j;
    }
    EXPECT_EQ(a.channel[0].fromRest, b.channel[0].fromRest);
}

}  // namespace

// A Vox unit's voices settle one after another through the memo the unit
// keeps; each must come out as it does with the memo forgotten. Every step
// changes one input from the step before (or none), so a memo that missed
// any of them would hand on the last voice's formants.
TEST(VoxMemo, EachVoiceSettlesAsWorkedOutAfresh) {
    struct Step {
        const char* what;
        float cutoff, resonance, key, level, unitOffset, extraPosition, sampleRate;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Step steps[] = {
        {"first", 900, 0.4f, 0.5f, 0.3f, 0.2f, 0, 48000},
        {"the same again", 900, 0.4f, 0.5f, 0.3f, 0.2f, 0, 48000},
        {"set cutoff", 1400, 0.4f, 0.5f, 0.3f, 0.2f, 0, 48000},
        {"unit offset", 1400, 0.4f, 0.5f, 0.3f, -0.6f, 0, 48000},
        {"added vowel", 1400, 0.4f, 0.5f, 0.3f, -0.6f, 0.35f, 48000},
        {"resonance", 1400, 0.9f, 0.5f, 0.3f, -0.6f, 0.35f, 48000},
        {"sample rate", 1400, 0.9f, 0.5f, 0.3f, -0.6f, 0.35f, 44100},
        {"key tracking only", 1400, 0.9f, 1.7f, 0.3f, -0.6f, 0.35f, 44100},
        {"envelope level", 1400, 0.9f, 1.7f, 0.8f, -0.6f, 0.35f, 44100},
        {"cutoff clamped alike", 30000, 0.9f, 1.7f, 0.8f, -0.6f, 0.35f, 44100},
        {"cutoff clamped alike again", 40000, 0.9f, 1.7f, 0.8f, -0.6f, 0.35f, 44100},
        {"cutoff not a number", nan, 0.9f, -0.2f, 0.8f, -0.6f, 0.35f, 44100},
        {"back to the first", 900, 0.4f, 0.5f, 0.3f, 0.2f, 0, 48000},
    };
    FilterUnit shared;
    shared.on = true;
    shared.type = filter_types::kVox;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        shared.cutoffOffset = s.unitOffset;
        FilterUnit afresh = shared;
        afresh.voxMemo = VoxMemo{};
        FilterVoice kept, alone;
        // An idle envelope holds its level, so each step hears the one it sets.
        kept.envelope.level = alone.envelope.level = s.level;
        kept.stoodOpen = alone.stoodOpen = true;
        const FilterSettings settings{.cutoff = s.cutoff,
                                      .resonance = s.resonance,
                                      .keyTrack = s.key,
                                      .envelopeAmount = 0.5f,
                                      .noteSemitones = 5,
                                      .extraOctaves = 0.25f,
                                      .extraPosition = s.extraPosition,
                                      .maxCutoff = 20000,
                                      .sampleRate = s.sampleRate};
        settleVoiceFilter(kept, shared, settings);
        settleVoiceFilter(alone, afresh, settings);
        expectSameVox(kept, alone);
    }
}

// Held notes take turns at their unit's memo tick after tick, each keeping a
// memo of its own beside it: each voice's filter must come out as it does
// with every memo forgotten, while one holds its level and cutoff and the
// other moves its level, then its cutoff, then both, then holds too.
TEST(VoxMemo, VoicesTakingTurnsSettleAsWorkedOutAfresh) {
    struct Tick {
        float level[2], cutoff[2];
    };
    const Tick ticks[] = {
        {{0.3f, 0.6f}, {900, 1400}},   {{0.3f, 0.6f}, {900, 1400}},   {{0.3f, 0.2f}, {900, 1400}},
        {{0.3f, 0.2f}, {900, 700}},    {{0.3f, 0.9f}, {900, 2500}},   {{0.3f, 0.3f}, {900, 900}},
        {{0.3f, 0.9f}, {900, 2500}},   {{0.3f, 0.9f}, {900, 2500}},   {{0.6f, 0.9f}, {1400, 2500}},
    };
    FilterUnit shared;
    shared.on = true;
    shared.type = filter_types::kVox;
    FilterVoice kept[2];
    int at = 0;
    for (const Tick& tick : ticks) {
        // The unit's LFO moves its vowel at some ticks and not at others.
        shared.cutoffOffset = at % 3 == 0 ? 0.1f * static_cast<float>(at) : 0.5f;
        for (int v = 0; v < 2; ++v) {
            SCOPED_TRACE(testing::Message() << "tick " << at << " voice " << v);
            FilterUnit afresh = shared;
            afresh.voxMemo = VoxMemo{};
            FilterVoice alone;
            kept[v].envelope.level = alone.envelope.level = tick.level[v];
            const FilterSettings settings{.cutoff = tick.cutoff[v],
                                          .resonance = 0.4f,
                                          .keyTrack = 0.5f,
                                          .envelopeAmount = 0.5f,
                                          .extraOctaves = 0.25f,
                                          .maxCutoff = 20000,
                                          .sampleRate = 48000};
            settleVoiceFilter(kept[v], shared, settings);
            settleVoiceFilter(alone, afresh, settings);
            expectSameVox(kept[v], alone);
        }
        ++at;
    }
}

// A voice's Vox filters that miss their units' memos wait and are worked out
// together: one alone, a few (the tangents one by one) and a whole voice's
// (the tangents in lanes, past a register of eight), each must come out as
// it does set up on its own, and leave its unit's memo to serve the next
// voice as it would.
TEST(VoxMemo, FormantsWorkedOutTogetherEqualEachFilterAlone) {
    for (int count : {1, kVoxTangentLanesFrom - 1, kVoxTangentLanesFrom, kFilterUnitCount}) {
        SCOPED_TRACE(count);
        FilterUnit units[kFilterUnitCount], afresh[kFilterUnitCount];
        FilterVoice gathered[2][kFilterUnitCount], alone[2][kFilterUnitCount];
        for (int voice = 0; voice < 2; ++voice) {
            VoxSetUps later;
            for (int i = 0; i < count; ++i) {
                for (FilterUnit* u : {&units[i], &afresh[i]}) {
                    u->on = true;
                    u->type = filter_types::kVox;
                    u->cutoffOffset = 0.7f * static_cast<float>(i) - 3;
                }
                afresh[i].voxMemo = VoxMemo{};
                const FilterSettings settings{.cutoff = 300.0f + 250.0f * static_cast<float>(i),
                                              .resonance = 0.05f * static_cast<float>(i),
                                              .keyTrack = 0.6f,
                                              .envelopeAmount = 0.5f,
                                              .extraPosition = 0.1f * static_cast<float>(voice),
                                              .maxCutoff = 20000,
                                              .sampleRate = 48000};
                gathered[voice][i].envelope.level = alone[voice][i].envelope.level = 0.1f * static_cast<float>(i);
                settleVoiceFilterInline(gathered[voice][i], units[i], settings, &later);
                settleVoiceFilter(alone[voice][i], afresh[i], settings);
            }
            // The second voice hears what the first did but its vowel: none
            // of its formants come from the memo.
            EXPECT_EQ(later.count, count);
            settleVoxSetUps(later);
            EXPECT_EQ(later.count, 0);
            for (int i = 0; i < count; ++i) expectSameVox(gathered[voice][i], alone[voice][i]);
        }
        // A third voice as the second: every formant from the memo.
        VoxSetUps later;
        for (int i = 0; i < count; ++i) {
            FilterVoice third;
            third.envelope.level = 0.1f * static_cast<float>(i);
            settleVoiceFilterInline(third, units[i],
                                    {.cutoff = 300.0f + 250.0f * static_cast<float>(i),
                                     .resonance = 0.05f * static_cast<float>(i),
                                     .keyTrack = 0.6f,
                                     .envelopeAmount = 0.5f,
                                     .extraPosition = 0.1f,
                                     .maxCutoff = 20000,
                                     .sampleRate = 48000},
                                    &later);
            expectSameVox(third, alone[1][i]);
        }
        EXPECT_EQ(later.count, 0);
    }
}
