#include "engine/sources/string_loop.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/dsp_math.h"
#include "engine/core/lane_transpose.h"
#include "engine/sources/resonator_exciter.h"

// The string's loop sample by sample, its tuning to a note and its return
// to rest.

namespace corvalune {
namespace {

constexpr float kLn1000 = 6.9078f;

// Delay in samples of the first-order all-pass (a + z^-1) / (1 + a z^-1) at
// e radians per sample.
double allpassDelay(double a, double e) {
    double phi = std::atan2(-std::sin(e), std::cos(e) + a) - std::atan2(-a * std::sin(e), a * std::cos(e) + 1);
    if (phi > 0) phi -= 2 * kPiD;
    return -phi / e;
}

// The string's loop filters on one line read: fractional all-pass, loss,
// bucket-brigade colouring and the four dispersion all-passes.
inline float loopFilters(StringLoopState& r, float f) {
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

// The bucket-brigade's soft clip on the string's output. The chip's curve as
// bbdSaturate has it, but with the denominator's square taken as (9 g) g:
// rounded differently, so it stays written out to keep the string's sound.
inline float outputClip(float out) {
    const float g = 1.5f * out;
    const float h = g > 3 ? 1.0f : g < -3 ? -1.0f : g * (g * g + 27) / (9 * g * g + 27);
    return h / 1.5f;
}

// The bucket-brigade's hiss, added to what is heard: the string's silence is
// judged on its own signal, or a dead string would never stop.
inline float bbdHiss(StringLoopState& r) {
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

}  // namespace

void clearStringLoop(StringLoopState& r) {
    r.bbdLp1 = r.bbdLp2 = r.bbdNoise = 0;
    r.dcIn = r.dcOut = 0;
    r.tuneIn = r.tuneOut = 0;
    r.lossState = 0;
    r.energy = 0;
    std::fill(std::begin(r.dispIn), std::end(r.dispIn), 0.0f);
    std::fill(std::begin(r.dispOut), std::end(r.dispOut), 0.0f);
}

void clearStringLines(StringLoopState& r) {
    if (r.lineUsed && r.line1 && r.line2) {
        const int n = r.mask + 1;
        std::fill(r.line1, r.line1 + n, 0.0f);
        std::fill(r.line2, r.line2 + n, 0.0f);
    }
    r.lineUsed = 0;
}

void tuneStringLoop(StringLoopState& r, const StringLoopSettings& rs, bool bowed, float increment) {
    double x = increment;
    if (!(x > 1e-6)) x = 1e-6;
    const bool inverted = rs.invert && !bowed;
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
        bbdDelay =
            2 * std::atan2(t * sinE, 1 - t * cosE) / e - ((kPiD - e) / 2 - std::atan2(u * sinE, 1 - u * cosE)) / e;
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
    if (bowed) {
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

namespace {

// The sample of a struck or blown string, inline so that a block of them can
// run on a copy of the state held in registers.
inline float tickOnce(StringLoopState& r, const StringLoopSettings& rs, float excitation, float excitationGain) {
    if (!r.line1) return 0;
    r.lineUsed = 1;
    const int mask = r.mask;
    const int w = r.writeIndex & mask;
    const float y = loopFilters(r, r.line1[(w - r.delay) & mask]);
    const float stored = y * r.loopGain * r.sign + excitation * rs.drivenGain * excitationGain;
    r.line1[w] = r.bbdOn ? bbdStore(stored) : stored;
    float out = (r.line1[w] - r.line1[(w - r.pickOffset) & mask]) * 0.5f;
    if (r.bbdOn) out = outputClip(out);
    r.writeIndex = (w + 1) & mask;
    r.energy = std::max(std::fabs(out), 0.9999f * r.energy);
    return r.bbdOn ? out + bbdHiss(r) : out;
}

// The sample of a bowed string, inline for the same reason.
inline float bowOnce(StringLoopState& r, float bowVelocity, float friction) {
    if (!r.line1 || !r.line2) return 0;
    r.lineUsed = 1;
    const int mask = r.mask;
    const int w = r.writeIndex & mask;
    const float f = r.line1[(w - r.delay) & mask];
    const float y = loopFilters(r, f);
    // The bow meets the wave arriving from the bridge side (y) and the one
    // arriving from the nut side (t); what it adds goes out both ways.
    const float t = r.line2[(w - r.bowOffset) & mask];
    const float force = bowFriction(bowVelocity + y * r.loopGain + t, friction);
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

}  // namespace

float tickStringLoop(StringLoopState& r, const StringLoopSettings& rs, float excitation, float excitationGain) {
    return tickOnce(r, rs, excitation, excitationGain);
}

float bowStringLoop(StringLoopState& r, float bowVelocity, float friction) { return bowOnce(r, bowVelocity, friction); }

// The blocks run the very samples above on a local copy of the state: with
// the copy's address never taken, its fields live in registers across the
// block instead of going to memory and back at every sample.
void tickStringBlock(StringLoopState& r, const StringLoopSettings& rs, const float* excitation, float excitationGain,
                     float* out, int n) {
    StringLoopState s = r;
    for (int t = 0; t < n; ++t) out[t] = tickOnce(s, rs, excitation[t], excitationGain);
    r = s;
}

void bowStringBlock(StringLoopState& r, const float* bowVelocity, float friction, float* out, int n) {
    StringLoopState s = r;
    for (int t = 0; t < n; ++t) out[t] = bowOnce(s, bowVelocity[t], friction);
    r = s;
}

namespace {

// Everything up to the end of this namespace is AVX2 code. GCC takes that
// from its target pragma; clang does not, so there each function says it.
#if defined(__clang__)
#define STRING_AVX2 __attribute__((target("avx2")))
#else
#define STRING_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// One field of every string in a lane of its own, built in registers (eight
// single stores read back as one vector would stall the load).
template <class T>
STRING_AVX2 inline __m256 gatherField(const StringLoopState* const (&lanes)[kStringLanes], T StringLoopState::*field) {
    const auto at = [&](int l) { return static_cast<float>(lanes[l]->*field); };
    return _mm256_setr_ps(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}
STRING_AVX2 inline void scatterField(StringLoopState* const* strings, int count, float StringLoopState::*field,
                                     __m256 x) {
    alignas(32) float v[kStringLanes];
    _mm256_store_ps(v, x);
    for (int l = 0; l < count; ++l) strings[l]->*field = v[l];
}

// One value of each lane's string, built in a register: eight single stores
// read back as one vector would stall the load. (A function of its own, as
// clang compiles a lambda without the vector target of the function it
// stands in.)
template <class Get>
STRING_AVX2 inline __m256i laneInts(const StringLoopState* const (&lanes)[kStringLanes], Get get) {
    return _mm256_setr_epi32(get(*lanes[0]), get(*lanes[1]), get(*lanes[2]), get(*lanes[3]), get(*lanes[4]),
                             get(*lanes[5]), get(*lanes[6]), get(*lanes[7]));
}

// Eight per-lane values given for the strings in use, 0 in the lanes past them.
STRING_AVX2 inline __m256 laneValues(const float* values, int count) {
    const auto at = [&](int l) { return l < count ? values[l] : 0.0f; };
    return _mm256_setr_ps(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

// The loop of eight strings, one to a lane, over a run: its filters' state
// held in registers, and the lines' indices stepping in lanes with only the
// reads and writes lane by lane. The lanes past `count` hold a string at
// rest with lines of one sample of their own (their mask is 0), so that
// every step runs all eight.
//
// Each lane does the scalar sample's operations in their order:
// std::min(1, x) is (x < 1 ? x : 1) and std::max(a, b) is (a < b ? b : a),
// which the processor's min and max give with these operands; a branch
// becomes both sides computed and the lane's own selected.
struct LaneLoop {
    const StringLoopState* lanes[kStringLanes];
    float* line1[kStringLanes];
    float* line2[kStringLanes];
    __m256i lineMask, delays, writes, rng;
    __m256 bbdOn;
    bool anyChip;
    __m256 tuneCoef, lossCoef, bbdCoef, dcGain, dcCoef, d, loopGain;
    __m256 tuneIn, tuneOut, lossState, bbdLp1, bbdLp2, dcIn, dcOut, bbdNoise, energy;
    __m256 dispIn[4], dispOut[4];
};

STRING_AVX2 inline __attribute__((always_inline)) void loadLaneLoop(LaneLoop& s, StringLoopState* const* strings,
                                                                    const StringLoopState& rest,
                                                                    float (&spare)[kStringLanes][2], int count) {
    using S = StringLoopState;
    for (int l = 0; l < kStringLanes; ++l) {
        s.lanes[l] = l < count ? strings[l] : &rest;
        s.line1[l] = l < count ? strings[l]->line1 : &spare[l][0];
        s.line2[l] = l < count ? strings[l]->line2 : &spare[l][1];
    }
    s.lineMask = laneInts(s.lanes, [](const S& x) { return x.mask; });
    s.delays = laneInts(s.lanes, [](const S& x) { return x.delay; });
    s.writes = laneInts(s.lanes, [](const S& x) { return x.writeIndex; });
    s.rng = laneInts(s.lanes, [](const S& x) { return static_cast<int32_t>(x.bbdRng); });
    s.bbdOn = _mm256_castsi256_ps(laneInts(s.lanes, [](const S& x) { return x.bbdOn ? -1 : 0; }));
    s.anyChip = _mm256_movemask_ps(s.bbdOn) != 0;
    s.tuneCoef = gatherField(s.lanes, &S::tuneCoef);
    s.lossCoef = gatherField(s.lanes, &S::lossCoef);
    s.bbdCoef = gatherField(s.lanes, &S::bbdCoef);
    s.dcGain = gatherField(s.lanes, &S::dcGain);
    s.dcCoef = gatherField(s.lanes, &S::dcCoef);
    s.d = gatherField(s.lanes, &S::dispersion);
    s.loopGain = gatherField(s.lanes, &S::loopGain);
    s.tuneIn = gatherField(s.lanes, &S::tuneIn);
    s.tuneOut = gatherField(s.lanes, &S::tuneOut);
    s.lossState = gatherField(s.lanes, &S::lossState);
    s.bbdLp1 = gatherField(s.lanes, &S::bbdLp1);
    s.bbdLp2 = gatherField(s.lanes, &S::bbdLp2);
    s.dcIn = gatherField(s.lanes, &S::dcIn);
    s.dcOut = gatherField(s.lanes, &S::dcOut);
    s.bbdNoise = gatherField(s.lanes, &S::bbdNoise);
    s.energy = gatherField(s.lanes, &S::energy);
    for (int k = 0; k < 4; ++k) {
        const auto in = [&](int l) { return s.lanes[l]->dispIn[k]; };
        const auto o = [&](int l) { return s.lanes[l]->dispOut[k]; };
        s.dispIn[k] = _mm256_setr_ps(in(0), in(1), in(2), in(3), in(4), in(5), in(6), in(7));
        s.dispOut[k] = _mm256_setr_ps(o(0), o(1), o(2), o(3), o(4), o(5), o(6), o(7));
    }
}

// loopFilters in every lane.
STRING_AVX2 inline __attribute__((always_inline)) __m256 laneLoopFilters(LaneLoop& s, __m256 f) {
    __m256 y =
        _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(s.tuneCoef, f), s.tuneIn), _mm256_mul_ps(s.tuneCoef, s.tuneOut));
    s.tuneIn = f;
    s.tuneOut = y;
    s.lossState = _mm256_add_ps(s.lossState, _mm256_mul_ps(_mm256_sub_ps(y, s.lossState), s.lossCoef));
    y = s.lossState;
    if (s.anyChip) {
        const __m256 lp1 = _mm256_add_ps(s.bbdLp1, _mm256_mul_ps(_mm256_sub_ps(y, s.bbdLp1), s.bbdCoef));
        const __m256 lp2 = _mm256_add_ps(s.bbdLp2, _mm256_mul_ps(_mm256_sub_ps(lp1, s.bbdLp2), s.bbdCoef));
        const __m256 blocked =
            _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(lp2, s.dcIn), s.dcGain), _mm256_mul_ps(s.dcCoef, s.dcOut));
        s.bbdLp1 = _mm256_blendv_ps(s.bbdLp1, lp1, s.bbdOn);
        s.bbdLp2 = _mm256_blendv_ps(s.bbdLp2, lp2, s.bbdOn);
        s.dcIn = _mm256_blendv_ps(s.dcIn, lp2, s.bbdOn);
        s.dcOut = _mm256_blendv_ps(s.dcOut, blocked, s.bbdOn);
        y = _mm256_blendv_ps(y, blocked, s.bbdOn);
    }
    for (int k = 0; k < 4; ++k) {
        const __m256 x = y;
        y = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(s.d, x), s.dispIn[k]), _mm256_mul_ps(s.d, s.dispOut[k]));
        s.dispIn[k] = x;
        s.dispOut[k] = y;
    }
    return y;
}

// The chip lanes whose value would bend in its line (bbdStore), which it
// does only far above any note's level.
STRING_AVX2 inline __attribute__((always_inline)) __m256 laneOverKnee(const LaneLoop& s, __m256 v) {
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 over = _mm256_cmp_ps(_mm256_and_ps(v, absMask), _mm256_set1_ps(kLineKnee), _CMP_GT_OQ);
    return _mm256_and_ps(over, s.bbdOn);
}

// What is heard from the sample `o` every lane's string gives: the chip's
// output clip, the energy followed and the chip's hiss (bbdOn's tail of
// tickOnce and bowOnce).
STRING_AVX2 inline __attribute__((always_inline)) __m256 laneOutput(LaneLoop& s, __m256 o) {
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 one = _mm256_set1_ps(1.0f);
    if (s.anyChip) {
        // outputClip
        const __m256 g = _mm256_mul_ps(_mm256_set1_ps(1.5f), o);
        const __m256 g2 = _mm256_mul_ps(g, g);
        const __m256 curve =
            _mm256_div_ps(_mm256_mul_ps(g, _mm256_add_ps(g2, _mm256_set1_ps(27))),
                          _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(9), g), g), _mm256_set1_ps(27)));
        __m256 h = _mm256_blendv_ps(curve, _mm256_set1_ps(-1.0f), _mm256_cmp_ps(g, _mm256_set1_ps(-3.0f), _CMP_LT_OQ));
        h = _mm256_blendv_ps(h, one, _mm256_cmp_ps(g, _mm256_set1_ps(3.0f), _CMP_GT_OQ));
        o = _mm256_blendv_ps(o, _mm256_div_ps(h, _mm256_set1_ps(1.5f)), s.bbdOn);
    }
    s.energy = _mm256_max_ps(_mm256_mul_ps(_mm256_set1_ps(0.9999f), s.energy), _mm256_and_ps(o, absMask));
    if (s.anyChip) {
        // bbdHiss, in the chip's lanes only.
        const __m256i next =
            _mm256_add_epi32(_mm256_mullo_epi32(s.rng, _mm256_set1_epi32(1664525)), _mm256_set1_epi32(1013904223));
        s.rng = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(s.rng), _mm256_castsi256_ps(next), s.bbdOn));
        const __m256 unit = _mm256_mul_ps(_mm256_cvtepi32_ps(s.rng), _mm256_set1_ps(1.0f / 2147483648.0f));
        const __m256 noise = _mm256_add_ps(s.bbdNoise, _mm256_mul_ps(_mm256_sub_ps(unit, s.bbdNoise), s.bbdCoef));
        s.bbdNoise = _mm256_blendv_ps(s.bbdNoise, noise, s.bbdOn);
        o = _mm256_blendv_ps(o, _mm256_add_ps(o, _mm256_mul_ps(_mm256_set1_ps(kChipHissLevel), s.bbdNoise)), s.bbdOn);
    }
    return o;
}

// The run's samples, one row of lanes per sample, out to each string, and
// the loop's state back into the strings.
STRING_AVX2 inline __attribute__((always_inline)) void storeLaneLoop(const LaneLoop& s,
                                                                     float (&results)[kStringRun][kStringLanes],
                                                                     StringLoopState* const* strings, float* const* out,
                                                                     int count, int n) {
    using S = StringLoopState;
    alignas(32) uint32_t rngs[kStringLanes];
    alignas(32) int32_t write[kStringLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rngs), s.rng);
    _mm256_store_si256(reinterpret_cast<__m256i*>(write), s.writes);
    static_assert(kStringRun % kStringLanes == 0);
    if (n == kStringRun) {
        // Samples by lane into lanes by sample, eight by eight.
        for (int from = 0; from < kStringRun; from += kStringLanes) {
            __m256 rows[kStringLanes];
            for (int k = 0; k < kStringLanes; ++k) rows[k] = _mm256_load_ps(results[from + k]);
            transposeLanes8(rows);
            for (int l = 0; l < count; ++l) _mm256_storeu_ps(out[l] + from, rows[l]);
        }
    } else {
        for (int l = 0; l < count; ++l)
            for (int t = 0; t < n; ++t) out[l][t] = results[t][l];
    }
    for (int l = 0; l < count; ++l) {
        S& x = *strings[l];
        x.writeIndex = write[l];
        x.bbdRng = rngs[l];
        if (n > 0) x.lineUsed = 1;
    }
    scatterField(strings, count, &S::tuneIn, s.tuneIn);
    scatterField(strings, count, &S::tuneOut, s.tuneOut);
    scatterField(strings, count, &S::lossState, s.lossState);
    scatterField(strings, count, &S::bbdLp1, s.bbdLp1);
    scatterField(strings, count, &S::bbdLp2, s.bbdLp2);
    scatterField(strings, count, &S::dcIn, s.dcIn);
    scatterField(strings, count, &S::dcOut, s.dcOut);
    scatterField(strings, count, &S::bbdNoise, s.bbdNoise);
    scatterField(strings, count, &S::energy, s.energy);
    for (int k = 0; k < 4; ++k) {
        alignas(32) float in[kStringLanes], o[kStringLanes];
        _mm256_store_ps(in, s.dispIn[k]);
        _mm256_store_ps(o, s.dispOut[k]);
        for (int l = 0; l < count; ++l) {
            strings[l]->dispIn[k] = in[l];
            strings[l]->dispOut[k] = o[l];
        }
    }
}

// Eight line reads, one per lane at its own index, built in a register.
STRING_AVX2 inline __attribute__((always_inline)) __m256 laneReads(float* const (&line)[kStringLanes],
                                                                   const int32_t* at) {
    return _mm256_setr_ps(line[0][at[0]], line[1][at[1]], line[2][at[2]], line[3][at[3]], line[4][at[4]],
                          line[5][at[5]], line[6][at[6]], line[7][at[7]]);
}

// The step's line indices: where each lane writes, where it reads its
// delayed sample (the loop's delay behind) and where its second read lies
// (`back` behind).
STRING_AVX2 inline __attribute__((always_inline)) void laneIndices(LaneLoop& s, __m256i back, int32_t* write,
                                                                   int32_t* delayed, int32_t* behind) {
    s.writes = _mm256_and_si256(s.writes, s.lineMask);
    _mm256_store_si256(reinterpret_cast<__m256i*>(write), s.writes);
    _mm256_store_si256(reinterpret_cast<__m256i*>(delayed),
                       _mm256_and_si256(_mm256_sub_epi32(s.writes, s.delays), s.lineMask));
    _mm256_store_si256(reinterpret_cast<__m256i*>(behind),
                       _mm256_and_si256(_mm256_sub_epi32(s.writes, back), s.lineMask));
}

// bowOnce, lane by lane.
STRING_AVX2 void bowLanes(StringLoopState* const* strings, const float* friction, const float (*velocity)[kStringLanes],
                          float* const* out, int count, int n) {
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 signMask = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(0x80000000u)));
    const __m256 one = _mm256_set1_ps(1.0f);
    const StringLoopState rest;
    float spare[kStringLanes][2] = {};
    LaneLoop s;
    loadLaneLoop(s, strings, rest, spare, count);
    const __m256i bowOffsets = laneInts(s.lanes, [](const StringLoopState& x) { return x.bowOffset; });
    const __m256 fr = laneValues(friction, count);

    alignas(32) float results[kStringRun][kStringLanes];
    for (int t = 0; t < n; ++t) {
        alignas(32) int32_t write[kStringLanes], bridgeAt[kStringLanes], nutAt[kStringLanes];
        laneIndices(s, bowOffsets, write, bridgeAt, nutAt);
        const __m256 f = laneReads(s.line1, bridgeAt);
        const __m256 tn = laneReads(s.line2, nutAt);
        const __m256 y = laneLoopFilters(s, f);
        // The bow (bowFriction).
        const __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_load_ps(velocity[t]), _mm256_mul_ps(y, s.loopGain)), tn);
        const __m256 q = _mm256_add_ps(_mm256_mul_ps(_mm256_and_ps(v, absMask), fr), _mm256_set1_ps(0.75f));
        const __m256 q2 = _mm256_mul_ps(q, q);
        const __m256 force = _mm256_mul_ps(v, _mm256_min_ps(_mm256_div_ps(one, _mm256_mul_ps(q2, q2)), one));
        alignas(32) float toNut[kStringLanes], toBridge[kStringLanes];
        const __m256 nut = _mm256_add_ps(_mm256_mul_ps(_mm256_xor_ps(y, signMask), s.loopGain), force);
        const __m256 bridge = _mm256_sub_ps(force, tn);
        _mm256_store_ps(toNut, nut);
        _mm256_store_ps(toBridge, bridge);
        if (s.anyChip && _mm256_movemask_ps(_mm256_or_ps(laneOverKnee(s, nut), laneOverKnee(s, bridge))) != 0)
            for (int l = 0; l < count; ++l)
                if (s.lanes[l]->bbdOn) {
                    toNut[l] = bbdStore(toNut[l]);
                    toBridge[l] = bbdStore(toBridge[l]);
                }
        for (int l = 0; l < kStringLanes; ++l) {
            s.line2[l][write[l]] = toNut[l];
            s.line1[l][write[l]] = toBridge[l];
        }
        s.writes = _mm256_and_si256(_mm256_add_epi32(s.writes, _mm256_set1_epi32(1)), s.lineMask);
        _mm256_store_ps(results[t], laneOutput(s, _mm256_mul_ps(_mm256_set1_ps(1.8f), f)));
    }
    storeLaneLoop(s, results, strings, out, count, n);
}

// tickOnce, lane by lane: the excitation times each string's driven gain
// and its gain, added to what its loop brings back.
STRING_AVX2 void tickLanes(StringLoopState* const* strings, const float* drivenGain, const float* excitationGain,
                           const float (*excitation)[kStringLanes], float* const* out, int count, int n) {
    const StringLoopState rest;
    float spare[kStringLanes][2] = {};
    LaneLoop s;
    loadLaneLoop(s, strings, rest, spare, count);
    const __m256i pickOffsets = laneInts(s.lanes, [](const StringLoopState& x) { return x.pickOffset; });
    const __m256 sign = gatherField(s.lanes, &StringLoopState::sign);
    const __m256 driven = laneValues(drivenGain, count);
    const __m256 gain = laneValues(excitationGain, count);

    alignas(32) float results[kStringRun][kStringLanes];
    for (int t = 0; t < n; ++t) {
        alignas(32) int32_t write[kStringLanes], readAt[kStringLanes], pickAt[kStringLanes];
        laneIndices(s, pickOffsets, write, readAt, pickAt);
        const __m256 y = laneLoopFilters(s, laneReads(s.line1, readAt));
        const __m256 stored = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(y, s.loopGain), sign),
                                            _mm256_mul_ps(_mm256_mul_ps(_mm256_load_ps(excitation[t]), driven), gain));
        alignas(32) float toLine[kStringLanes];
        _mm256_store_ps(toLine, stored);
        __m256 written = stored;
        if (s.anyChip && _mm256_movemask_ps(laneOverKnee(s, stored)) != 0) {
            for (int l = 0; l < count; ++l)
                if (s.lanes[l]->bbdOn) toLine[l] = bbdStore(toLine[l]);
            written = _mm256_load_ps(toLine);
        }
        for (int l = 0; l < kStringLanes; ++l) s.line1[l][write[l]] = toLine[l];
        // The pick point lies behind the write, so its read sees the lines
        // as the string alone would.
        const __m256 o = _mm256_mul_ps(_mm256_sub_ps(written, laneReads(s.line1, pickAt)), _mm256_set1_ps(0.5f));
        s.writes = _mm256_and_si256(_mm256_add_epi32(s.writes, _mm256_set1_epi32(1)), s.lineMask);
        _mm256_store_ps(results[t], laneOutput(s, o));
    }
    storeLaneLoop(s, results, strings, out, count, n);
}

#if !defined(__clang__)
#pragma GCC pop_options
#endif

}  // namespace

__attribute__((target("avx2"))) void bowStringLanes(StringLoopState* const* strings, const float* friction,
                                                    const float (*velocity)[kStringLanes], float* const* out, int count,
                                                    int n) {
    bowLanes(strings, friction, velocity, out, std::min(count, kStringLanes), std::min(n, kStringRun));
}

__attribute__((target("avx2"))) void tickStringLanes(StringLoopState* const* strings, const float* drivenGain,
                                                     const float* excitationGain,
                                                     const float (*excitation)[kStringLanes], float* const* out,
                                                     int count, int n) {
    tickLanes(strings, drivenGain, excitationGain, excitation, out, std::min(count, kStringLanes),
              std::min(n, kStringRun));
}

}  // namespace corvalune
