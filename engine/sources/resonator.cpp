#include "engine/sources/resonator.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/delay_line.h"
#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"

// The Resonator source: an exciter (or another source of the voice) driving a
// bank of modal band-passes or a waveguide string. The partial set is built per
// source when its controls move; each voice retunes only when that set or its
// pitch really changes, and a resonator that has died away costs nothing until
// its voice starts again.

namespace corvalune {
namespace {


constexpr int kExciter = sourceOffset("osc1Exciter");
constexpr int kInput = sourceOffset("osc1Input");
constexpr int kGate = sourceOffset("osc1Gate");
constexpr int kExAttack = sourceOffset("osc1ExAttack");
constexpr int kExDecay = sourceOffset("osc1ExDecay");
constexpr int kExSustain = sourceOffset("osc1ExSustain");
constexpr int kColour = sourceOffset("osc1Colour");
constexpr int kModel = sourceOffset("osc1Model");
constexpr int kStructure = sourceOffset("osc1Structure");
constexpr int kBright = sourceOffset("osc1Bright");
constexpr int kDamping = sourceOffset("osc1Damping");
constexpr int kStrike = sourceOffset("osc1Strike");
constexpr int kBbd = sourceOffset("osc1Bbd");
constexpr int kInvert = sourceOffset("osc1Invert");
static_assert(param("osc8Invert") == sourceParam(7, kInvert));

constexpr int kImpulse = 0;
constexpr int kNoise = 1;
constexpr int kMallet = 2;
constexpr int kPluck = 3;
constexpr int kBlow = 4;
constexpr int kParticle = 5;
constexpr int kBow = 6;
constexpr int kExciterCount = 7;
constexpr int kModal = 0;
constexpr int kString = 1;
constexpr int kInternal = -1;

constexpr int kPartials = kResonatorPartials;
constexpr float kLn1000 = 6.9078f;
constexpr float kTwoLn1000 = 13.8156f;
constexpr float kMaxPartialIncrement = 0.45f;
constexpr int32_t kCountLimit = 1 << 30;
// A one-shot resonator may fall silent only after this many samples.
constexpr int32_t kOneShotHold = 8192;

constexpr float kMembrane[kPartials] = {1,     1.593, 2.136, 2.296, 2.653, 2.918, 3.156, 3.501, 3.6,   3.649, 4.06,
                                        4.154, 4.23,  4.601, 4.832, 4.903, 5.131, 5.412, 5.495, 5.54,  5.651, 5.977,
                                        6.163, 6.209, 6.528, 6.606, 6.748, 6.854, 6.99,  7.143, 7.244, 7.452};
constexpr float kBell[kPartials] = {0.5,   1,     1.183, 1.506, 2,     2.514, 2.662, 3.011, 4.166, 5.433, 6.796,
                                    8.215, 9.71,  11.25, 12.85, 14.5,  16.2,  17.95, 19.75, 21.6,  23.5,  25.45,
                                    27.45, 29.5,  31.6,  33.75, 35.95, 38.2,  40.5,  42.85, 45.25, 47.7};
// How strongly a bow at the string's end meets each partial, about n^-1.5.
alignas(16) constexpr float kPickWeight[kPartials] = {
    1,      0.354,  0.192,  0.125,  0.0894, 0.068,  0.054,  0.0442, 0.037,  0.0316, 0.0274,
    0.0241, 0.0213, 0.0191, 0.0172, 0.0156, 0.0143, 0.0131, 0.0121, 0.0112, 0.0104, 0.0097,
    0.0091, 0.0085, 0.008,  0.0075, 0.0071, 0.0067, 0.0064, 0.0061, 0.0058, 0.0055};

// Levels that make the exciters sound about equally loud in each model.
constexpr float kModalGain[kExciterCount] = {1.6f, 0.28f, 4.5f, 2.6f, 0.25f, 2.5f, 1};
constexpr float kStringGain[kExciterCount] = {3.1f, 19, 16.6f, 8, 18, 14.6f, 1};
constexpr float kExternalStringGain = 19;
// The rate the string exciter gains were set at.
constexpr float kStringReferenceRate = 48000;

inline float signedUnit(uint32_t x) { return static_cast<float>(static_cast<int32_t>(x)) * (1.0f / 2147483648.0f); }

// Ratio of partial n (1-32) in one of the five structures.
float structureRatio(int structure, int n) {
    const float x = static_cast<float>(n);
    switch (structure) {
    case 0: return x;
    case 1: return x * std::sqrt(1 + 0.0012f * x * x);
    case 2: return n == 1 ? 1.0f : (2 * x + 1) * (2 * x + 1) / 9 / 1.0073f;
    case 3: return kMembrane[n - 1];
    default: return kBell[n - 1];
    }
}

// The bow's friction: full force for a slow relative motion, falling off
// steeply as the string slips.
inline float friction(float v, float sharpness) {
    const float q = std::fabs(v) * sharpness + 0.75f;
    const float q2 = q * q;
    return v * std::min(1.0f, 1 / (q2 * q2));
}

// Delay in samples of the first-order all-pass (a + z^-1) / (1 + a z^-1) at
// e radians per sample.
double allpassDelay(double a, double e) {
    double phi = std::atan2(-std::sin(e), std::cos(e) + a) - std::atan2(-a * std::sin(e), a * std::cos(e) + 1);
    if (phi > 0) phi -= 2 * kPiD;
    return -phi / e;
}

// One sample of the partials in use, each band-pass driven by its input gain
// times `drive` (and, for a bow, its pick weight). Returns the sum of the
// band-pass outputs; `weighted` receives their pick-weighted sum for a bow.
// The partials are independent, so the loop runs them side by side; the sums
// are taken afterwards in four interleaved parts.
template <bool kBowed>
inline float runPartials(ResonatorVoice& r, float drive, float* weighted) {
    const int count = std::clamp(r.partialCount, 0, kPartials);
    float* __restrict s1 = r.bpS1;
    float* __restrict s2 = r.bpS2;
    const float* __restrict a1 = r.bpA1;
    const float* __restrict a2 = r.bpA2;
    const float* __restrict a3 = r.bpA3;
    const float* __restrict gain = r.inGain;
    alignas(16) float out[kPartials];
    for (int p = 0; p < count; ++p) {
        const float x = kBowed ? gain[p] * drive * kPickWeight[p] : gain[p] * drive;
        const float w3 = x - s2[p];
        const float w1 = a1[p] * s1[p] + a2[p] * w3;
        const float w2 = s2[p] + a2[p] * s1[p] + a3[p] * w3;
        s1[p] = 2 * w1 - s1[p];
        s2[p] = 2 * w2 - s2[p];
        out[p] = w1;
    }
    const int padded = (count + 3) & ~3;
    for (int p = count; p < padded; ++p) out[p] = 0;
    float sum[4] = {}, pick[4] = {};
    for (int p = 0; p < padded; p += 4)
        for (int k = 0; k < 4; ++k) {
            sum[k] += out[p + k];
            if (kBowed) pick[k] += out[p + k] * kPickWeight[p + k];
        }
    if (kBowed) *weighted = (pick[0] + pick[1]) + (pick[2] + pick[3]);
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

// The string's loop filters on one line read: fractional all-pass, loss,
// bucket-brigade colouring and the four dispersion all-passes.
inline float loopFilters(ResonatorVoice& r, float f) {
    float y = r.tuneCoef * f + r.tuneIn - r.tuneCoef * r.tuneOut;
    r.tuneIn = f;
    r.tuneOut = y;
    r.lossState += (y - r.lossState) * r.lossCoef;
    y = r.lossState;
    if (r.bbdOn) {
        r.bbdLp1 += (y - r.bbdLp1) * r.bbdCoef;
        r.bbdLp2 += (r.bbdLp1 - r.bbdLp2) * r.bbdCoef;
        const float out = (r.bbdLp2 - r.dcIn) * r.dcGain + r.dcCoef * r.dcOut;
        r.dcIn = r.bbdLp2;
        r.dcOut = out;
        y = out;
    }
    const float d = r.dispersion;
    for (int k = 0; k < 4; ++k) {
        const float x = y;
        y = d * x + r.dispIn[k] - d * r.dispOut[k];
        r.dispIn[k] = x;
        r.dispOut[k] = y;
    }
    return y;
}

// The bucket-brigade's soft clip on the string's output.
inline float outputClip(float out) {
    const float g = 1.5f * out;
    const float h = g > 3 ? 1.0f : g < -3 ? -1.0f : g * (g * g + 27) / (9 * g * g + 27);
    return h / 1.5f;
}

// The bucket-brigade's hiss, added to what is heard: the string's silence is
// judged on its own signal, or a dead string would never stop.
inline float bbdHiss(ResonatorVoice& r) {
    r.bbdRng = nextRandom(r.bbdRng);
    r.bbdNoise += (signedUnit(r.bbdRng) - r.bbdNoise) * r.bbdCoef;
    return kChipHissLevel * r.bbdNoise;
}

// What a bucket-brigade line stores: its loop gain may exceed 1 at some
// frequency (the cap that makes up for its filters at the note), and a real
// chip then saturates inside the loop. Up to kLineKnee, far above what any
// note stores, the line is linear; above it the chip's curve bends it softly
// (slope 1 at the knee) to at most kLineKnee + kLineSpan.
constexpr float kLineKnee = 32;
constexpr float kLineSpan = 16;
inline float bbdStore(float v) {
    const float a = std::fabs(v);
    if (!(a > kLineKnee)) return v;
    return std::copysign(kLineKnee + kLineSpan * bbdClip((a - kLineKnee) / kLineSpan), v);
}

void clearStringState(ResonatorVoice& r) {
    r.bbdLp1 = r.bbdLp2 = r.bbdNoise = 0;
    r.dcIn = r.dcOut = 0;
    r.tuneIn = r.tuneOut = 0;
    r.lossState = 0;
    r.energy = 0;
    std::fill(std::begin(r.dispIn), std::end(r.dispIn), 0.0f);
    std::fill(std::begin(r.dispOut), std::end(r.dispOut), 0.0f);
}

void clearLines(ResonatorVoice& r) {
    if (r.lineUsed && r.line1 && r.line2) {
        const int n = r.mask + 1;
        std::fill(r.line1, r.line1 + n, 0.0f);
        std::fill(r.line2, r.line2 + n, 0.0f);
    }
    r.lineUsed = 0;
}

}  // namespace

void Synth::setupResonator(ResonatorSettings& rs, const ResonatorControls& c) {
    const int exciter = std::clamp(c.exciter, 0, kExciterCount - 1);
    const int model = c.model == kString ? kString : kModal;
    rs.exciter = exciter;
    rs.model = model;
    rs.inputSlot = c.inputSlot;
    rs.gated = c.gated;
    const bool continuous = exciter == kNoise || exciter == kBlow || exciter == kParticle || exciter == kBow;
    rs.sustained = continuous || (c.inputSlot >= 0 && c.gated);
    rs.bowed = exciter == kBow && c.inputSlot == kInternal;

    rs.friction = 4 * c.colour + 1;
    rs.exAttackStep = 1 / (c.exAttack * c.sampleRate);
    rs.exDecayCoef = std::exp(-kLn1000 / (c.exDecay * c.sampleRate));
    rs.exSustain = c.exSustain;
    rs.exReleaseCoef = rs.exDecayCoef;
    rs.colour = c.colour;

    // The exciter's low-pass opens from its base towards 0.45 x the rate as the
    // colour rises; Blow keeps some air even at colour 0.
    float base = 200, k = c.colour;
    if (exciter == kBlow) {
        base = 300;
        k = 0.6f * c.colour + 0.25f;
    } else if (exciter == kImpulse) {
        base = 1000;
    }
    const float fc = base * std::pow(0.45f * c.sampleRate / base, k);
    rs.exciterCoef = 1 - std::exp(-kTwoPi * fc / c.sampleRate);
    rs.malletLength = 0.008f * std::pow(0.0375f, c.colour) * c.sampleRate;
    rs.particleRate = 2 * std::pow(200.0f, c.colour) / c.sampleRate;
    // The string stores its excitation as displacement, sample by sample. A
    // strike (Impulse, Mallet, Pluck, Particle) is shaped in samples, so at a
    // higher rate it carries proportionally less; white noise spreads over a
    // band as wide as the rate, so its share in the band the string hears
    // falls with the square root; another source's output is the same sound
    // at any rate.
    const float rateRatio = c.sampleRate / kStringReferenceRate;
    if (c.inputSlot >= 0)
        rs.stringScale = 1;
    else if (exciter == kNoise || exciter == kBlow)
        rs.stringScale = std::sqrt(rateRatio);
    else
        rs.stringScale = rateRatio;

    const bool driven = c.inputSlot >= 0 || continuous;
    if (c.structure == rs.cachedStructure && c.brightness == rs.cachedBrightness && c.damping == rs.cachedDamping &&
        c.strike == rs.cachedStrike && c.sampleRate == rs.cachedSampleRate && driven == (rs.cachedDriven != 0) &&
        model == rs.cachedModel && c.bbd == (rs.bbd != 0) && c.invert == (rs.invert != 0) &&
        rs.bowed == rs.cachedBowed)
        return;

    rs.cachedStructure = c.structure;
    rs.cachedBrightness = c.brightness;
    rs.cachedDamping = c.damping;
    rs.cachedStrike = c.strike;
    rs.cachedSampleRate = c.sampleRate;
    rs.cachedDriven = driven;
    rs.cachedModel = model;
    rs.cachedBowed = rs.bowed;
    rs.bbd = c.bbd;
    rs.invert = c.invert;
    rs.structure = c.structure;
    rs.brightness = c.brightness;
    rs.sampleRate = c.sampleRate;
    ++rs.changeCount;

    const float t = 20 * std::pow(0.0005f, c.damping);
    rs.baseDecay = t * c.sampleRate;
    rs.strikePos = 0.02f + 0.48f * c.strike;
    // A driven resonator with a long decay would pile its input up to a roar;
    // its level comes down with the square root of the decay time.
    rs.drivenGain = driven && t > 0.1f ? std::sqrt(0.1f / t) : 1.0f;

    // Morph geometrically between neighbouring structures: harmonic, stiff
    // string, bar, membrane, bell.
    const float s = std::clamp(c.structure, 0.0f, 1.0f) * 4;
    const int from = std::min(3, static_cast<int>(s));
    const float f = s - static_cast<float>(from);
    float sumSquares = 0;
    for (int n = 1; n <= kPartials; ++n) {
        const float r0 = structureRatio(from, n);
        const float r1 = structureRatio(from + 1, n);
        const float ratio = r0 * std::pow(r1 / r0, f);
        // Lower brightness shortens the upper partials.
        const float tn = std::max(0.003f, std::pow(std::max(1.0f, ratio), -2 * (1 - c.brightness)) * t);
        const float place = std::sin(kPi * static_cast<float>(n) * rs.strikePos);
        rs.partialRatio[n - 1] = ratio;
        rs.partialDecay[n - 1] = tn * c.sampleRate;
        rs.partialAmp[n - 1] = std::fabs(place) * (driven && tn > 0.1f ? std::sqrt(0.1f / tn) : 1.0f);
        sumSquares += place * place;
    }
    const float norm = 0.5f / std::sqrt(std::max(sumSquares, 1e-6f));
    for (float& a : rs.partialAmp) a *= norm;
}

void Synth::setupResonatorSource(int slot) {
    const int s = slotSource[slot];
    const float* p = &params[sourceParam(s, 0)];
    // The input is another source's output of the same sample: one that is not
    // in play, or another Resonator (rendered after the rest), cannot be heard.
    int inputSlot = kInternal;
    const int input = static_cast<int>(p[kInput]);
    if (input >= 1 && input <= kSourceCount && input - 1 != s) {
        const int j = sourceSlot[input - 1];
        inputSlot = j < 0 || j >= activeSlotCount || slotIsResonator[j] ? -2 : j;
    }
    setupResonator(resonatorSettings[s], {.exciter = static_cast<int>(p[kExciter]),
                                          .inputSlot = inputSlot,
                                          .gated = isOn(p[kGate]),
                                          .model = static_cast<int>(p[kModel]),
                                          .bbd = isOn(p[kBbd]),
                                          .exAttack = p[kExAttack],
                                          .exDecay = p[kExDecay],
                                          .exSustain = p[kExSustain],
                                          .colour = p[kColour],
                                          .structure = p[kStructure],
                                          .brightness = p[kBright],
                                          .damping = p[kDamping],
                                          .strike = p[kStrike],
                                          .sampleRate = sampleRate,
                                          .invert = isOn(p[kInvert])});
}

void Synth::attachStringLines(ResonatorVoice& r) {
    const size_t n = static_cast<size_t>(r.mask) + 1;
    if (r.mask > 0 && r.lineA >= 0 && r.lineB >= 0 &&
        static_cast<size_t>(std::max(r.lineA, r.lineB)) + n <= stringLines.size()) {
        r.line1 = stringLines.data() + r.lineA;
        r.line2 = stringLines.data() + r.lineB;
    } else {
        r.line1 = r.line2 = nullptr;
    }
}

void Synth::startResonator(ResonatorVoice& r, bool fresh) {
    if (fresh) {
        attachStringLines(r);
        r.exLevel = r.exFiltered = r.particleSmooth = r.bowFeedback = 0;
        std::fill(std::begin(r.bpS1), std::end(r.bpS1), 0.0f);
        std::fill(std::begin(r.bpS2), std::end(r.bpS2), 0.0f);
        clearStringState(r);
        clearLines(r);
    }
    // A resonator still ringing is struck again on top of its ringing.
    r.exStage = 0;
    r.sampleCount = 0;
    r.silent = 0;
}

void Synth::resonatorQuiet(ResonatorVoice& r, const ResonatorSettings& rs) {
    if (r.silent) return;
    bool over;
    if (rs.inputSlot >= 0)
        over = rs.gated && r.exStage == 2 && r.exLevel < 1e-6f;
    else if (rs.sustained)
        over = r.exLevel < 1e-6f && (r.exStage == 2 || (r.exStage == 1 && rs.exSustain <= 0));
    else
        over = r.sampleCount > kOneShotHold && std::fabs(r.exFiltered) < 1e-9f;
    if (!over) return;

    float sum = r.energy;
    for (int p = 0; p < kPartials; ++p) sum += std::fabs(r.bpS1[p]) + std::fabs(r.bpS2[p]);
    if (!(sum < 1e-7f)) return;

    r.exFiltered = r.particleSmooth = 0;
    std::fill(std::begin(r.bpS1), std::end(r.bpS1), 0.0f);
    std::fill(std::begin(r.bpS2), std::end(r.bpS2), 0.0f);
    clearLines(r);
    clearStringState(r);
    r.silent = 1;
}

void Synth::tuneModal(ResonatorVoice& r, const ResonatorSettings& rs, float increment) {
    r.partialCount = 0;
    for (int p = 0; p < kPartials; ++p) {
        const float f = rs.partialRatio[p] * increment;
        // Partials at or above 0.45 cycles per sample would alias; the bank
        // ends at the first of them.
        if (!(f < kMaxPartialIncrement && f > 0)) break;
        const float w = kTwoPi * f;
        const float g = std::tan(w / 2);
        const float k = std::min(1.99f, kTwoLn1000 / (w * rs.partialDecay[p]));
        r.bpA1[p] = 1 / (1 + g * (g + k));
        r.bpA2[p] = g * r.bpA1[p];
        r.bpA3[p] = g * r.bpA2[p];
        r.inGain[p] = rs.partialAmp[p] / (2 * g);
        r.partialCount = p + 1;
    }
}

void Synth::tuneString(ResonatorVoice& r, const ResonatorSettings& rs, float increment) {
    double x = increment;
    if (!(x > 1e-6)) x = 1e-6;
    const bool inverted = rs.invert && !rs.bowed;
    r.sign = inverted ? -1.0f : 1.0f;
    // An inverted reflection sounds the period from a line half as long.
    double period = 1 / x;
    if (inverted) period *= 0.5;
    const double e = 2 * kPiD * x;
    const double cosE = std::cos(e), sinE = std::sin(e);

    // Loss: a one-pole low-pass at c harmonics of the note.
    const double c = std::exp2(5.5 * rs.brightness + 0.6);
    r.lossCoef = c * x >= 0.4 ? 1.0f : static_cast<float>(1 - std::exp(-2 * kPiD * c * x));
    const double q = 1 - static_cast<double>(r.lossCoef);
    const double lossDelay = std::atan2(q * sinE, 1 - q * cosE) / e;
    const double lossMagnitude = r.lossCoef / std::sqrt(q * q - 2 * q * cosE + 1);

    // The bucket-brigade as 512 stages clocked to hold one period: its
    // two-pole low-pass and DC blocker sit inside the loop.
    r.bbdOn = rs.bbd;
    const double sr = rs.sampleRate;
    const double clock = 512 / (2 * std::max(1.0, period) / sr);
    const double cutoff = std::min(std::clamp(clock / 3, 800.0, 9000.0), 0.45 * sr);
    r.bbdCoef = static_cast<float>(1 - std::exp(-2 * kPiD * cutoff / sr));
    r.dcCoef = static_cast<float>(std::exp(-2 * kPiD * x / 64));
    r.dcGain = (1 + r.dcCoef) / 2;
    double bbdMagnitude = 1, bbdDelay = 0;
    if (rs.bbd) {
        const double u = r.dcCoef, t = 1 - static_cast<double>(r.bbdCoef);
        const double dcMagnitude = r.dcGain * 2 * std::sin(e / 2) / std::sqrt(u * u - 2 * u * cosE + 1);
        const double lowMagnitude = static_cast<double>(r.bbdCoef) * r.bbdCoef / (t * t - 2 * t * cosE + 1);
        bbdMagnitude = dcMagnitude * lowMagnitude;
        bbdDelay = 2 * std::atan2(t * sinE, 1 - t * cosE) / e -
                   ((kPiD - e) / 2 - std::atan2(u * sinE, 1 - u * cosE)) / e;
    }

    // Dispersion: four all-passes that hold the low partials back. A period
    // too short for them takes some of their delay away first.
    float o = -0.85f * rs.structure;
    const double fixedDelay = period - lossDelay - bbdDelay;
    double rest = fixedDelay - 4 * allpassDelay(o, e);
    while (o <= -0.001f && rest < 2) {
        o *= 0.7f;
        rest = fixedDelay - 4 * allpassDelay(o, e);
    }
    r.dispersion = o;

    rest = rest < 2 ? 2.0 : std::min(rest, static_cast<double>(r.mask - 4));
    if (rs.bowed) {
        const double toBow = std::floor((1 - static_cast<double>(rs.strikePos)) * rest);
        int bowOffset = static_cast<int>(std::min(toBow, std::trunc(rest - 1.5)));
        if (bowOffset < 2) bowOffset = 1;
        r.bowOffset = bowOffset;
        rest -= bowOffset;
    }

    // A whole delay of at least one sample: with none the read would meet the
    // slot about to be written, a whole line behind.
    r.delay = std::max(1, static_cast<int>(std::floor(rest - 0.5)));
    const double fraction = rest - r.delay;
    double lo = -0.999, hi = 0.999;
    for (int i = 0; i < 24; ++i) {
        const double a = (lo + hi) / 2;
        if (fraction < allpassDelay(a, e))
            lo = a;
        else
            hi = a;
    }
    r.tuneCoef = static_cast<float>((lo + hi) / 2);

    const double w = std::exp(-kLn1000 * period / rs.baseDecay) / (lossMagnitude * bbdMagnitude);
    r.loopGain = static_cast<float>(std::min(w, rs.bbd ? 1.05 : 0.99995));

    const int pick = static_cast<int>(std::trunc(period * rs.strikePos + 0.5));
    r.pickOffset = pick < 1 ? 1 : std::min(r.mask - 4, pick);
}

void Synth::tuneResonators(Voice& voice) {
    for (int i = 0; i < activeSlotCount; ++i) {
        if (!slotIsResonator[i]) continue;
        const int s = slotSource[i];
        ResonatorVoice& r = voice.resonator[s];
        const ResonatorSettings& rs = resonatorSettings[s];
        attachStringLines(r);
        resonatorQuiet(r, rs);
        if (r.silent) continue;
        // Glide, vibrato and bend retune continuously; smaller moves than
        // 0.06 % are not heard.
        const float inc = voice.increment[i];
        if (rs.changeCount == r.tunedCount && !(std::fabs(inc - r.tunedIncrement) > 0.0006f * r.tunedIncrement))
            continue;
        r.tunedCount = rs.changeCount;
        r.tunedIncrement = inc;
        if (rs.model == kString)
            tuneString(r, rs, inc);
        else
            tuneModal(r, rs, inc);
    }
}

float Synth::tickString(ResonatorVoice& r, const ResonatorSettings& rs, float excitation) {
    if (!r.line1) return 0;
    r.lineUsed = 1;
    const int mask = r.mask;
    const int w = r.writeIndex & mask;
    const float y = loopFilters(r, r.line1[(w - r.delay) & mask]);
    const float gain =
        (rs.inputSlot >= 0 ? kExternalStringGain : kStringGain[std::clamp(rs.exciter, 0, kBow)]) * rs.stringScale;
    const float stored = y * r.loopGain * r.sign + excitation * rs.drivenGain * gain;
    r.line1[w] = r.bbdOn ? bbdStore(stored) : stored;
    float out = (r.line1[w] - r.line1[(w - r.pickOffset) & mask]) * 0.5f;
    if (r.bbdOn) out = outputClip(out);
    r.writeIndex = (w + 1) & mask;
    r.energy = std::max(std::fabs(out), 0.9999f * r.energy);
    return r.bbdOn ? out + bbdHiss(r) : out;
}

float Synth::bowString(ResonatorVoice& r, const ResonatorSettings& rs, float bowVelocity) {
    if (!r.line1 || !r.line2) return 0;
    r.lineUsed = 1;
    const int mask = r.mask;
    const int w = r.writeIndex & mask;
    const float f = r.line1[(w - r.delay) & mask];
    const float y = loopFilters(r, f);
    // The bow meets the wave arriving from the bridge side (y) and the one
    // arriving from the nut side (t); what it adds goes out both ways.
    const float t = r.line2[(w - r.bowOffset) & mask];
    const float force = friction(bowVelocity + y * r.loopGain + t, rs.friction);
    r.line2[w] = -y * r.loopGain + force;
    r.line1[w] = force - t;
    if (r.bbdOn) {
        r.line1[w] = bbdStore(r.line1[w]);
        r.line2[w] = bbdStore(r.line2[w]);
    }
    r.writeIndex = (w + 1) & mask;
    float out = 1.8f * f;
    if (r.bbdOn) out = outputClip(out);
    r.energy = std::max(std::fabs(out), 0.9999f * r.energy);
    return r.bbdOn ? out + bbdHiss(r) : out;
}

float Synth::renderResonator(ResonatorVoice& r, const ResonatorSettings& rs, bool gate, float input,
                             float increment) {
    if (r.silent) return 0;

    if (rs.sustained) {
        switch (r.exStage) {
        case 0:
            r.exLevel += rs.exAttackStep;
            if (r.exLevel >= 1) {
                r.exLevel = 1;
                r.exStage = 1;
            }
            break;
        case 1:
            r.exLevel = rs.exSustain + (r.exLevel - rs.exSustain) * rs.exDecayCoef;
            break;
        default:
            r.exLevel *= rs.exReleaseCoef;
            break;
        }
        if (r.exStage < 2 && !gate) r.exStage = 2;
    }

    if (rs.bowed) {
        const float v = 0.2f * r.exLevel;
        if (rs.model == kString) return bowString(r, rs, v);
        const float d = v - 0.5f * r.bowFeedback;
        const float force = 0.5f * friction(d, rs.friction);
        float weighted = 0;
        const float sum = runPartials<true>(r, force, &weighted);
        r.bowFeedback = weighted;
        return 1.8f * sum;
    }

    float a = 0;
    if (rs.inputSlot >= 0) {
        a = input * (rs.gated ? r.exLevel : 1.0f) * 0.05f;
    } else if (rs.inputSlot == kInternal) {
        const int32_t c = r.sampleCount;
        const int exciter = std::clamp(rs.exciter, 0, kBow);
        switch (exciter) {
        case kImpulse:
            r.exFiltered += ((c == 0 ? 1.0f : 0.0f) - r.exFiltered) * rs.exciterCoef;
            a = r.exFiltered;
            break;
        case kNoise:
            r.rng = nextRandom(r.rng);
            r.exFiltered += (signedUnit(r.rng) - r.exFiltered) * rs.exciterCoef;
            a = r.exFiltered * r.exLevel;
            break;
        case kMallet: {
            // A raised-cosine pulse of unit area.
            const float length = std::max(2.0f, rs.malletLength);
            const float x = static_cast<float>(c);
            a = x < length ? (1 - std::cos(kTwoPi * x / length)) / length : 0.0f;
            break;
        }
        case kPluck: {
            // One period of noise at the note's pitch.
            const float period = std::clamp(increment > 1e-4f ? 1 / increment : 4096.0f, 4.0f, 4096.0f);
            float h = 0;
            if (static_cast<float>(c) < period) {
                r.rng = nextRandom(r.rng);
                h = signedUnit(r.rng);
            }
            r.exFiltered += (h - r.exFiltered) * rs.exciterCoef;
            a = r.exFiltered * 2 / std::sqrt(period);
            break;
        }
        case kBlow: {
            // Breath pressure wanders to a new target every 2000-3023 samples.
            const int32_t before = r.blowCountdown;
            r.blowCountdown -= 1;
            if (before < 2) {
                r.rng = nextRandom(r.rng);
                r.blowTarget = signedUnit(r.rng) * 0.5f + 0.5f;
                r.blowCountdown = static_cast<int32_t>(r.rng >> 22) + 2000;
            }
            r.blowPressure += (r.blowTarget - r.blowPressure) * 0.0008f;
            r.rng = nextRandom(r.rng);
            r.exFiltered += (signedUnit(r.rng) - r.exFiltered) * rs.exciterCoef;
            a = (0.6f * r.blowPressure + 0.6f) * r.exFiltered * r.exLevel;
            break;
        }
        case kParticle: {
            const uint32_t x1 = nextRandom(r.rng);
            float g = 0;
            if (rs.particleRate > signedUnit(x1) * 0.5f + 0.5f) {
                const uint32_t x2 = nextRandom(x1), x3 = nextRandom(x2);
                r.rng = x3;
                const float size = 0.4f + 0.6f * (signedUnit(x3) * 0.5f + 0.5f);
                g = static_cast<int32_t>(x2) > 0 ? size : -size;
            } else {
                r.rng = x1;
            }
            r.particleSmooth += (g - r.particleSmooth) * 0.35f;
            a = r.particleSmooth * r.exLevel;
            break;
        }
        default:
            break;
        }
        if (r.sampleCount < kCountLimit) ++r.sampleCount;
        a *= kModalGain[exciter];
    }

    if (rs.model == kString) return tickString(r, rs, a);
    return runPartials<false>(r, a, nullptr);
}

void Synth::renderResonatorSlot(Voice& voice, int slot, const float (*heard)[kControlInterval], float* out, int n) {
    n = std::min(n, kControlInterval);
    const int s = slotSource[slot];
    ResonatorVoice& r = voice.resonator[s];
    if (r.silent) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    const ResonatorSettings& rs = resonatorSettings[s];
    attachStringLines(r);
    const int in = rs.inputSlot;
    const float* input = in >= 0 && in < activeSlotCount && in != slot && !slotIsResonator[in] ? heard[in] : nullptr;
    const bool gate = voice.state != VoiceState::kReleased;
    const float increment = voice.increment[slot];
    for (int t = 0; t < n; ++t) out[t] = renderResonator(r, rs, gate, input ? input[t] : 0.0f, increment);
    // The bow holds the string bent to one side while it draws.
    if (rs.bowed && rs.model == kString) blockDc(voice.dcBlock[s], dcPole, out, n);
}

}  // namespace corvalune
