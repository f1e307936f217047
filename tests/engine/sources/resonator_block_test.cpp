#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/sources/resonator.h"
#include "instance/denormal_flush.h"

// The block render of a resonator against resonatorSample called once a
// sample: the same output and the same state, to the bit, through the edges
// (banks whose partials fill no whole register, partials left over from a
// higher note, releases, silence and new strikes, an input heard, strings of
// short and long delay).

using namespace corvalune;

namespace {

constexpr float kRate = 48000;
constexpr int kLine = 4096;  // the engine's line length at this rate

enum Exciter { kImpulse, kNoise, kMallet, kPluck, kBlow, kParticle, kBow };

// One resonator with lines of its own.
struct Twin {
    std::vector<float> lines = std::vector<float>(2 * kLine);
    ResonatorVoice r;

    Twin() { attach(); }
    Twin(const Twin& other) : lines(other.lines), r(other.r) { attach(); }
    void attach() {
        r.mask = kLine - 1;
        r.line1 = lines.data();
        r.line2 = lines.data() + kLine;
    }
};

uint32_t bits(float x) { return std::bit_cast<uint32_t>(x); }

// Where two resonators' states differ, or "" where they do not.
std::string stateDifference(const Twin& a, const Twin& b) {
    for (int p = 0; p < kResonatorPartials; ++p)
        if (bits(a.r.bpS1[p]) != bits(b.r.bpS1[p]) || bits(a.r.bpS2[p]) != bits(b.r.bpS2[p]))
            return "partial " + std::to_string(p);
    for (size_t i = 0; i < a.lines.size(); ++i)
        if (bits(a.lines[i]) != bits(b.lines[i])) return "line at " + std::to_string(i);
    const std::initializer_list<std::pair<const char*, float ResonatorVoice::*>> fields = {
        {"bowFeedback", &ResonatorVoice::bowFeedback}, {"exLevel", &ResonatorVoice::exLevel},
        {"exFiltered", &ResonatorVoice::exFiltered},   {"particleSmooth", &ResonatorVoice::particleSmooth},
        {"blowPressure", &ResonatorVoice::blowPressure}, {"tuneIn", &ResonatorVoice::tuneIn},
        {"tuneOut", &ResonatorVoice::tuneOut},         {"lossState", &ResonatorVoice::lossState},
        {"bbdLp1", &ResonatorVoice::bbdLp1},           {"bbdLp2", &ResonatorVoice::bbdLp2},
        {"bbdNoise", &ResonatorVoice::bbdNoise},       {"dcIn", &ResonatorVoice::dcIn},
        {"dcOut", &ResonatorVoice::dcOut},             {"energy", &ResonatorVoice::energy}};
    for (const auto& [name, field] : fields)
        if (bits(a.r.*field) != bits(b.r.*field)) return name;
    for (int k = 0; k < 4; ++k)
        if (bits(a.r.dispIn[k]) != bits(b.r.dispIn[k]) || bits(a.r.dispOut[k]) != bits(b.r.dispOut[k]))
            return "dispersion " + std::to_string(k);
    if (a.r.rng != b.r.rng || a.r.bbdRng != b.r.bbdRng) return "random state";
    if (a.r.exStage != b.r.exStage || a.r.sampleCount != b.r.sampleCount || a.r.blowCountdown != b.r.blowCountdown)
        return "exciter stage";
    if (a.r.writeIndex != b.r.writeIndex || a.r.lineUsed != b.r.lineUsed || a.r.silent != b.r.silent)
        return "string position";
    return "";
}

struct BlockCase {
    const char* name;
    ResonatorControls controls;
    float hz;    // the note; a tenth of the run later it moves up `jump` times
    float jump;  // and back at two thirds
    bool heard;  // an input is heard
    bool falls;  // the resonator falls silent (the bell before its second strike)
};

ResonatorControls controls(int exciter, int model, bool bbd, float damping, float structure = 0.3f,
                           int inputSlot = kResonatorInternal, bool invert = false) {
    return {.exciter = exciter, .inputSlot = inputSlot, .gated = inputSlot >= 0, .model = model, .bbd = bbd,
            .exAttack = 0.002f, .exDecay = 0.05f, .exSustain = 0.6f, .colour = 0.4f, .structure = structure,
            .brightness = 0.7f, .damping = damping, .strike = 0.3f, .sampleRate = kRate, .invert = invert};
}

}  // namespace

TEST(ResonatorBlock, MatchesTheSampleBySampleForm) {
    const DenormalFlush flush;
    // Runs of every length up to the block, in an order that leaves no two
    // alike in a row.
    const int lengths[] = {16, 7, 1, 16, 13, 2, 16, 16, 5, 11, 16, 3};
    const BlockCase cases[] = {
        // Harmonic partials up to 0.45 of the rate: 32 at 100 Hz, 5 at 4 kHz
        // (then 1), 13 at 1.6 kHz, 21 at 1 kHz.
        {"noise bank", controls(kNoise, kResonatorModal, false, 0.3f, 0), 100, 40, false, false},
        {"noise bank, 13 partials", controls(kNoise, kResonatorModal, false, 0.3f, 0), 1600, 1.5f, false, false},
        {"noise bank, 21 partials", controls(kNoise, kResonatorModal, false, 0.3f, 0), 1000, 1.4f, false, false},
        {"bell struck and silent", controls(kImpulse, kResonatorModal, false, 0.9f, 1), 300, 1.3f, false, true},
        {"bowed bank", controls(kBow, kResonatorModal, false, 0.3f), 220, 7, false, false},
        {"bank hearing an input", controls(kNoise, kResonatorModal, false, 0.4f, 0.6f, 0), 150, 2, true, false},
        {"particles on the bank", controls(kParticle, kResonatorModal, false, 0.5f, 0.8f), 400, 3, false, false},
        {"bowed string", controls(kBow, kResonatorString, false, 0.3f), 110, 3, false, false},
        {"bowed string, chip line", controls(kBow, kResonatorString, true, 0.3f), 65, 11, false, false},
        {"plucked string, short line", controls(kPluck, kResonatorString, false, 0.8f), 3000, 1.2f, false, true},
        {"blown string, chip line", controls(kBlow, kResonatorString, true, 0.3f), 41, 2, false, false},
        {"inverted mallet string", controls(kMallet, kResonatorString, false, 0.5f, 0.5f, kResonatorInternal, true),
         500, 2, false, false},
        {"string hearing an input", controls(kNoise, kResonatorString, true, 0.4f, 0.3f, 2), 200, 1.5f, true, false},
    };
    // Two notes of kHeld samples, the second struck on whatever the first
    // left; the run ends long after the second's release.
    constexpr int kSamples = 240000;
    constexpr int kHeld = 12000;
    constexpr int kSecond = 30000;
    std::vector<float> input(kSamples);
    uint32_t seed = 7;
    for (float& x : input) {
        seed = nextRandom(seed);
        x = signedUnit(seed);
    }
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResonatorSettings rs;
        setupResonatorSettings(rs, c.controls);
        Twin plain;
        startResonatorVoice(plain.r, true);
        Twin block(plain);
        int wrong = 0, sounding = 0;
        bool fell = false;
        std::string firstWrong;
        for (int at = 0, b = 0; at < kSamples; ++b) {
            const int n = std::min(lengths[b % std::size(lengths)], kSamples - at);
            const float hz = at >= kSamples / 10 && at < 2 * kSamples / 3 ? c.hz * c.jump : c.hz;
            const bool strike = at <= kSecond && at + n > kSecond;
            for (Twin* t : {&plain, &block}) {
                settleResonatorSilence(t->r, rs);
                if (strike) startResonatorVoice(t->r, false);
                if (!t->r.silent) retuneResonator(t->r, rs, hz / kRate);
            }
            fell = fell || plain.r.silent;
            const bool gate = at < kHeld || (at > kSecond && at < kSecond + kHeld);
            const float* heard = c.heard ? input.data() + at : nullptr;
            float a[16], y[16];
            renderResonatorBlockPlain(plain.r, rs, gate, heard, hz / kRate, a, n);
            renderResonatorBlock(block.r, rs, gate, heard, hz / kRate, y, n);
            for (int i = 0; i < n; ++i) {
                if (bits(a[i]) != bits(y[i]) && wrong++ == 0) firstWrong = "sample " + std::to_string(at + i);
                if (a[i] != 0) ++sounding;
            }
            if (firstWrong.empty()) {
                const std::string where = stateDifference(plain, block);
                if (!where.empty()) firstWrong = "state " + where + " after sample " + std::to_string(at + n);
            }
            at += n;
        }
        EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
        EXPECT_EQ(firstWrong, "");
        // Each case must sound to prove anything, and those meant to end must end.
        EXPECT_GT(sounding, kSamples / 20);
        if (c.falls) {
            EXPECT_TRUE(fell);
        }
    }
}

// The bank's two block forms on every size of bank, 0 to 32 partials, with the
// states beyond the bank's end left from a larger one: they must keep them.
TEST(ResonatorBlock, BankFormsAgreeOnEverySize) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 on this processor";
    const DenormalFlush flush;
    ModalBankSettings settings;
    setupModalBank(settings, controls(kNoise, kResonatorModal, false, 0.3f, 0), 2.0f, 0.3f, false);
    std::vector<float> drive(37);
    uint32_t seed = 3;
    for (float& x : drive) {
        seed = nextRandom(seed);
        x = 0.3f * signedUnit(seed);
    }
    for (int count = 0; count <= kResonatorPartials; ++count)
        for (const bool bowed : {false, true}) {
            SCOPED_TRACE(testing::Message() << count << " partials" << (bowed ? ", bowed" : ""));
            ModalBankState plain;
            tuneModalBank(plain, settings, 0.45f / 33);
            ASSERT_EQ(plain.partialCount, kResonatorPartials);
            // Ring all 32, then cut the bank down to `count`.
            float out[37];
            runModalBankBlockPlain(plain, drive.data(), out, 37);
            plain.partialCount = count;
            plain.bowFeedback = 0.01f;
            ModalBankState lanes = plain;
            float a[37], b[37];
            for (const int n : {37, 1, 16}) {
                if (bowed) {
                    bowModalBankBlockPlain(plain, drive.data(), 1.5f, a, n);
                    bowModalBankBlockLanes(lanes, drive.data(), 1.5f, b, n);
                } else {
                    runModalBankBlockPlain(plain, drive.data(), a, n);
                    runModalBankBlockLanes(lanes, drive.data(), b, n);
                }
                for (int i = 0; i < n; ++i) ASSERT_EQ(bits(a[i]), bits(b[i])) << "sample " << i << " of " << n;
                for (int p = 0; p < kResonatorPartials; ++p) {
                    ASSERT_EQ(bits(plain.bpS1[p]), bits(lanes.bpS1[p])) << "partial " << p;
                    ASSERT_EQ(bits(plain.bpS2[p]), bits(lanes.bpS2[p])) << "partial " << p;
                }
                ASSERT_EQ(bits(plain.bowFeedback), bits(lanes.bowFeedback));
            }
            if (count > 0) {
                EXPECT_NE(a[0], 0.0f);
            }
        }
}

// Strings side by side against each rendered alone: bowed ones, struck or
// blown ones with every internal exciter, and blown ones alone (their breaths
// side by side too while the key is held). Eight of them, then five
// (lanes left empty), chip lines and plain ones mixed, inverted reflections
// among the struck, from a long line to a short one, released and excited
// again, each dropping out of the group once it falls silent.
TEST(ResonatorBlock, StringsSideBySideMatchOneByOne) {
    const DenormalFlush flush;
    const float notes[] = {41, 3000, 110, 523, 65, 1500, 220, 880};
    const int lengths[] = {16, 9, 1, 16, 14, 16, 4};
    constexpr int kSamples = 260000;
    constexpr int kHeld = 20000;
    constexpr int kSecond = 60000;
    struct GroupCase {
        const char* name;
        bool bowed;
        int exciters[8];
    };
    const GroupCase cases[] = {
        {"bowed", true, {kBow, kBow, kBow, kBow, kBow, kBow, kBow, kBow}},
        {"struck and blown", false, {kBlow, kPluck, kImpulse, kNoise, kMallet, kParticle, kBlow, kPluck}},
        {"blown", false, {kBlow, kBlow, kBlow, kBlow, kBlow, kBlow, kBlow, kBlow}},
    };
    for (const GroupCase& g : cases)
        for (const int strings : {8, 5}) {
            SCOPED_TRACE(testing::Message() << g.name << ", " << strings << " strings");
            const auto inGroup = [&](const ResonatorVoice& r, const ResonatorSettings& rs) {
                return g.bowed ? isBowedString(r, rs) : isDrivenString(r, rs);
            };
            std::vector<ResonatorSettings> settings(strings);
            std::vector<Twin> plain(strings);
            for (int l = 0; l < strings; ++l) {
                ResonatorControls c = controls(g.exciters[l], kResonatorString, l % 2 == 1, 0.2f + 0.1f * l, 0.12f * l,
                                               kResonatorInternal, l % 4 == 2);
                c.colour = 0.1f * l;
                setupResonatorSettings(settings[l], c);
                startResonatorVoice(plain[l].r, true);
            }
            std::vector<Twin> lanes(plain);
            int wrong = 0, sounding = 0, fell = 0;
            std::string firstWrong;
            for (int at = 0, b = 0; at < kSamples; ++b) {
                const int n = std::min(lengths[b % std::size(lengths)], kSamples - at);
                const bool strike = at <= kSecond && at + n > kSecond;
                const bool gate = at < kHeld || (at > kSecond && at < kSecond + kHeld);
                ResonatorVoice* groups[2][8];
                const ResonatorSettings* groupSettings[8];
                float increments[8];
                float outs[2][8][16];
                float* groupOut[2][8];
                int count = 0;
                for (int l = 0; l < strings; ++l) {
                    for (Twin* t : {&plain[l], &lanes[l]}) {
                        settleResonatorSilence(t->r, settings[l]);
                        if (strike) startResonatorVoice(t->r, false);
                        if (!t->r.silent) retuneResonator(t->r, settings[l], notes[l] / kRate);
                    }
                    ASSERT_EQ(inGroup(plain[l].r, settings[l]), inGroup(lanes[l].r, settings[l]));
                    if (!inGroup(plain[l].r, settings[l])) {
                        fell += plain[l].r.silent;
                        continue;
                    }
                    groups[0][count] = &plain[l].r;
                    groups[1][count] = &lanes[l].r;
                    groupSettings[count] = &settings[l];
                    increments[count] = notes[l] / kRate;
                    groupOut[0][count] = outs[0][count];
                    groupOut[1][count] = outs[1][count];
                    ++count;
                }
                if (g.bowed) {
                    renderBowedStringsPlain(groups[0], groupSettings, gate, groupOut[0], count, n);
                    renderBowedStrings(groups[1], groupSettings, gate, groupOut[1], count, n);
                } else {
                    renderDrivenStringsPlain(groups[0], groupSettings, gate, increments, groupOut[0], count, n);
                    renderDrivenStrings(groups[1], groupSettings, gate, increments, groupOut[1], count, n);
                }
                for (int k = 0; k < count; ++k)
                    for (int i = 0; i < n; ++i) {
                        if (bits(outs[0][k][i]) != bits(outs[1][k][i]) && wrong++ == 0)
                            firstWrong = "sample " + std::to_string(at + i) + " of string " + std::to_string(k);
                        sounding += outs[0][k][i] != 0;
                    }
                for (int l = 0; l < strings && firstWrong.empty(); ++l) {
                    const std::string where = stateDifference(plain[l], lanes[l]);
                    if (!where.empty())
                        firstWrong = "string " + std::to_string(l) + "'s " + where + " after " + std::to_string(at + n);
                }
                at += n;
            }
            EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
            EXPECT_EQ(firstWrong, "");
            EXPECT_GT(sounding, strings * kSamples / 4);
            EXPECT_GT(fell, 0);
        }
}
