#include "engine/sources/pd_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/lane_transpose.h"

// Eight voices of one slot side by side. Every lane does the scalar form's
// operations in its order: std::max(a, b) is (a < b ? b : a), which the
// processor's max gives with its operands swapped (it returns the second on a
// tie, so signed zeros come out the same too); each branch becomes both sides
// computed and the taken one selected; the build never fuses a multiply and
// an add. The sine and statistics tables are read with plain loads, one per
// lane, never with a hardware gather (slow on many processors).

namespace corvalune {

namespace {

// Everything up to the dispatcher below is AVX2 code. GCC takes that from
// its target pragma; clang does not, so there each function says it.
#if defined(__clang__)
#define PD_LANES_AVX2 __attribute__((target("avx2")))
#else
#define PD_LANES_AVX2
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

// The longest run of samples the lanes keep their inputs for at once.
constexpr int kChunk = 16;
constexpr int kHistory1 = 16;  // inputs the first decimator keeps
constexpr int kHistory2 = 32;  // and the second

PD_LANES_AVX2 inline __m256 splat(float x) { return _mm256_set1_ps(x); }
PD_LANES_AVX2 inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
PD_LANES_AVX2 inline __m256 sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
PD_LANES_AVX2 inline __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
PD_LANES_AVX2 inline __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
PD_LANES_AVX2 inline __m256 less(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
PD_LANES_AVX2 inline __m256 atLeast(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
PD_LANES_AVX2 inline __m256 greater(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
// mask ? a : b
PD_LANES_AVX2 inline __m256 select(__m256 mask, __m256 a, __m256 b) { return _mm256_blendv_ps(b, a, mask); }
// std::max(a, b) and std::min(a, b)
PD_LANES_AVX2 inline __m256 maxOf(__m256 a, __m256 b) { return _mm256_max_ps(b, a); }
PD_LANES_AVX2 inline __m256 minOf(__m256 a, __m256 b) { return _mm256_min_ps(b, a); }
// std::clamp(v, lo, hi) for lo <= hi
PD_LANES_AVX2 inline __m256 clampTo(__m256 v, __m256 lo, __m256 hi) { return minOf(maxOf(v, lo), hi); }
PD_LANES_AVX2 inline bool anyLane(__m256 mask) { return _mm256_movemask_ps(mask) != 0; }
// Every lane the same to the bit (so -0 and 0 differ, and NaN equals itself).
PD_LANES_AVX2 inline bool sameBits(__m256 a, __m256 b) {
    const __m256i equal = _mm256_cmpeq_epi32(_mm256_castps_si256(a), _mm256_castps_si256(b));
    return _mm256_movemask_epi8(equal) == -1;
}

// wrapUnit in every lane.
PD_LANES_AVX2 inline __m256 wrapUnitLanes(__m256 x) {
    const __m256 magnitude = _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
    const __m256 inRange = less(magnitude, splat(8388608.0f));
    __m256 whole = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(x));
    whole = select(greater(whole, x), sub(whole, splat(1)), whole);
    const __m256 u = sub(x, whole);
    return _mm256_and_ps(_mm256_and_ps(u, less(u, splat(1))), inRange);
}

// Two neighbouring floats at each lane's index: the first of each pair in
// `first`, the second in `second`.
PD_LANES_AVX2 inline void loadPairs(const float* table, __m256i index, __m256& first, __m256& second) {
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    auto pair = [&](int a, int b) PD_LANES_AVX2 {
        const __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + at[a]));
        return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(table + at[b]));
    };
    const __m256 v0 = _mm256_set_m128(pair(4, 5), pair(0, 1));
    const __m256 v1 = _mm256_set_m128(pair(6, 7), pair(2, 3));
    first = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    second = _mm256_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
}

// sineLookup in every lane.
PD_LANES_AVX2 inline __m256 sineLanes(const float* sine, __m256 cycles) {
    const __m256 x = mul(wrapUnitLanes(cycles), splat(2048.0f));
    const __m256i k = _mm256_cvttps_epi32(x);
    const __m256 u = sub(x, _mm256_cvtepi32_ps(k));
    __m256 s0, s1;
    loadPairs(sine, k, s0, s1);
    return add(s0, mul(u, sub(s1, s0)));
}

PD_LANES_AVX2 inline __m256 cosineLanes(const float* sine, __m256 phi) { return sineLanes(sine, add(phi, splat(0.25f))); }

// PdShapeContext and the normalisation, one value per lane.
struct LaneSetup {
    __m256 m, r, o, b, halfOverB, halfOverRestB, pulseWidth, pulseScale, sawPulseWidth, sawPulseScale, doubleScale,
        ratio, resoWeight, halfOverO, halfOverRestO, dc, gain;
};

// Two neighbouring statistics entries (eight floats) at each lane's offset:
// the first entry's four values in s[0..3], the second's in s[4..7].
PD_LANES_AVX2 inline void loadStats(const float* table, __m256i offset, __m256 (&s)[8]) {
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), offset);
    for (int j = 0; j < 8; ++j) s[j] = _mm256_loadu_ps(table + at[j]);
    transposeLanes8(s);
}

PD_LANES_AVX2 inline __m256i clampIndex(__m256i k, int high) {
    return _mm256_min_epi32(_mm256_max_epi32(k, _mm256_setzero_si256()), _mm256_set1_epi32(high));
}

// PdTables::normalisation in every lane.
PD_LANES_AVX2 inline void normaliseLanes(const PdTables& tables, int shape, LaneSetup& c) {
    const __m256 a = mul(c.m, splat(64));
    const __m256i row = clampIndex(_mm256_cvttps_epi32(a), 63);
    const __m256 t = sub(a, _mm256_cvtepi32_ps(row));
    __m256 s[4];
    if (shape < 5) {
        __m256 rows[8];
        loadStats(&tables.shapeStats[std::max(shape, 0)][0][0], _mm256_slli_epi32(row, 2), rows);
        for (int j = 0; j < 4; ++j) s[j] = add(rows[j], mul(t, sub(rows[4 + j], rows[j])));
    } else {
        const int reso = std::min(shape, 7) - 5;
        const __m256 y = mul(sub(c.r, splat(1)), splat(2));
        const __m256i col = clampIndex(_mm256_cvttps_epi32(y), 29);
        const __m256 ty = sub(y, _mm256_cvtepi32_ps(col));
        constexpr int kColumns = 31;
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(row, _mm256_set1_epi32(kColumns)), col);
        __m256 lower[8], upper[8];
        const float* table = &tables.resoStats[reso][0][0][0];
        loadStats(table, _mm256_slli_epi32(at, 2), lower);
        loadStats(table, _mm256_slli_epi32(_mm256_add_epi32(at, _mm256_set1_epi32(kColumns)), 2), upper);
        for (int j = 0; j < 4; ++j) {
            const __m256 low = add(lower[j], mul(ty, sub(lower[4 + j], lower[j])));
            const __m256 high = add(upper[j], mul(ty, sub(upper[4 + j], upper[j])));
            s[j] = add(low, mul(t, sub(high, low)));
        }
    }
    const __m256 rest = sub(splat(1), c.o);
    c.dc = add(mul(c.o, s[0]), mul(rest, s[1]));
    const __m256 variance = sub(add(mul(c.o, s[2]), mul(rest, s[3])), mul(c.dc, c.dc));
    c.gain = div(splat(0.70710677f), _mm256_sqrt_ps(maxOf(variance, splat(0.01f))));
}

// setupShape in every lane: the amount held where the oversampling would be
// outrun, the resonance where its cosine would pass a quarter of the rate.
PD_LANES_AVX2 inline void setupShapeLanes(const PdTables& tables, int shape, __m256 m, __m256 r0, __m256 skew, __m256 u,
                            LaneSetup& c) {
    const __m256 one = splat(1);
    const __m256 mx = maxOf(mul(splat(2.5f), u), splat(0.01f));
    __m256 limit;
    switch (shape) {
        case 0:
        case 1: limit = sub(one, mul(splat(2), mx)); break;
        case 2: limit = div(sub(one, mul(splat(2), mx)), splat(0.8f)); break;
        case 4: limit = sub(one, mul(splat(0.5f), sub(_mm256_sqrt_ps(add(mul(splat(16), mx), one)), one))); break;
        default: limit = one; break;
    }
    m = select(greater(m, limit), maxOf(limit, _mm256_setzero_ps()), m);
    const __m256 o = clampTo(add(splat(0.5f), mul(mul(splat(0.4f), skew), m)), splat(0.1f), splat(0.9f));
    const __m256 r = clampTo(div(splat(0.25f), u), one, r0);

    c.m = m;
    c.r = r;
    c.o = o;
    c.halfOverO = div(splat(0.5f), o);
    c.halfOverRestO = div(splat(0.5f), sub(one, o));
    if (shape == 0 || shape == 1 || shape == 4) {
        c.b = maxOf(splat(1e-4f), div(sub(one, m), splat(2)));
        c.halfOverB = div(splat(0.5f), c.b);
        c.halfOverRestB = div(splat(0.5f), sub(one, c.b));
    }
    if (shape == 2) {
        c.pulseWidth = sub(one, mul(splat(0.8f), m));
        c.pulseScale = div(one, c.pulseWidth);
    }
    if (shape == 3) c.doubleScale = add(m, one);
    if (shape == 4) {
        c.sawPulseWidth = sub(one, mul(splat(0.5f), m));
        c.sawPulseScale = div(one, c.sawPulseWidth);
    }
    if (shape >= 5) {
        c.ratio = add(mul(sub(r, one), m), one);
        c.resoWeight = minOf(one, mul(splat(3), m));
    }
    normaliseLanes(tables, shape, c);
}

PD_LANES_AVX2 inline __m256 sawPhaseLanes(const LaneSetup& c, __m256 x) {
    return select(less(x, c.b), mul(x, c.halfOverB), add(mul(sub(x, c.b), c.halfOverRestB), splat(0.5f)));
}

// PdTables::shape in every lane.
PD_LANES_AVX2 inline __m256 shapeLanes(const float* sine, int shape, const LaneSetup& c, __m256 x) {
    const __m256 one = splat(1);
    const __m256 half = splat(0.5f);
    switch (shape) {
        case 0: return cosineLanes(sine, sawPhaseLanes(c, x));
        case 1: {
            const __m256 first = less(x, c.b);
            const __m256 second = _mm256_and_ps(atLeast(x, half), less(x, add(c.b, half)));
            const __m256 phi = select(first, mul(x, c.halfOverB), add(mul(sub(x, half), c.halfOverB), half));
            const __m256 hold = select(less(x, half), splat(-1), one);
            return select(_mm256_or_ps(first, second), cosineLanes(sine, phi), hold);
        }
        case 2: return select(less(x, c.pulseWidth), cosineLanes(sine, mul(x, c.pulseScale)), one);
        case 3: return cosineLanes(sine, mul(minOf(x, sub(one, x)), c.doubleScale));
        case 4:
            return select(atLeast(x, c.sawPulseWidth), one,
                          cosineLanes(sine, sawPhaseLanes(c, mul(x, c.sawPulseScale))));
        default: {
            __m256 w;
            if (shape == 5) {
                w = sub(one, x);
            } else if (shape == 6) {
                const __m256 centred = sub(mul(splat(2), x), one);
                w = sub(one, _mm256_andnot_ps(splat(-0.0f), centred));
            } else {
                w = select(less(x, half), one, mul(splat(2), sub(one, x)));
            }
            const __m256 plain = cosineLanes(sine, x);
            const __m256 resonant = cosineLanes(sine, mul(x, c.ratio));
            return add(plain, mul(c.resoWeight, sub(sub(one, mul(w, sub(one, resonant))), plain)));
        }
    }
}

// One sub-sample of one shape, brought to zero mean and the sine's RMS.
PD_LANES_AVX2 inline __m256 subSampleLanes(const float* sine, int shape, const LaneSetup& c, __m256 p) {
    const __m256 x = select(less(p, c.o), mul(p, c.halfOverO), add(mul(sub(p, c.o), c.halfOverRestO), splat(0.5f)));
    return mul(sub(shapeLanes(sine, shape, c, x), c.dc), c.gain);
}

// The decimators' symmetric sums over lane rows, oldest first.
PD_LANES_AVX2 inline __m256 halfBand11Lanes(const __m256* x, const float* h) {
    __m256 sum = mul(splat(h[5]), x[5]);
    sum = add(sum, mul(splat(h[4]), add(x[4], x[6])));
    sum = add(sum, mul(splat(h[2]), add(x[2], x[8])));
    return add(sum, mul(splat(h[0]), add(x[0], x[10])));
}
PD_LANES_AVX2 inline __m256 halfBand31Lanes(const __m256* x, const float* h) {
    __m256 sum = mul(splat(h[15]), x[15]);
    for (int j = 0; j < 15; j += 2) sum = add(sum, mul(splat(h[j]), add(x[j], x[30 - j])));
    return sum;
}

PD_LANES_AVX2 inline __m256 laneMask(const bool (&on)[kPdLaneCount]) {
    alignas(32) int32_t bits[kPdLaneCount];
    for (int j = 0; j < kPdLaneCount; ++j) bits[j] = on[j] ? -1 : 0;
    return _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(bits)));
}

// Up to kChunk samples of the lanes; lanes past `count` repeat the first
// voice and are thrown away.
PD_LANES_AVX2 void renderChunk(const PdSettings& settings, const PdTables& tables, const PdLane* lanes, int count, int n) {
    alignas(32) float env[kPdLaneCount], amountNow[kPdLaneCount], resonanceNow[kPdLaneCount], skewNow[kPdLaneCount],
        lastSub[kPdLaneCount], phase[kPdLaneCount], increment[kPdLaneCount], velocityFactor[kPdLaneCount];
    bool attacking[kPdLaneCount], decaying[kPdLaneCount], odd[kPdLaneCount];
    // Each decimator's inputs in lane rows: what the voice kept, then this chunk's.
    alignas(32) float in1[kHistory1 + 4 * kChunk][kPdLaneCount];
    alignas(32) float in2[kHistory2 + 2 * kChunk][kPdLaneCount];
    alignas(32) float out[kChunk][kPdLaneCount];

    const float sens = settings.velocitySens;
    for (int j = 0; j < kPdLaneCount; ++j) {
        const PdLane& lane = lanes[j < count ? j : 0];
        PdVoice& pd = *lane.pd;
        env[j] = pd.env;
        amountNow[j] = pd.amountNow;
        resonanceNow[j] = pd.resonanceNow;
        skewNow[j] = pd.skewNow;
        lastSub[j] = pd.lastSubPhase;
        phase[j] = *lane.phase;
        increment[j] = lane.increment;
        velocityFactor[j] = lane.velocity * sens + 1 - sens;
        // A released voice's envelope fades from wherever it is.
        const PdStage stage = lane.gate ? pd.stage : PdStage::kRelease;
        attacking[j] = stage == PdStage::kAttack;
        decaying[j] = stage == PdStage::kDecay;
        odd[j] = pd.oddCycle != 0;
        const int32_t i1 = pd.index1 & (kHistory1 - 1);
        const int32_t i2 = pd.index2 & (kHistory2 - 1);
        for (int k = 0; k < kHistory1; ++k) in1[k][j] = pd.history1[i1 + k];
        for (int k = 0; k < kHistory2; ++k) in2[k][j] = pd.history2[i2 + k];
    }

    __m256 envV = _mm256_load_ps(env), amountV = _mm256_load_ps(amountNow);
    __m256 resonanceV = _mm256_load_ps(resonanceNow), skewV = _mm256_load_ps(skewNow);
    __m256 lastV = _mm256_load_ps(lastSub), phaseV = _mm256_load_ps(phase);
    __m256 attackM = laneMask(attacking), decayM = laneMask(decaying), oddM = laneMask(odd);
    const __m256 d = _mm256_load_ps(increment);
    const __m256 velocityV = _mm256_load_ps(velocityFactor);
    const __m256 offsets[4] = {_mm256_setzero_ps(), div(d, splat(4)), div(d, splat(2)),
                               div(mul(splat(3), d), splat(4))};
    const __m256 one = splat(1);
    const __m256 smooth = splat(settings.smoothCoef);
    const __m256 sustain = splat(settings.sustain);
    const bool alternate = settings.shape2 >= 0;
    const float* sine = tables.sine;

    // First the recurrences, sample by sample: the envelope, the smoothers
    // and which cycle each sub-sample falls in. What follows depends only on
    // their values, so each later pass runs its samples independently of
    // each other and the processor overlaps their long divisions.
    __m256 amounts[kChunk], resonances[kChunk], skews[kChunk];
    __m256 subPhases[kChunk][4], seconds[kChunk][4];
    bool needs[kChunk][2];
    for (int t = 0; t < n; ++t) {
        // The DCW envelope.
        const __m256 rising = add(envV, splat(settings.attackStep));
        const __m256 top = atLeast(rising, one);
        const __m256 falling = add(sustain, mul(sub(envV, sustain), splat(settings.decayCoef)));
        const __m256 fading = mul(envV, splat(settings.releaseCoef));
        envV = select(attackM, select(top, one, rising), select(decayM, falling, fading));
        decayM = _mm256_or_ps(decayM, _mm256_and_ps(attackM, top));
        attackM = _mm256_andnot_ps(top, attackM);

        amountV = add(amountV, mul(sub(splat(settings.amount), amountV), smooth));
        resonanceV = add(resonanceV, mul(sub(splat(settings.resonance), resonanceV), smooth));
        skewV = add(skewV, mul(sub(splat(settings.skew), skewV), smooth));

        amounts[t] =
            clampTo(mul(velocityV, add(mul(splat(settings.envAmount), envV), amountV)), _mm256_setzero_ps(), one);
        __m256 r0 = resonanceV;
        if (settings.resEnv != 0) {
            // The library's own exp2 in each lane, so that every lane rounds as the scalar form does.
            alignas(32) float e[kPdLaneCount];
            _mm256_store_ps(e, mul(mul(envV, splat(settings.resEnv)), splat(4)));
            for (float& x : e) x = std::exp2(x);
            r0 = mul(r0, _mm256_load_ps(e));
        }
        resonances[t] = clampTo(r0, one, splat(16));
        skews[t] = clampTo(skewV, splat(-1), one);

        const __m256 base = wrapUnitLanes(add(add(phaseV, mul(splat(8), d)), splat(0.75f)));
        __m256 needFirst = _mm256_setzero_ps(), needSecond = _mm256_setzero_ps();
        for (int k = 0; k < 4; ++k) {
            __m256 p = add(base, offsets[k]);
            p = select(atLeast(p, one), sub(p, one), p);
            oddM = _mm256_xor_ps(oddM, less(p, lastV));
            lastV = p;
            subPhases[t][k] = p;
            seconds[t][k] = alternate ? oddM : _mm256_setzero_ps();
            needSecond = _mm256_or_ps(needSecond, seconds[t][k]);
            needFirst =
                _mm256_or_ps(needFirst, _mm256_andnot_ps(seconds[t][k], _mm256_castsi256_ps(_mm256_set1_epi32(-1))));
        }
        needs[t][0] = anyLane(needFirst);
        needs[t][1] = anyLane(needSecond);

        phaseV = add(phaseV, d);
        phaseV = select(atLeast(phaseV, one), sub(phaseV, one), phaseV);
    }

    // The shapes heard at each sample, set up. A set-up depends on nothing
    // but the amount, resonance and skew (the increment holds over the
    // chunk), so where all three are the same to the bit as at the sample
    // before, as once the controls and the envelope have settled, the one
    // made there serves again.
    LaneSetup setups[kChunk][2];
    int made[kChunk][2];  // the sample whose set-up each sample plays, -1 none
    for (int t = 0; t < n; ++t) {
        const __m256 m0 = amounts[t], skew = skews[t];
        const bool same = t > 0 && sameBits(m0, amounts[t - 1]) && sameBits(resonances[t], resonances[t - 1]) &&
                          sameBits(skew, skews[t - 1]);
        bool fresh[2];
        for (int i = 0; i < 2; ++i) {
            made[t][i] = same ? made[t - 1][i] : -1;
            fresh[i] = needs[t][i] && made[t][i] < 0;
            if (fresh[i]) made[t][i] = t;
        }
        if (!fresh[0] && !fresh[1]) continue;
        const __m256 o0 = clampTo(add(splat(0.5f), mul(mul(splat(0.4f), skew), m0)), splat(0.1f), splat(0.9f));
        const __m256 u = div(d, mul(splat(2), minOf(o0, sub(one, o0))));
        if (fresh[0]) setupShapeLanes(tables, settings.shape, m0, resonances[t], skew, u, setups[t][0]);
        if (fresh[1]) setupShapeLanes(tables, settings.shape2, m0, resonances[t], skew, u, setups[t][1]);
    }

    // The sub-samples.
    for (int t = 0; t < n; ++t) {
        const bool first = needs[t][0], other = needs[t][1];
        const LaneSetup& setup = setups[first ? made[t][0] : 0][0];
        const LaneSetup& setup2 = setups[other ? made[t][1] : 0][1];
        float* row = in1[kHistory1 + 4 * t];
        for (int k = 0; k < 4; ++k) {
            const __m256 second = seconds[t][k], p = subPhases[t][k];
            const bool usesFirst = first && _mm256_movemask_ps(second) != 0xff;
            const bool usesSecond = other && anyLane(second);
            __m256 v;
            if (usesFirst && usesSecond)
                v = select(second, subSampleLanes(sine, settings.shape2, setup2, p),
                           subSampleLanes(sine, settings.shape, setup, p));
            else if (usesSecond)
                v = subSampleLanes(sine, settings.shape2, setup2, p);
            else
                v = subSampleLanes(sine, settings.shape, setup, p);
            _mm256_store_ps(row + k * kPdLaneCount, v);
        }
    }

    // The decimators: four sub-samples to two, two to one.
    const __m256* x1 = reinterpret_cast<const __m256*>(in1);
    __m256* x2 = reinterpret_cast<__m256*>(in2);
    for (int t = 0; t < n; ++t) {
        x2[kHistory2 + 2 * t] = halfBand11Lanes(x1 + kHistory1 + 4 * t + 2 - 11, tables.halfBand1);
        x2[kHistory2 + 2 * t + 1] = halfBand11Lanes(x1 + kHistory1 + 4 * t + 4 - 11, tables.halfBand1);
        _mm256_store_ps(out[t], halfBand31Lanes(x2 + kHistory2 + 2 * t + 2 - 31, tables.halfBand2));
    }

    _mm256_store_ps(env, envV);
    _mm256_store_ps(amountNow, amountV);
    _mm256_store_ps(resonanceNow, resonanceV);
    _mm256_store_ps(skewNow, skewV);
    _mm256_store_ps(lastSub, lastV);
    _mm256_store_ps(phase, phaseV);
    const int attackBits = _mm256_movemask_ps(attackM), decayBits = _mm256_movemask_ps(decayM);
    const int oddBits = _mm256_movemask_ps(oddM);
    const int total1 = kHistory1 + 4 * n, total2 = kHistory2 + 2 * n;
    for (int j = 0; j < count; ++j) {
        const PdLane& lane = lanes[j];
        PdVoice& pd = *lane.pd;
        pd.env = env[j];
        pd.amountNow = amountNow[j];
        pd.resonanceNow = resonanceNow[j];
        pd.skewNow = skewNow[j];
        pd.lastSubPhase = lastSub[j];
        pd.stage = (attackBits >> j & 1)  ? PdStage::kAttack
                   : (decayBits >> j & 1) ? PdStage::kDecay
                                          : PdStage::kRelease;
        pd.oddCycle = static_cast<uint8_t>(oddBits >> j & 1);
        // The histories go back oldest first, the next write at 0.
        for (int k = 0; k < kHistory1; ++k)
            pd.history1[k] = pd.history1[k + kHistory1] = in1[total1 - kHistory1 + k][j];
        for (int k = 0; k < kHistory2; ++k)
            pd.history2[k] = pd.history2[k + kHistory2] = in2[total2 - kHistory2 + k][j];
        pd.index1 = 0;
        pd.index2 = 0;
        *lane.phase = phase[j];
        for (int t = 0; t < n; ++t) lane.out[t] = out[t][j];
    }
}

#if !defined(__clang__)
#pragma GCC pop_options
#endif
#undef PD_LANES_AVX2

// The processor picks one of these at load time; the call stays in this file
// so that the choice is made here for every caller.
// `chunk` is scratch for eight lanes, made by the caller: clang 14 loses the
// lanes' implicit constructor when it is first used in a versioned function.
__attribute__((target("default"))) void renderLanes(const PdSettings& settings, const PdTables& tables,
                                                    const PdLane* lanes, int count, int n, PdLane*) {
    renderPdVoices(settings, tables, lanes, count, n);
}

// (clang counts a version called only through the dispatcher as unused.)
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
__attribute__((target("avx2"))) void renderLanes(const PdSettings& settings, const PdTables& tables,
                                                 const PdLane* lanes, int count, int n, PdLane* chunk) {
    // One voice alone fills one lane of eight: the plain form is faster
    // there (BM_PdLaneForms times both).
    if (count < 2) {
        renderPdVoices(settings, tables, lanes, count, n);
        return;
    }
    const int used = std::min(count, kPdLaneCount);
    for (int done = 0; done < n; done += kChunk) {
        const int length = std::min(kChunk, n - done);
        for (int j = 0; j < used; ++j) {
            chunk[j] = lanes[j];
            chunk[j].out = lanes[j].out + done;
        }
        renderChunk(settings, tables, chunk, used, length);
    }
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

}  // namespace

void renderPdLanes(const PdSettings& settings, const PdTables& tables, const PdLane* lanes, int count, int n) {
    PdLane chunk[kPdLaneCount];
    renderLanes(settings, tables, lanes, count, n, chunk);
}

}  // namespace corvalune
