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
