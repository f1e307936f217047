/*
 * Turns each filter's parameters and modulation into per-voice coefficients, then filters audio
 * with them. Once per control interval, Synth::updateFilterUnit steps a filter's two LFOs and sums
 * them into offsets that every voice shares. Synth::settleFilter then adds a voice's note, its own
 * modulation and the envelope to get a cutoff, a resonance and a vowel or phase position, and
 * hands these to setCoefficients. tick filters one sample of one channel with the stored
 * coefficients and state. filterPair runs two filters in series or in parallel.
 */
#include "engine/filter.h"

#include <algorithm>
#include <cmath>

#include "engine/synth.h"

namespace corvalune {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kSqrt2 = 1.4142f;

// Offsets inside a filter's block of 27 parameters.
enum FilterParam {
    kOn = 0,
    kType = 1,
    kCutoff = 2,
    kRes = 3,
    kKey = 4,
    kEnv = 5,
    kAttack = 6,
    kAttackCurve = 7,
    kDecay = 8,
    kDecayCurve = 9,
    kSustain = 10,
    kRelease = 11,
    kReleaseCurve = 12,
    kLfoA = 13,
    kLfoB = 20,
};
// Offsets inside one LFO's group of seven.
enum LfoParam { kLfoShape = 0, kLfoRate = 1, kLfoDepth = 2, kLfoReset = 3, kLfoSingle = 4, kLfoPolarity = 5, kLfoDest = 6 };

// These checks tie the offsets above to the named parameter table, so a reordered parameter list
// fails to compile.
static_assert(param("filter1LfoAShape") == kSumFilterAIndex + kLfoA);
static_assert(param("filter1LfoBDest") == kSumFilterAIndex + kLfoB + kLfoDest);
static_assert(param("filter2ReleaseCurve") == kSumFilterBIndex + kReleaseCurve);
static_assert(param("osc1Filter1On") == sourceParam(0, kSourceFilterAOffset));
static_assert(param("osc8Filter2LfoBDest") == sourceParam(7, kSourceFilterBOffset) + kLfoB + kLfoDest);

enum FilterType {
    kLp24 = 0,
    kLp12 = 1,
    kBp = 2,
    kHp = 3,
    kNotch = 4,
    kPeak = 5,
    kLowShelf = 6,
    kHighShelf = 7,
    kAllPass = 8,
    kVox = 9,
};

// Formants of the vowels A, E, I, O, U: frequencies in Hz and weights.
constexpr float kFormantHz[3][5] = {
    {800, 400, 280, 450, 325},
    {1150, 1900, 2200, 800, 700},
    {2900, 2750, 2950, 2830, 2700},
};
constexpr float kFormantGain[3][5] = {
    {1, 1, 1, 1, 1},
    {0.5f, 0.3f, 0.2f, 0.4f, 0.3f},
    {0.2f, 0.22f, 0.25f, 0.1f, 0.08f},
};
// Damping of each formant band-pass: narrower bands higher up.
constexpr float kFormantK[3] = {1.0f / 7, 1.0f / 9, 1.0f / 10};

// Coefficients of the two all-pass chains whose outputs stay 90 degrees apart.
constexpr float kHilbertA[4] = {0.47940090f, 0.87621850f, 0.97659755f, 0.99749923f};
constexpr float kHilbertB[4] = {0.16175850f, 0.73302889f, 0.94534963f, 0.99059916f};

float clampf(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

// Position 0..1 of a frequency on the cutoff control (20-20000 Hz, skew 4).
float cutoffPosition(float hz) {
    // The fourth root spreads the range: 20 Hz gives 0, 20000 Hz gives 1, and 1268.75 Hz (x =
    // 0.0625) gives 0.5.
    const float x = (clampf(hz, 20, 20000) - 20) / 19980;
    return std::pow(x, 0.25f);
}

// One trapezoidal state-variable stage; returns the low-pass, leaves the
// band-pass in bp.
inline float svf(float a1, float a2, float a3, float& ic1, float& ic2, float x, float& bp) {
    // ic1 and ic2 are the two integrator states, renewed trapezoidally; the callers derive a1, a2
    // and a3 from g and k as 1/((k+g)g+1), g*a1 and g*a2.
    const float d = x - ic2;
    bp = a1 * ic1 + a2 * d;
    const float lp = ic2 + a2 * ic1 + a3 * d;
    ic1 = 2 * bp - ic1;
    ic2 = 2 * lp - ic2;
    return lp;
}

// Four second-order all-pass sections in z^-2, one after the other.
inline float allPassChain(const float (&a)[4], float (&state)[4][4], float x) {
    for (int j = 0; j < 4; ++j) {
        float* s = state[j];  // x[n-1], x[n-2], y[n-1], y[n-2]
        // y = a*x + a*y[n-2] - x[n-2], the all-pass (a - z^-2)/(1 - a z^-2).
        const float y = a[j] * (x + s[3]) - s[1];
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        x = y;
    }
    return x;
}

}  // namespace

void Synth::updateFilterUnit(FilterUnit& unit, int base) {
    const float* p = params + base;
    unit.on = p[kOn] > 0.5f;
    unit.type = static_cast<int32_t>(p[kType]);
    // The offsets are rebuilt from zero on every call, so LFO output does not pile up across
    // calls.
    unit.cutoffOffset = unit.resonanceOffset = unit.keyOffset = unit.envelopeOffset = 0;
    unit.resonanceModulated = false;
    // An off filter keeps its LFOs still and its rates as they were.
    if (!unit.on) return;

    FilterLfo* lfo[2] = {&unit.lfo1, &unit.lfo2};
    for (int n = 0; n < 2; ++n) {
        const float* q = p + (n == 0 ? kLfoA : kLfoB);
        const float depth = q[kLfoDepth];
        // Written as !(depth > 0) so that a depth that is not a number also skips; a skipped LFO
        // is not stepped, so its phase holds.
        if (!(depth > 0)) continue;
        const float v = depth * lfo[n]->step(q[kLfoRate], static_cast<int32_t>(q[kLfoShape]), q[kLfoSingle] > 0.5f,
                                             q[kLfoPolarity] > 0.5f, kControlInterval, sampleRate);
        switch (static_cast<int32_t>(q[kLfoDest])) {
            case 1:
                unit.resonanceOffset += v;
                unit.resonanceModulated = true;
                break;
            case 2: unit.keyOffset += v; break;
            case 3: unit.envelopeOffset += v; break;
            // Destination 0 and any unknown value go to the cutoff, counted in octaves: v = 0.5
            // moves it two octaves.
            default: unit.cutoffOffset += 4 * v; break;
        }
    }

    // The envelope rates use one control interval as the time step.
    unit.rates = EnvelopeRates::compute(p[kAttack], p[kAttackCurve], p[kDecay], p[kDecayCurve], p[kSustain],
                                        p[kRelease], p[kReleaseCurve], kControlInterval / sampleRate);
}

void Synth::settleFilter(const Voice& voice, FilterVoice& filter, const FilterUnit& unit, int base,
                         const float* voiceMod, uint8_t flags, float extraOctaves, float extraPosition) const {
    // A bypassed filter leaves its envelope where it is and its coefficients unchanged.
    if (!unit.on) {
        filter.bypass = true;
        return;
    }
    const float* p = params + base;
    filter.envelope.advance(unit.rates);

    const int32_t type = unit.type;
    const bool vox = type == kVox;
    // Flag bits 1, 2, 4 and 8 take the voice's own cutoff, resonance, key and envelope amounts in
    // place of the parameters.
    const float key = clampf(((flags & 4) ? voiceMod[2] : p[kKey]) + unit.keyOffset, 0, 1);
    // The envelope amount becomes at most ±8 octaves at full envelope level.
    const float env = clampf(((flags & 8) ? voiceMod[3] : p[kEnv]) + unit.envelopeOffset, -1, 1) * 8;
    const float c0 = (flags & 1) ? voiceMod[0] : p[kCutoff];
    // Note 72 with no tune or bend and key 1 gives one octave, so the cutoff doubles. Vox ignores
    // key tracking, because there the key amount sets the wet mix.
    const float keyOctaves = vox ? 0.0f : (static_cast<float>(voice.note) - 60 + smoothedTune + pitchBend) * key / 12;
    const float cutoff =
        c0 * std::exp2(env * filter.envelope.level + keyOctaves + (vox ? 0.0f : unit.cutoffOffset) + extraOctaves);
    float res = (flags & 2) ? voiceMod[1] : p[kRes];
    // Resonance is clamped here only when an LFO drives it; setCoefficients clamps it for the
    // other types.
    if (unit.resonanceModulated) res = clampf(res + unit.resonanceOffset, 0, 1);

    float position = 0;
    switch (type) {
        case kLp24:
        case kLp12:
            // An open low-pass costs nothing and adds no colour.
            filter.bypass = cutoff >= 0.995f * maxCutoff;
            break;
        case kVox:
            filter.bypass = false;
            // cutoffOffset holds 4v, so this adds v/2 of the vowel range.
            position = cutoffPosition(cutoff) + unit.cutoffOffset / 8 + extraPosition;
            break;
        case kAllPass:
            // The phase follows the set cutoff and its modulation only.
            filter.bypass = false;
            // The phase ignores the envelope and key tracking: only c0, the LFO octaves and
            // extraOctaves move it, a quarter turn per octave.
            position = cutoffPosition(c0) + (unit.cutoffOffset + extraOctaves) / 4;
            break;
        default: filter.bypass = false; break;
    }
    filter.setCoefficients(type, cutoff, res, position, maxCutoff, sampleRate, key);
}

void FilterVoice::setCoefficients(int32_t filterType, float cutoff, float resonance, float position, float maxCutoff,
                                  float sampleRate, float keyTrack) {
    type = filterType;

    if (filterType == kVox) {
        wet = clampf(keyTrack, 0, 1);
        // Past either end the vowels run back, so a swing beyond U returns to O.
        float t = position;
        // Mirroring: -0.2 becomes 0.2 and 1.3 becomes 0.7.
        if (t < 0)
            t = -t;
        else if (t > 1)
            t = 2 - t;
        // Anything still outside 0..1 is clamped.
        t = t > 1 ? 1.0f : t > 0 ? t : 0.0f;  // also takes a position that is not a number to A
        const float P = 4 * t;
        // t = 0.6 gives P = 2.4, i = 2 (I) and f = 0.4 toward O. t = 1 gives P = 4, i clamped to 3
        // and f = 1, exactly U.
        const int i = std::min(3, static_cast<int>(std::floor(P)));
        const float f = P - static_cast<float>(i);
        // Resonance 0.5 leaves the formants in place; 1 raises them an octave and 0 lowers them
        // one.
        const float shift = std::exp2(2 * (resonance - 0.5f));
        for (int j = 0; j < 3; ++j) {
            const float lo = kFormantHz[j][i];
            const float hi = kFormantHz[j][i + 1];
            // Frequencies blend geometrically between two vowels. The 0.45 sampleRate ceiling
            // keeps tan below its pole.
            const float hz = std::min(lo * std::pow(hi / lo, f) * shift, 0.45f * sampleRate);
            const float G = std::tan(kPi * hz / sampleRate);
            FormantCoefficients& c = formant[j];
            c.k = kFormantK[j];
            c.a1 = 1 / ((c.k + G) * G + 1);
            c.a2 = c.a1 * G;
            c.gain = kFormantGain[j][i] + (kFormantGain[j][i + 1] - kFormantGain[j][i]) * f;
        }
        return;
    }

    if (filterType == kAllPass) {
        const float theta = 2 * kPi * (position - std::floor(position));
        cosTheta = std::cos(theta);
        sinTheta = std::sin(theta);
        return;
    }

    const float r = clampf(resonance, 0, 1);
    // r = 0 gives k = 1.4542 and r = 1 gives 0.04, so the damping never reaches zero.
    k = (1 - r) * kSqrt2 + 0.04f;
    // Written so that a cutoff that is not a number settles at the bottom too.
    const float fc = !(cutoff >= 20) ? 20.0f : std::min(cutoff, maxCutoff);
    g = std::tan(kPi * fc / sampleRate);
    m0 = 0;
    m1 = 0;
    // These defaults give the low-pass output, which kLp12, kLp24 and unknown types keep.
    m2 = 1;
    // A = 10^(dB/40) with dB = 36(r - 0.5): r = 0.5 is flat, and r = 1 is +18 dB (A ≈ 2.82).
    const float A = std::pow(10.0f, (r - 0.5f) * 36 / 40);
    switch (filterType) {
        case kBp:
            m1 = k;
            m2 = 0;
            break;
        case kHp:
            m0 = 1;
            m1 = -k;
            m2 = -1;
            break;
        case kNotch:
            m0 = 1;
            m1 = -k;
            m2 = 0;
            break;
        case kPeak:
            k = 1 / (1.5f * A);
            m0 = 1;
            m1 = k * (A * A - 1);
            m2 = 0;
            break;
        case kLowShelf:
            k = kSqrt2;
            // The shelves move the corner by sqrt(A) so the shelf's midpoint stays at the cutoff.
            g = g / std::sqrt(A);
            m0 = 1;
            m1 = kSqrt2 * (A - 1);
            m2 = A * A - 1;
            break;
        case kHighShelf:
            k = kSqrt2;
            g = g * std::sqrt(A);
            m0 = A * A;
            m1 = kSqrt2 * A * (1 - A);
            m2 = 1 - A * A;
            break;
        default: break;
    }
}

float FilterVoice::tick(const FilterVoice& c, FilterChannel& s, float x) {
    if (c.type == kVox) {
        float y = 0;
        for (int j = 0; j < 3; ++j) {
            const FormantCoefficients& f = c.formant[j];
            float bp;
            // a3 = a2²/a1 = G²·a1, the third coefficient svf expects.
            svf(f.a1, f.a2, f.a2 * f.a2 / f.a1, s.formantState[j][0], s.formantState[j][1], x, bp);
            y += f.k * bp * f.gain;
        }
        y *= 4;
        // A wet amount of 1 or more gives the formants alone; a smaller amount crossfades them
        // with the input.
        return c.wet < 1 ? x + (y - x) * c.wet : y;
    }

    if (c.type == kAllPass) {
        const float a = allPassChain(kHilbertA, s.hilbertA, x);
        const float b = allPassChain(kHilbertB, s.hilbertB, x);
        // Output a is held back one sample before theta rotates it against b, shifting the phase
        // by theta.
        const float y = s.delayedA * c.cosTheta - b * c.sinTheta;
        s.delayedA = a;
        return y;
    }

    // The coefficients are rebuilt from g and k on every sample; only g and k are stored.
    const float a1 = 1 / ((c.k + c.g) * c.g + 1);
    const float a2 = c.g * a1;
    const float a3 = c.g * a2;
    float bp;
    const float lp = svf(a1, a2, a3, s.ic1, s.ic2, x, bp);
    if (c.type == kLp24) {
        // The second stage has fixed sqrt(2) damping, so only the first stage resonates.
        const float b1 = 1 / ((kSqrt2 + c.g) * c.g + 1);
        const float b2 = c.g * b1;
        const float b3 = c.g * b2;
        float bp2;
        return svf(b1, b2, b3, s.ic3, s.ic4, lp, bp2);
    }
    // The m weights mix input, band-pass and low-pass: high-pass is x - k·bp - lp, and notch is x
    // - k·bp.
    return c.m0 * x + c.m1 * bp + c.m2 * lp;
}

float filterPair(FilterVoice& a, FilterVoice& b, int32_t routing, int channel, float x) {
    // With one filter bypassed, the other runs alone; with both bypassed, the sample passes
    // unchanged.
    if (a.bypass) return b.bypass ? x : FilterVoice::tick(b, b.channel[channel], x);
    const float ya = FilterVoice::tick(a, a.channel[channel], x);
    if (b.bypass) return ya;
    // Routing 1 feeds x to both filters and sums their outputs; any other routing chains b after
    // a.
    if (routing == 1) return ya + FilterVoice::tick(b, b.channel[channel], x);
    return FilterVoice::tick(b, b.channel[channel], ya);
}

void filterPairStereo(FilterVoice& a, FilterVoice& b, int32_t routing, float& left, float& right) {
    // Channel 0 holds the left state and channel 1 the right, so the two sides never share a
    // recursion.
    left = filterPair(a, b, routing, 0, left);
    right = filterPair(a, b, routing, 1, right);
}

}  // namespace corvalune
