#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/sources/resonator.h"
#include "engine/core/synth.h"
#include "instance/denormal_flush.h"
#include "tests/engine/allocation_probe.h"
#include "tests/engine/audio_probe.h"

using namespace corvalune;

namespace {

using probe::amplitudeDb;
using probe::kRate;
using probe::noteHz;
using probe::peak;

enum Exciter { kImpulse, kNoise, kMallet, kPluck, kBlow, kParticle, kBow };
enum Model { kModal, kString };
const char* const kExciterNames[] = {"Impulse", "Noise", "Mallet", "Pluck", "Blow", "Particle", "Bow"};

struct ResonatorSource : probe::OneSource<1> {
    void osc(const std::string& tail, float value, int source = 1) {
        set("osc" + std::to_string(source) + tail, value);
    }
    std::vector<float> play(int note, int frames) { return probe::playNote(*synth, note, 0.8f, frames); }
    ResonatorVoice& state(int voice = 0, int source = 0) { return synth->voices[voice].resonator[source]; }
};

// The complex amplitude of `hz` in x[from .. from + n) under a Hann window,
// its phase referred to sample 0.
std::complex<double> tone(const std::vector<float>& x, size_t from, int n, double hz) {
    std::complex<double> sum = 0;
    for (int i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * kPiD * i / n);
        const double t = static_cast<double>(from + i);
        sum += w * x[from + i] * std::polar(1.0, -2 * kPiD * hz * t / kRate);
    }
    return sum * (4.0 / n);
}
double toneDb(const std::vector<float>& x, size_t from, int n, double hz) {
    return amplitudeDb(std::abs(tone(x, from, n, hz)) + 1e-30);
}

// The frequency of the partial near `hz`, from how far its phase moves
// between two windows 4800 samples apart (unambiguous within +-5 Hz).
double measuredHz(const std::vector<float>& x, size_t from, double hz) {
    constexpr int gap = 4800;
    const std::complex<double> a = tone(x, from, 8192, hz), b = tone(x, from + gap, 8192, hz);
    return hz + std::arg(b / a) / (2 * kPiD * gap / kRate);
}

// 60 dB decay time of the partial at `hz`, from its level at two times.
double decayTime(const std::vector<float>& x, double hz, double t1, double t2) {
    const int n = 4096;
    const double l1 = toneDb(x, static_cast<size_t>(t1 * kRate), n, hz);
    const double l2 = toneDb(x, static_cast<size_t>(t2 * kRate), n, hz);
    return 60 * (t2 - t1) / (l1 - l2);
}

// Over a stretch given in seconds.
double rms(const std::vector<float>& x, double from, double to) {
    return probe::rms(x, static_cast<size_t>(from * kRate), static_cast<size_t>(to * kRate));
}

// Share of the power above `hz` in x[from .. from + n), from a plain DFT of a
// Hann-windowed stretch at 1/64 resolution of the rate.
double shareAbove(const std::vector<float>& x, size_t from, double hz) {
    constexpr int n = 2048;
    double above = 0, total = 0;
    for (int k = 1; k < n / 2; ++k) {
        const double f = static_cast<double>(k) * kRate / n;
        const double p = std::norm(tone(x, from, n, f));
        total += p;
        if (f > hz) above += p;
    }
    return above / total;
}

bool allFinite(const std::vector<float>& x) {
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

ResonatorSettings settingsFor(int exciter, int model, float structure, float brightness, float damping,
                              float strike, int inputSlot = -1) {
    ResonatorSettings rs;
    Synth::setupResonator(rs, {.exciter = exciter, .inputSlot = inputSlot, .gated = true, .model = model, .bbd = false,
                               .exAttack = 0.001f, .exDecay = 0.2f, .exSustain = 0, .colour = 0.5f,
                               .structure = structure, .brightness = brightness, .damping = damping, .strike = strike,
                               .sampleRate = kRate, .invert = false});
    return rs;
}

}  // namespace

// The partial set: the five structures and their geometric morph, decay times
// by damping and brightness, strike-position amplitudes normalised to one
// power, the level cut of driven resonators, and recomputation only on change.
TEST(ResonatorSetup, PartialSetFollowsItsControls) {
    auto stiff = [](int n) { return n * std::sqrt(1 + 0.0012 * n * n); };
    auto bar = [](int n) { return n == 1 ? 1.0 : (2.0 * n + 1) * (2.0 * n + 1) / 9 / 1.0073; };
    const double membrane[4] = {1, 1.593, 2.136, 2.296}, bell[4] = {0.5, 1, 1.183, 1.506};
    for (int n = 1; n <= 4; ++n) {
        struct Case {
            float structure;
            double ratio;
        };
        for (const Case& c : {Case{0, double(n)}, Case{0.25f, stiff(n)}, Case{0.5f, bar(n)},
                              Case{0.375f, std::sqrt(stiff(n) * bar(n))}, Case{0.75f, membrane[n - 1]},
                              Case{1, bell[n - 1]}}) {
            const ResonatorSettings rs = settingsFor(kImpulse, kModal, c.structure, 1, 0.4f, 0.3f);
            EXPECT_NEAR(rs.partialRatio[n - 1], c.ratio, 1e-5 * c.ratio) << "structure " << c.structure << " n " << n;
        }
    }
    EXPECT_NEAR(settingsFor(kImpulse, kModal, 0.25f, 1, 0.4f, 0.3f).partialRatio[0], 1.0005997, 1e-6);

    // Damping 0 rings 20 s, 1 only 10 ms; brightness 1 gives every partial that
    // time, lower brightness shortens partial n by ratio^(2 (1 - brightness)).
    EXPECT_NEAR(settingsFor(kImpulse, kModal, 0, 1, 0, 0.3f).baseDecay, 20.0 * kRate, 1);
    EXPECT_NEAR(settingsFor(kImpulse, kModal, 0, 1, 1, 0.3f).baseDecay, 0.01 * kRate, 0.1);
    const ResonatorSettings even = settingsFor(kImpulse, kModal, 0, 1, 0.5f, 0.3f);
    const ResonatorSettings dark = settingsFor(kImpulse, kModal, 0, 0.25f, 0.5f, 0.3f);
    for (int p = 0; p < kResonatorPartials; ++p) {
        EXPECT_FLOAT_EQ(even.partialDecay[p], even.baseDecay);
        const double expected = std::max(0.003 * kRate, dark.baseDecay * std::pow(p + 1.0, -1.5));
        EXPECT_NEAR(dark.partialDecay[p], expected, expected * 1e-4) << "partial " << p + 1;
    }

    // Amplitudes follow |sin(pi n strike)| and always hold the same power; a
    // strike in the middle leaves out every even partial.
    for (float strike : {0.0f, 0.3f, 1.0f}) {
        const ResonatorSettings rs = settingsFor(kImpulse, kModal, 0, 1, 0.4f, strike);
        const double position = 0.02 + 0.48 * strike;
        EXPECT_FLOAT_EQ(rs.strikePos, static_cast<float>(position));
        double power = 0;
        for (int p = 0; p < kResonatorPartials; ++p) {
            power += rs.partialAmp[p] * rs.partialAmp[p];
            EXPECT_NEAR(rs.partialAmp[p] / rs.partialAmp[0],
                        std::fabs(std::sin(kPiD * (p + 1) * position) / std::sin(kPiD * position)), 1e-4);
        }
        EXPECT_NEAR(power, 0.25, 1e-5) << "strike " << strike;
    }

    // Driven excitation with a long decay is turned down by sqrt(0.1 / T).
    const ResonatorSettings blown = settingsFor(kBlow, kString, 0, 1, 0, 0.3f);
    EXPECT_NEAR(blown.drivenGain, std::sqrt(0.1 / 20), 1e-6);
    EXPECT_EQ(settingsFor(kPluck, kString, 0, 1, 0, 0.3f).drivenGain, 1);
    EXPECT_EQ(settingsFor(kBlow, kString, 0, 1, 1, 0.3f).drivenGain, 1);
    EXPECT_EQ(settingsFor(kPluck, kString, 0, 1, 0, 0.3f, 2).drivenGain, blown.drivenGain);

    // Exciter colour: an Impulse at colour 1 passes a low-pass at 0.45 x the
    // rate, a Mallet at colour 0 lasts 8 ms, particles come 2 to 400 a second.
    ResonatorSettings rs;
    Synth::setupResonator(rs, {.exciter = kImpulse, .inputSlot = -1, .gated = true, .model = kModal, .bbd = false,
                               .exAttack = 0.001f, .exDecay = 0.2f, .exSustain = 0, .colour = 1, .structure = 0,
                               .brightness = 1, .damping = 0.4f, .strike = 0.3f, .sampleRate = kRate, .invert = false});
    EXPECT_NEAR(rs.exciterCoef, 1 - std::exp(-2 * kPiD * 0.45), 1e-5);
    EXPECT_NEAR(rs.particleRate, 400.0 / kRate, 1e-8);
    Synth::setupResonator(rs, {.exciter = kMallet, .inputSlot = -1, .gated = true, .model = kModal, .bbd = false,
                               .exAttack = 0.001f, .exDecay = 0.2f, .exSustain = 0, .colour = 0, .structure = 0,
                               .brightness = 1, .damping = 0.4f, .strike = 0.3f, .sampleRate = kRate, .invert = false});
    EXPECT_NEAR(rs.malletLength, 0.008 * kRate, 1e-3);
    EXPECT_NEAR(rs.exciterCoef, 1 - std::exp(-2 * kPiD * 200.0 / kRate), 1e-6);

    // The partial set is rebuilt only when one of its inputs changes.
    const int count = rs.changeCount;
    Synth::setupResonator(rs, {.exciter = kMallet, .inputSlot = -1, .gated = true, .model = kModal, .bbd = false,
                               .exAttack = 0.5f, .exDecay = 1, .exSustain = 0.3f, .colour = 0.7f, .structure = 0,
                               .brightness = 1, .damping = 0.4f, .strike = 0.3f, .sampleRate = kRate, .invert = false});
    EXPECT_EQ(rs.changeCount, count);
    Synth::setupResonator(rs, {.exciter = kMallet, .inputSlot = -1, .gated = true, .model = kModal, .bbd = false,
                               .exAttack = 0.5f, .exDecay = 1, .exSustain = 0.3f, .colour = 0.7f, .structure = 0,
                               .brightness = 1, .damping = 0.4f, .strike = 0.3f, .sampleRate = kRate, .invert = true});
    EXPECT_EQ(rs.changeCount, count + 1);
    // Switching to the bow changes a string's length: its voices must retune.
    Synth::setupResonator(rs, {.exciter = kBow, .inputSlot = -1, .gated = true, .model = kModal, .bbd = false,
                               .exAttack = 0.5f, .exDecay = 1, .exSustain = 0.3f, .colour = 0.7f, .structure = 0,
                               .brightness = 1, .damping = 0.4f, .strike = 0.3f, .sampleRate = kRate, .invert = true});
    const int bowed = rs.changeCount;
    Synth::setupResonator(rs, {.exciter = kNoise, .inputSlot = -1, .gated = true, .model = kModal, .bbd = false,
                               .exAttack = 0.5f, .exDecay = 1, .exSustain = 0.3f, .colour = 0.7f, .structure = 0,
                               .brightness = 1, .damping = 0.4f, .strike = 0.3f, .sampleRate = kRate, .invert = true});
    EXPECT_GT(bowed, count + 1);
    EXPECT_GT(rs.changeCount, bowed);
}

// String tuning at the edges: structure 0 has no dispersion, Invert halves the
// line and inverts its reflection (not for a bowed string), the loop gain is
// capped however little the damping, and a short period keeps a line of two.
TEST(ResonatorSetup, StringTuningLimits) {
    auto tuned = [](int exciter, float structure, float damping, bool bbd, bool invert, float increment,
                    float brightness = 1) {
        ResonatorSettings rs;
        Synth::setupResonator(rs, {.exciter = exciter, .inputSlot = -1, .gated = true, .model = kString, .bbd = bbd,
                                   .exAttack = 0.001f, .exDecay = 0.2f, .exSustain = 0, .colour = 0.5f,
                                   .structure = structure, .brightness = brightness, .damping = damping, .strike = 0.3f,
                                   .sampleRate = kRate, .invert = invert});
        ResonatorVoice r;
        r.mask = 2047;
        Synth::tuneString(r, rs, increment);
        return r;
    };
    EXPECT_EQ(tuned(kPluck, 0, 0.4f, false, false, 0.01f).dispersion, 0);
    EXPECT_LT(tuned(kPluck, 1, 0.4f, false, false, 0.01f).dispersion, -0.8f);
    const ResonatorVoice plain = tuned(kPluck, 0, 0.4f, false, false, 0.01f);
    const ResonatorVoice inverted = tuned(kPluck, 0, 0.4f, false, true, 0.01f);
    EXPECT_EQ(plain.sign, 1);
    EXPECT_EQ(inverted.sign, -1);
    EXPECT_NEAR(plain.delay - inverted.delay, 50, 1);
    EXPECT_EQ(tuned(kBow, 0, 0.4f, false, true, 0.01f).sign, 1);
    // A dark string at the longest decay would need a loop gain above 1 to
    // make up for its loss filter.
    EXPECT_EQ(tuned(kPluck, 0, 0, false, false, 0.01f, 0).loopGain, 0.99995f);
    EXPECT_EQ(tuned(kPluck, 0, 0, true, false, 0.01f, 0).loopGain, 1.05f);
    EXPECT_LT(tuned(kPluck, 0, 0.4f, false, false, 0.01f, 1).loopGain, 0.999f);
    for (float inc : {0.3f, 0.45f}) {
        const ResonatorVoice high = tuned(kPluck, 1, 0.4f, true, false, inc);
        EXPECT_GE(high.delay, 1);
        EXPECT_GT(high.dispersion, -0.85f) << "a short period gives up some dispersion";
        EXPECT_GE(tuned(kBow, 1, 0.4f, true, false, inc).delay, 1);
    }
}

// The string and the modal bank sound the note: 440 Hz at note 69, within the
// 0.06 % the voices retune by, over the keyboard and with Invert, BBD and the
// bow.
TEST_F(ResonatorSource, PitchFollowsTheNote) {
    struct Case {
        int model, exciter, note;
        bool invert, bbd;
        double tolerance;  // fraction of the frequency
    };
    const Case cases[] = {
        {kString, kPluck, 69, false, false, 0.0006}, {kString, kPluck, 45, false, false, 0.0006},
        {kString, kPluck, 93, false, false, 0.0006}, {kString, kImpulse, 69, true, false, 0.0006},
        {kString, kPluck, 69, false, true, 0.0006},  {kString, kPluck, 57, true, true, 0.0006},
        {kString, kBow, 69, false, false, 0.003},    {kString, kBow, 45, false, true, 0.003},
        {kModal, kImpulse, 69, false, false, 0.0006}, {kModal, kBow, 57, false, false, 0.003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kExciterNames[c.exciter]) + (c.model == kString ? " string" : " modal") +
                     " note " + std::to_string(c.note) + (c.invert ? " invert" : "") + (c.bbd ? " bbd" : ""));
        restart();
        osc("Model", static_cast<float>(c.model));
        osc("Exciter", static_cast<float>(c.exciter));
        osc("Structure", 0);
        osc("Damping", 0.2f);
        osc("ExSustain", 1);
        osc("Invert", c.invert);
        osc("Bbd", c.bbd);
        const std::vector<float> x = play(c.note, 24000);
        const double hz = noteHz(c.note);
        const double measured = measuredHz(x, 9600, hz);
        EXPECT_NEAR(measured, hz, hz * c.tolerance);
    }
}

// Modal partials sit at the ratios of the structure: harmonic, membrane, bell
// (whose first partial lies an octave below the note). A high note keeps only
// the partials below 0.45 cycles per sample.
TEST_F(ResonatorSource, ModalPartialsAtTheStructureRatios) {
    struct Case {
        float structure;
        std::vector<double> ratios;
    };
    const Case cases[] = {{0, {1, 2, 3, 4, 5}},
                          {0.75f, {1, 1.593, 2.136, 2.296, 2.653}},
                          {1, {0.5, 1, 1.183, 1.506, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("structure " + std::to_string(c.structure));
        restart();
        osc("Exciter", kImpulse);
        osc("Structure", c.structure);
        osc("Bright", 1);
        osc("Damping", 0.2f);
        osc("Strike", 0.15f);
        const std::vector<float> x = play(48, 24000);
        const double f0 = noteHz(48);
        double loudest = -1e9;
        for (double ratio : c.ratios) loudest = std::max(loudest, toneDb(x, 4800, 8192, f0 * ratio));
        for (double ratio : c.ratios) {
            const double hz = f0 * ratio;
            EXPECT_NEAR(measuredHz(x, 4800, hz), hz, 0.5) << "ratio " << ratio;
            EXPECT_GT(toneDb(x, 4800, 8192, hz), loudest - 30) << "ratio " << ratio;
        }
    }

    restart();
    osc("Structure", 0);
    play(105, 160);  // 3520 Hz: harmonic 6 lies at 0.44 cycles per sample, 7 above 0.45
    EXPECT_EQ(state().partialCount, 6);
    EXPECT_EQ(state().tunedIncrement, synth->voices[0].increment[0]);
}

// Damping sets the 60 dB time T = 20 x 0.0005^damping of the note (with
// brightness 1 every modal partial, and the string's fundamental, take it);
// lower brightness darkens the sound.
TEST_F(ResonatorSource, DampingAndBrightnessShapeTheDecay) {
    for (int model : {kModal, kString}) {
        for (float damping : {0.35f, 0.55f}) {
            SCOPED_TRACE((model == kString ? "string damping " : "modal damping ") + std::to_string(damping));
            restart();
            osc("Model", static_cast<float>(model));
            osc("Exciter", kImpulse);
            osc("Structure", 0);
            osc("Bright", 1);
            osc("Damping", damping);
            const std::vector<float> x = play(57, 48000);
            const double t = 20 * std::pow(0.0005, damping);
            EXPECT_NEAR(decayTime(x, noteHz(57), 0.05, 0.05 + t / 3), t, 0.02 * t);
        }
        double share[2];
        for (int k = 0; k < 2; ++k) {
            restart();
            osc("Model", static_cast<float>(model));
            osc("Exciter", kImpulse);
            osc("Structure", 0);
            osc("Bright", k == 0 ? 0.2f : 0.9f);
            osc("Damping", 0.3f);
            share[k] = shareAbove(play(57, 12000), 9600, 4 * noteHz(57));
        }
        EXPECT_LT(share[0], share[1] * 0.1) << (model == kString ? "string" : "modal");
    }
}

// A strike in the middle leaves out the even harmonics in both models (the
// modal bank by its amplitudes, the string by its pick-up comb).
TEST_F(ResonatorSource, StrikePositionNotchesHarmonics) {
    for (int model : {kModal, kString}) {
        for (float strike : {0.3f, 1.0f}) {
            SCOPED_TRACE((model == kString ? "string strike " : "modal strike ") + std::to_string(strike));
            restart();
            osc("Model", static_cast<float>(model));
            osc("Exciter", kImpulse);
            osc("Structure", 0);
            osc("Bright", 1);
            osc("Damping", 0.3f);
            osc("Strike", strike);
            const std::vector<float> x = play(60, 14400);
            const double f0 = noteHz(60);
            const double odd = std::min(toneDb(x, 4800, 8192, f0), toneDb(x, 4800, 8192, 3 * f0));
            const double even = std::max(toneDb(x, 4800, 8192, 2 * f0), toneDb(x, 4800, 8192, 4 * f0));
            if (strike == 1)
                EXPECT_LT(even, odd - 30);
            else
                EXPECT_GT(even, odd - 20);
        }
    }
}

// Impulse, Mallet and Pluck strike once and die away; Noise, Blow, Particle and
// Bow keep the resonator sounding while the key is held, and let it go after.
TEST_F(ResonatorSource, ExcitersStrikeOnceOrSustain) {
    for (int model : {kModal, kString}) {
        for (int exciter = kImpulse; exciter <= kBow; ++exciter) {
            SCOPED_TRACE(std::string(kExciterNames[exciter]) + (model == kString ? " string" : " modal"));
            restart();
            osc("Model", static_cast<float>(model));
            osc("Exciter", static_cast<float>(exciter));
            // Damping that lets a bowed modal bank still sing.
            osc("Damping", 0.5f);
            osc("ExSustain", 1);
            osc("Colour", 0.8f);
            osc("AmpRelease", 0.01f);
            const std::vector<float> held = play(57, 48000);
            synth->noteOff(57);
            const std::vector<float> after = render(24000);
            ASSERT_TRUE(allFinite(held));
            const double start = rms(held, 0, 0.1), late = rms(held, 0.8, 1.0);
            EXPECT_GT(start, 1e-4);
            const bool sustained = exciter == kNoise || exciter == kBlow || exciter == kParticle || exciter == kBow;
            if (sustained)
                EXPECT_GT(amplitudeDb(late / start), -20);
            else
                EXPECT_LT(amplitudeDb(late / start), -60);
            EXPECT_LT(rms(after, 0.3, 0.5), 1e-6);
        }
    }
    // Colour opens the exciter: a brighter noise excites more upper partials.
    double share[2];
    for (int k = 0; k < 2; ++k) {
        restart();
        osc("Model", kString);
        osc("Exciter", kNoise);
        osc("ExSustain", 1);
        osc("Colour", k == 0 ? 0.0f : 1.0f);
        share[k] = shareAbove(play(45, 12000), 9600, 8 * noteHz(45));
    }
    EXPECT_LT(share[0] * 3, share[1]);
}

// Another source of the voice can excite the resonator: it hears that source
// before its level (a source at level 0 still excites it), itself means the
// internal exciter, and a source that is off or another Resonator cannot be
// heard at all.
TEST_F(ResonatorSource, InputFromAnotherSource) {
    auto patch = [&](float input, int firstType, bool secondOn) {
        restart();
        set("oscCount", 2);
        osc("Type", static_cast<float>(firstType), 1);
        osc("Wave", 0, 1);  // saw
        osc("Level", 0, 1);
        osc("Type", 1, 2);
        osc("Model", kString, 2);
        osc("Exciter", kImpulse, 2);
        osc("Input", input, 2);
        osc("ExSustain", 1, 2);
        osc("AmpAttack", 0.001f, 2);
        osc("AmpAttackCurve", 0, 2);
        osc("Filter1On", 0, 2);
        osc("Filter2On", 0, 2);
        osc("On", secondOn ? 1.0f : 0.0f, 3);
        osc("Type", 0, 3);
        osc("Level", 0, 3);
        return play(52, 24000);
    };
    const std::vector<float> driven = patch(1, 0, true);
    EXPECT_GT(rms(driven, 0.2, 0.5), 1e-3);
    // The saw keeps the string sounding at its own pitch.
    EXPECT_NEAR(measuredHz(driven, 9600, noteHz(52)), noteHz(52), 0.5);

    const std::vector<float> internal = patch(0, 0, true);
    EXPECT_EQ(patch(2, 0, true), internal);
    EXPECT_NE(driven, internal);
    EXPECT_EQ(synth->resonatorSettings[1].inputSlot, -1);

    EXPECT_EQ(peak(patch(3, 0, false)), 0);
    EXPECT_EQ(synth->resonatorSettings[1].inputSlot, -2);
    EXPECT_EQ(peak(patch(1, 1, true)), 0);
    EXPECT_EQ(synth->resonatorSettings[1].inputSlot, -2);
    patch(3, 0, true);
    EXPECT_EQ(synth->resonatorSettings[1].inputSlot, 2);
}

// A resonator whose excitation has ended and whose ringing has died away goes
// silent (its lines cleared) and costs nothing; a one-shot never before 8192
// samples. A fresh voice start clears what rang before, a retrigger strikes on
// top of the ringing.
TEST_F(ResonatorSource, FallsSilentAndStartsAgain) {
    for (int model : {kModal, kString}) {
        SCOPED_TRACE(model == kString ? "string" : "modal");
        restart();
        osc("Model", static_cast<float>(model));
        osc("Exciter", kImpulse);
        osc("Damping", 1);
        play(57, 8000);
        EXPECT_EQ(state().silent, 0);
        // The string's peak follower falls by 0.9999 a sample: some 3 s from
        // its peak to the threshold.
        render(model == kString ? 192000 : 8000);
        EXPECT_EQ(state().silent, 1);
        EXPECT_EQ(state().lineUsed, 0);
        EXPECT_TRUE(std::all_of(synth->stringLines.begin(), synth->stringLines.end(), [](float v) { return v == 0; }));
        EXPECT_EQ(peak(render(4800)), 0);
        EXPECT_EQ(synth->voices[0].state, VoiceState::kPlaying)
            << "the held voice itself ends by its amplitude envelope";

        // Struck again on the held voice: it sounds again.
        synth->noteOn(57, 0.8f);
        EXPECT_EQ(state().silent, 0);
        EXPECT_GT(peak(render(4800)), 1e-4);
    }

    // A sustained exciter holds the resonator while the key is down, and lets
    // it fall silent after its release, while the voice's own release goes on.
    restart();
    osc("Exciter", kBlow);
    osc("ExSustain", 1);
    osc("Damping", 1);
    osc("AmpRelease", 5);
    play(57, 48000);
    EXPECT_EQ(state().silent, 0);
    synth->noteOff(57);
    render(48000);
    EXPECT_EQ(state().silent, 1);
    EXPECT_EQ(synth->voices[0].state, VoiceState::kReleased);
    EXPECT_EQ(peak(render(4800)), 0);

    // A string that rang on when its voice ended starts clean at the next note;
    // a retriggered one keeps ringing.
    restart();
    osc("Model", kString);
    osc("Exciter", kPluck);
    osc("Damping", 0);
    osc("AmpRelease", 0.01f);
    play(57, 4800);
    synth->noteOn(57, 0.8f);  // retrigger
    EXPECT_EQ(state().lineUsed, 1);
    EXPECT_NE(state().lossState, 0);
    synth->noteOff(57);
    render(4800);
    ASSERT_EQ(synth->voices[0].state, VoiceState::kIdle);
    EXPECT_EQ(state().silent, 0);
    synth->noteOn(57, 0.8f);
    EXPECT_EQ(state().lineUsed, 0);
    EXPECT_EQ(state().lossState, 0);
    EXPECT_TRUE(std::all_of(synth->stringLines.begin(), synth->stringLines.end(), [](float v) { return v == 0; }));
}

// No setting, however extreme, makes the resonator blow up or produce NaN.
TEST_F(ResonatorSource, ExtremeSettingsStayFinite) {
    for (int model : {kModal, kString})
        for (int exciter = kImpulse; exciter <= kBow; ++exciter)
            for (int extreme = 0; extreme < 2; ++extreme) {
                const float e = static_cast<float>(extreme);
                SCOPED_TRACE(std::string(kExciterNames[exciter]) + (model == kString ? " string" : " modal") +
                             (extreme ? " high" : " low"));
                restart();
                osc("Model", static_cast<float>(model));
                osc("Exciter", static_cast<float>(exciter));
                osc("Damping", 0);
                osc("Bright", 1 - e);
                osc("Structure", e);
                osc("Colour", e);
                osc("Strike", e);
                osc("Bbd", e);
                osc("Invert", 1 - e);
                osc("ExAttack", 0.0005f);
                osc("ExSustain", 1);
                set("oscCount", 1);
                osc("On", 1, 2);
                osc("Type", 0, 2);
                osc("Wave", 27, 2);  // noise, heard by source 1 on the high pass
                if (extreme) osc("Input", 2);
                set("tune", extreme ? 12.0f : -12.0f);
                synth->updateControl();
                synth->noteOn(extreme ? 127 : 0, 1);
                synth->noteOn(extreme ? 120 : 12, 1);
                const std::vector<float> x = render(48000);
                ASSERT_TRUE(allFinite(x));
                EXPECT_LT(peak(x), 4);
            }
}

// A bucket-brigade string held for minutes at the settings whose loop gain
// lets a low mode grow (a high note, long decay, the 1.05 cap) stays finite
// and bounded: its line saturates inside the loop, as a real chip does, and
// stops growing. The resonator is run on its own, with denormals flushed as
// the instance flushes them, so four minutes take a fraction of a second.
TEST(ResonatorBbd, HeldStringStaysBoundedForMinutes) {
    struct Case {
        int exciter;
        float structure, brightness, damping;
        int note;
    };
    const DenormalFlush flush;
    for (const Case& c : {Case{kImpulse, 0, 0.6f, 0, 97}, Case{kImpulse, 0.25f, 0.6f, 0, 97},
                          Case{kImpulse, 0.5f, 0.6f, 0, 97}, Case{kImpulse, 0.25f, 0.6f, 0.4f, 97},
                          Case{kImpulse, 0, 1, 0, 110}, Case{kBow, 0.25f, 0.6f, 0, 97}}) {
        SCOPED_TRACE(testing::Message() << kExciterNames[c.exciter] << ", structure " << c.structure << ", damping "
                                        << c.damping << ", note " << c.note);
        ResonatorSettings rs;
        Synth::setupResonator(rs, {.exciter = c.exciter, .inputSlot = -1, .gated = false, .model = kString, .bbd = true,
                                   .exAttack = 0.001f, .exDecay = 0.2f, .exSustain = 1, .colour = 0.5f,
                                   .structure = c.structure, .brightness = c.brightness, .damping = c.damping,
                                   .strike = 0.3f, .sampleRate = kRate, .invert = false});
        ResonatorVoice r;
        std::vector<float> lines(2 * 8192);
        r.mask = 8191;
        r.line1 = lines.data();
        r.line2 = lines.data() + 8192;
        const float increment = static_cast<float>(noteHz(c.note) / kRate);
        Synth::tuneString(r, rs, increment);
        const auto lineMax = [&] {
            float m = 0;
            for (float v : lines) m = std::max(m, std::fabs(v));
            return m;
        };
        float outPeak = 0, lineAtThree = 0;
        for (int second = 0; second < 240; ++second) {
            for (int i = 0; i < kRate; ++i) {
                const float y = Synth::renderResonator(r, rs, true, 0, increment);
                ASSERT_TRUE(std::isfinite(y)) << "at " << second << " s";
                outPeak = std::max(outPeak, std::fabs(y));
            }
            if (second == 179) lineAtThree = lineMax();
        }
        // The output never passes the chip's clip (and its faint hiss); the
        // line holds at its saturation, no longer growing in the last minute.
        EXPECT_LT(outPeak, 0.67f);
        EXPECT_LT(lineMax(), 48);
        EXPECT_LE(lineMax(), 1.01f * lineAtThree + 1e-6f);
    }
}

// A released bucket-brigade string falls silent like any other once its own
// sound has died, whatever its hiss: it stops costing anything, and the voice
// (still releasing) is heard as silence.
TEST_F(ResonatorSource, ReleasedBbdStringFallsSilent) {
    for (int exciter : {kImpulse, kMallet, kPluck, kNoise, kBow}) {
        SCOPED_TRACE(kExciterNames[exciter]);
        restart();
        osc("Model", kString);
        osc("Bbd", 1);
        osc("Exciter", static_cast<float>(exciter));
        osc("ExSustain", 1);
        osc("ExDecay", 0.05f);
        osc("Damping", 0.6f);
        osc("AmpRelease", 30);
        play(57, 24000);
        synth->noteOff(57);
        render(6 * kRate);
        EXPECT_EQ(state().silent, 1);
        EXPECT_EQ(synth->voices[0].state, VoiceState::kReleased) << "the voice itself is still releasing";
        EXPECT_EQ(peak(render(4800)), 0);
    }
}

// A voice whose state turns non-finite is silenced and ended; the other
// voices and the instrument play on.
TEST_F(ResonatorSource, ANonFiniteVoiceIsSilencedAlone) {
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        restart();
        osc("Model", kString);
        osc("Exciter", kBow);
        osc("ExSustain", 1);
        synth->updateControl();
        synth->noteOn(57, 0.8f);
        synth->noteOn(64, 0.8f);
        std::vector<float> l(4800), r(4800);
        synth->process(l.data(), r.data(), 4800, 0);
        const ResonatorVoice& broken = state(0);
        std::fill_n(synth->stringLines.begin() + broken.lineA, broken.mask + 1, bad);
        synth->process(l.data(), r.data(), 4800, 0);
        EXPECT_TRUE(allFinite(l) && allFinite(r));
        EXPECT_EQ(synth->voices[0].state, VoiceState::kIdle);
        EXPECT_EQ(synth->voices[1].state, VoiceState::kPlaying);
        EXPECT_GT(peak(l, 2400, 4800), 1e-3f) << "the other voice sounds on";
        // The voice starts clean at its next note.
        synth->noteOn(60, 0.8f);
        synth->process(l.data(), r.data(), 4800, 0);
        EXPECT_TRUE(allFinite(l) && allFinite(r));
        EXPECT_EQ(synth->voices[0].state, VoiceState::kPlaying);
    }
}

// The Resonator passes render without allocating.
TEST_F(ResonatorSource, RendersWithoutAllocating) {
    set("oscCount", 7);
    for (int s = 1; s <= 8; ++s) {
        osc("On", 1, s);
        osc("Type", 1, s);
        osc("Model", static_cast<float>(s % 2), s);
        osc("Exciter", static_cast<float>(s - 1), s);
        osc("Bbd", static_cast<float>(s / 2 % 2), s);
    }
    osc("Type", 0, 8);
    osc("Input", 8, 7);
    std::vector<float> left(64), right(64);
    synth->process(left.data(), right.data(), 64, 0);
    for (int k = 0; k < 16; ++k) synth->noteOn(36 + 3 * k, 0.8f);
    if (!probe::countingAvailable()) GTEST_SKIP() << "this build counts no allocations (sanitizer)";
    probe::startCounting();
    for (int b = 0; b < 200; ++b) {
        synth->process(left.data(), right.data(), 64, 0);
        if (b == 100) synth->allNotesOff();
    }
    EXPECT_EQ(probe::stopCounting(), 0);
    EXPECT_EQ(synth->soundingVoices(), 16);
}

// The frequency of the partial near `hz` in x, rendered at `rate`, from how far
// its phase moves between two windows 20 ms apart (unambiguous within 25 Hz).
double partialHz(const std::vector<float>& x, double rate, double hz) {
    auto tone = [&](size_t from) {
        const int n = static_cast<int>(0.1 * rate);
        std::complex<double> sum = 0;
        for (int i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * kPiD * i / n);
            sum += w * x[from + i] * std::polar(1.0, -2 * kPiD * hz * static_cast<double>(from + i) / rate);
        }
        return sum;
    };
    const auto from = static_cast<size_t>(0.05 * rate), gap = static_cast<size_t>(0.02 * rate);
    return hz + std::arg(tone(from + gap) / tone(from)) * rate / (2 * kPiD * static_cast<double>(gap));
}

// An engine prepared for `rate` whose source 1 alone is a harmonic string,
// with `settings` on top.
std::unique_ptr<Synth> stringAt(double rate, std::initializer_list<std::pair<const char*, float>> settings) {
    auto synth = std::make_unique<Synth>();
    probe::setParam(*synth, "osc1Type", 1);
    probe::hearSource1Alone(*synth);
    probe::setParam(*synth, "osc1Model", kString);
    probe::setParam(*synth, "osc1Structure", 0);
    for (const auto& [id, value] : settings) probe::setParam(*synth, id, value);
    synth->prepare(rate);
    return synth;
}

// A string sounds as loud at every rate the application may run at: its
// exciters are shaped sample by sample, and the string stores what they give
// as displacement. A pluck's noise differs from note to note, so its level is
// the mean power of several notes.
TEST(ResonatorRates, AStringIsAsLoudAtEveryRate) {
    struct Case {
        const char* name;
        int exciter;
        float strike, colour, sustain;
        int notes;     // played one after another on the same voice
        double hold;   // s, from each start; the level is measured over it
    };
    const Case cases[] = {
        {"Impulse", kImpulse, 0.3f, 0.5f, 0, 1, 0.5},
        {"Mallet", kMallet, 0.3f, 0.5f, 0, 1, 0.5},
        {"Pluck", kPluck, 0.45f, 0.35f, 0, 48, 0.3},
        {"Particle", kParticle, 0.3f, 0.5f, 1, 1, 2},
        {"Noise", kNoise, 0.3f, 0.5f, 1, 1, 4},
    };
    const DenormalFlush flush;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double levelAt48 = 0;
        for (double rate : {48000.0, 44100.0, 96000.0}) {
            SCOPED_TRACE(rate);
            const auto synth = stringAt(rate, {{"osc1Exciter", static_cast<float>(c.exciter)},
                                               {"osc1Damping", 0.3f},
                                               {"osc1Strike", c.strike},
                                               {"osc1Colour", c.colour},
                                               {"osc1ExSustain", c.sustain},
                                               {"osc1AmpRelease", 0.005f}});
            const auto hold = static_cast<int>(c.hold * rate);
            double power = 0;
            for (int k = 0; k < c.notes; ++k) {
                synth->updateControl();
                synth->noteOn(60, 0.8f);
                const std::vector<float> x = probe::renderVoices(*synth, hold).l;
                const double r = probe::rms(x, static_cast<size_t>(0.05 * rate), x.size());
                power += r * r / c.notes;
                // The note ends and the voice falls idle, so the next one starts it afresh.
                synth->noteOff(60);
                probe::renderVoices(*synth, static_cast<int>(0.1 * rate));
                ASSERT_EQ(synth->voices[0].state, VoiceState::kIdle);
            }
            const double level = probe::db(power);
            if (rate == 48000.0)
                levelAt48 = level;
            else
                EXPECT_NEAR(level, levelAt48, 1.0);
        }
    }

    // A harmonic string high on the keyboard keeps its partials in tune at each rate.
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        const auto synth = stringAt(
            rate, {{"osc1Exciter", kPluck}, {"osc1Bright", 1}, {"osc1Damping", 0.1f}, {"osc1Strike", 0.1f}});
        const std::vector<float> x = probe::playNote(*synth, 96, 0.8f, static_cast<int>(0.3 * rate));
        for (int n = 1; n <= 4; ++n)
            EXPECT_NEAR(probe::cents(partialHz(x, rate, n * noteHz(96)), n * noteHz(96)), 0, 2) << "partial " << n;
    }
}
