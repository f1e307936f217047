#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/modulation/envelope_lanes.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;
using probe::sameBits;

namespace {

constexpr int kLongest = 16;

bool sameState(const Envelope& a, const Envelope& b) {
    return a.stage == b.stage && sameBits(a.level, b.level) && sameBits(a.startLevel, b.startLevel) &&
           sameBits(a.time, b.time);
}

constexpr int kHeldAtTheEnd = 13;

// Rates of every curve, a slow and a fast attack and release, sustains below
// and above the level; one Exp release stands still.
EnvelopeRates ratesOf(int k, bool held) {
    const float curve = static_cast<float>(k % 3);
    const float other = static_cast<float>((k + 1) % 3);
    const float fast = k % 2 ? 0.0004f : 0.02f;
    EnvelopeRates r = EnvelopeRates::compute(fast, other, 0.05f + 0.01f * static_cast<float>(k), curve,
                                             k % 4 == 0 ? 0.9f : 0.3f, fast, curve, 1.0f / 48000);
    if (held) {
        r.releaseCurve = 2;
        r.releaseCoef = 1;
    }
    return r;
}

Envelope envelopeOf(EnvelopeStage stage, float level) {
    Envelope e;
    e.stage = stage;
    e.level = e.startLevel = level;
    return e;
}

}  // namespace

// The side-by-side steps, and the voice's choice between them and the plain
// ones, give each envelope's own steps to the bit: every
// stage and curve, Log attacks that cross 1 within a sub-block and run into
// their decay, Exp decays at their sustain (or held a rounding beside it, one
// above it) that the voice's choice fills without stepping, Exp releases that
// end within one and rest at 0, one held just at the end, levels of -0,
// 0 and NaN, fewer envelopes than the lanes hold, and sub-blocks of every
// length up to the longest, with notes released on the way.
TEST(EnvelopeLanes, EqualEachEnvelopeAlone) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    const Envelope starts[] = {
        envelopeOf(EnvelopeStage::kAttack, 0.0f),   envelopeOf(EnvelopeStage::kAttack, 0.9995f),
        envelopeOf(EnvelopeStage::kDecay, 1.0f),    envelopeOf(EnvelopeStage::kRelease, 0.00012f),
        envelopeOf(EnvelopeStage::kRelease, -0.0f), envelopeOf(EnvelopeStage::kRelease, 0.0f),
        envelopeOf(EnvelopeStage::kDecay, kNan),    envelopeOf(EnvelopeStage::kIdle, 0.0f),
        envelopeOf(EnvelopeStage::kAttack, kNan),   envelopeOf(EnvelopeStage::kRelease, 0.7f),
        envelopeOf(EnvelopeStage::kDecay, 0.2f),    envelopeOf(EnvelopeStage::kDecay, 0.3f),
        envelopeOf(EnvelopeStage::kDecay, 0.30000004f), envelopeOf(EnvelopeStage::kRelease, kReleaseEnd),
    };
    static_assert(sizeof starts / sizeof starts[0] == kHeldAtTheEnd + 1, "the held release starts at the end");
    constexpr int kStarts = sizeof starts / sizeof starts[0];
    // Each start meets rates of every curve.
    using Advance = void (*)(Envelope* const*, const EnvelopeRates* const*, float* const*, int, int);
    constexpr Advance kForms[] = {advanceEnvelopesLanes, advanceEnvelopes};
    constexpr int kFormCount = sizeof kForms / sizeof kForms[0];
    for (int count = 0; count <= kEnvelopeLanes; ++count)
        for (int offset = 0; offset < kStarts; ++offset)
            for (int shift = 0; shift < 3; ++shift) {
                // [0] each alone, then one set per form.
                Envelope envelopes[1 + kFormCount][kEnvelopeLanes];
                EnvelopeRates rates[kEnvelopeLanes];
                for (int k = 0; k < count; ++k) {
                    const int start = (k + offset) % kStarts;
                    for (auto& set : envelopes) set[k] = starts[start];
                    rates[k] = ratesOf(start + shift, start == kHeldAtTheEnd);
                }
                int block = 0;
                for (int n : {16, 5, 1, 16, 3, 4, 16, 7, 15, 16, 2, 16, 16, 8, 13, 6, 16, 11, 9, 14, 10, 12, 16}) {
                    float levels[1 + kFormCount][kEnvelopeLanes][kLongest];
                    const EnvelopeRates* ratePointers[kEnvelopeLanes];
                    for (int k = 0; k < count; ++k) ratePointers[k] = &rates[k];
                    for (int f = 0; f <= kFormCount; ++f) {
                        Envelope* pointers[kEnvelopeLanes];
                        float* rows[kEnvelopeLanes];
                        for (int k = 0; k < count; ++k) {
                            pointers[k] = &envelopes[f][k];
                            rows[k] = levels[f][k];
                        }
                        (f == 0 ? advanceEnvelopesPlain : kForms[f - 1])(pointers, ratePointers, rows, count, n);
                    }
                    for (int f = 1; f <= kFormCount; ++f)
                        for (int k = 0; k < count; ++k) {
                            for (int t = 0; t < n; ++t)
                                ASSERT_TRUE(sameBits(levels[0][k][t], levels[f][k][t]))
                                    << "form " << f << " count " << count << " offset " << offset << " shift "
                                    << shift << " block " << block << " envelope " << k << " sample " << t << ": "
                                    << levels[0][k][t] << " vs " << levels[f][k][t];
                            ASSERT_TRUE(sameState(envelopes[0][k], envelopes[f][k]))
                                << "form " << f << " count " << count << " offset " << offset << " shift " << shift
                                << " block " << block << " envelope " << k;
                        }
                    // Some notes let go halfway, some envelopes start again.
                    for (auto& set : envelopes) {
                        if (block == 10)
                            for (int k = 0; k < count; k += 2) releaseFromCurrent(set[k]);
                        if (block == 16)
                            for (int k = 1; k < count; k += 3) attackFromCurrent(set[k]);
                    }
                    ++block;
                }
            }
}
