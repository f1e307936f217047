#include "engine/filters/filter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/core/dsp_math.h"
#include "engine/filters/filter_settling.h"
#include "engine/filters/vox_formants.h"

namespace corvalune {
namespace {

using filter_math::clampf;
using namespace filter_types;

using filter_math::kSqrt2;

// Coefficients of the two all-pass chains whose outputs stay 90 degrees apart.
constexpr float kHilbertA[4] = {0.47940090f, 0.87621850f, 0.97659755f, 0.99749923f};
constexpr float kHilbertB[4] = {0.16175850f, 0.73302889f, 0.94534963f, 0.99059916f};

// One trapezoidal state-variable stage; returns the low-pass, leaves the
// band-pass in bp.
inline float svf(float a1, float a2, float a3, float& ic1, float& ic2, float x, float& bp) {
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

void FilterVoice::setCoefficients(int32_t filterType, float cutoff, float resonance, float position, float maxCutoff,
                                  float sampleRate, float keyTrack) {
    type = filterType;

    if (filterType == kVox) {
        wet = clampf(keyTrack, 0, 1);
        const VoxPlace place = voxPlace(resonance, position, sampleRate);
        float tangent[3];
        for (int j = 0; j < 3; ++j) tangent[j] = std::tan(place.tangentArgument[j]);
        setVoxFormants(formant, place, tangent);
        return;
    }

    if (filterType == kAllPass) {
        const float theta = 2 * kPi * (position - std::floor(position));
        cosTheta = std::cos(theta);
        sinTheta = std::sin(theta);
        return;
    }

    setLowPassCoefficients(*this, cutoff, resonance, maxCutoff, sampleRate);
    const float r = clampf(resonance, 0, 1);
    // The gain of the peak and shelves; the other types have none.
    const float A = filterType >= kPeak ? std::pow(10.0f, (r - 0.5f) * 36 / 40) : 1.0f;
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
    if (s.fromRest) startAtRest(s, x);
    if (c.type == kVox) {
        float y = 0;
        for (int j = 0; j < 3; ++j) {
            const FormantCoefficients& f = c.formant[j];
            float bp;
            svf(f.a1, f.a2, f.a2 * f.a2 / f.a1, s.formantState[j][0], s.formantState[j][1], x, bp);
            y += f.k * bp * f.gain;
        }
        y *= 4;
        return c.wet < 1 ? x + (y - x) * c.wet : y;
    }

    if (c.type == kAllPass) {
        const float a = allPassChain(kHilbertA, s.hilbertA, x);
        const float b = allPassChain(kHilbertB, s.hilbertB, x);
        const float y = s.delayedA * c.cosTheta - b * c.sinTheta;
        s.delayedA = a;
        return y;
    }

    const float a1 = 1 / ((c.k + c.g) * c.g + 1);
    const float a2 = c.g * a1;
    const float a3 = c.g * a2;
    float bp;
    const float lp = svf(a1, a2, a3, s.ic1, s.ic2, x, bp);
    if (c.type == kLp24) {
        const float b1 = 1 / ((kSqrt2 + c.g) * c.g + 1);
        const float b2 = c.g * b1;
        const float b3 = c.g * b2;
        float bp2;
        return svf(b1, b2, b3, s.ic3, s.ic4, lp, bp2);
    }
    return c.m0 * x + c.m1 * bp + c.m2 * lp;
}

namespace {

// Lane kernels: independent filters of one type side by side, one per lane of
// a float vector V (four lanes in SSE, eight in AVX2). Each lane computes every
// sample exactly as tick computes it (the vector operations round like the
// scalar ones); the filters' recursions are latency-bound, and a register of
// them fills the time one would wait. Unused lanes run on zeros. The kernels
// inline into their caller, so the AVX2 caller builds them in AVX2.
typedef float F4 __attribute__((vector_size(16)));
typedef float F8 __attribute__((vector_size(32)));

#define LANE_INLINE inline __attribute__((always_inline))
// Eight-lane values never cross a call (every kernel inlines into the AVX2
// caller), so the calling convention of AVX values does not matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

constexpr int kLaneBlock = 64;

template <class V>
constexpr int kLanesOf = static_cast<int>(sizeof(V) / sizeof(float));

template <class V>
LANE_INLINE V splat(float x) {
    V v;
    for (int l = 0; l < kLanesOf<V>; ++l) v[l] = x;
    return v;
}

// One state-variable stage on a register of lanes: returns the low-pass,
// leaves the band-pass in bp.
template <class V>
LANE_INLINE V svfLanes(V a1, V a2, V a3, V& ic1, V& ic2, V x, V& bp) {
    const V d = x - ic2;
    bp = a1 * ic1 + a2 * d;
    const V lp = ic2 + a2 * ic1 + a3 * d;
    ic1 = splat<V>(2) * bp - ic1;
    ic2 = splat<V>(2) * lp - ic2;
    return lp;
}

template <bool kTwoStages, class V>
struct SvfLanes {
    V k, g, a1, a2, a3, b1, b2, b3, m0, m1, m2, s1, s2, s3, s4;

    LANE_INLINE void load(int l, const FilterVoice& c, const FilterChannel& s) {
        k[l] = c.k;
        g[l] = c.g;
        m0[l] = c.m0;
        m1[l] = c.m1;
        m2[l] = c.m2;
        s1[l] = s.ic1;
        s2[l] = s.ic2;
        s3[l] = s.ic3;
        s4[l] = s.ic4;
    }
    // The stages' coefficients of every lane at once, as tick works them out.
    LANE_INLINE void prepare(int) {
        a1 = splat<V>(1) / ((k + g) * g + splat<V>(1));
        a2 = g * a1;
        a3 = g * a2;
        b1 = splat<V>(1) / ((splat<V>(kSqrt2) + g) * g + splat<V>(1));
        b2 = g * b1;
        b3 = g * b2;
    }
    // One sample of every lane.
    LANE_INLINE V step(V x) {
        V bp;
        const V lp = svfLanes(a1, a2, a3, s1, s2, x, bp);
        if constexpr (kTwoStages) {
            V bp2;
            return svfLanes(b1, b2, b3, s3, s4, lp, bp2);
        } else {
            return m0 * x + m1 * bp + m2 * lp;
        }
    }
    LANE_INLINE void run(V* x, int n) {
        for (int t = 0; t < n; ++t) x[t] = step(x[t]);
    }
    LANE_INLINE void store(int l, FilterChannel& s) const {
        s.ic1 = s1[l];
        s.ic2 = s2[l];
        if constexpr (kTwoStages) {
            s.ic3 = s3[l];
            s.ic4 = s4[l];
        }
    }
};

template <class V>
struct VoxLanes {
    static constexpr int kLanes = kLanesOf<V>;
    V a1[3], a2[3], a3[3], weight[3], gain[3], s1[3], s2[3];
    // The fields beside the states in a row of eight, put back as they came.
    V beside[2];
    V wet;
    int used;
    V y[kLaneBlock];

    LANE_INLINE void load(int l, const FilterVoice& c, const FilterChannel& s) {
        for (int j = 0; j < 3; ++j) {
            const FormantCoefficients& f = c.formant[j];
            a1[j][l] = f.a1;
            a2[j][l] = f.a2;
            weight[j][l] = f.k;
            gain[j][l] = f.gain;
            s1[j][l] = s.formantState[j][0];
            s2[j][l] = s.formantState[j][1];
        }
        wet[l] = c.wet;
    }
    // Lanes left unused divide 0 by 1, not by 0.
    LANE_INLINE void prepare(int count) {
        used = count;
        for (int j = 0; j < 3; ++j) {
            for (int l = used; l < kLanes; ++l) a1[j][l] = 1;
            a3[j] = a2[j] * a2[j] / a1[j];
        }
    }
    // One sample's formants, before the wet mix.
    // (svfLanes' steps, with the states doubled by `two`: see opaqueTwo.
    // Called through svfLanes with `two` passed in, the pairs measured 2 %
    // slower, so the steps stand here written out.)
    LANE_INLINE V formants(V x, V two) {
        V sum{};
        for (int j = 0; j < 3; ++j) {
            const V d = x - s2[j];
            const V bp = a1[j] * s1[j] + a2[j] * d;
            const V lp = s2[j] + a2[j] * s1[j] + a3[j] * d;
            s1[j] = two * bp - s1[j];
            s2[j] = two * lp - s2[j];
            sum += weight[j] * bp * gain[j];
        }
        return sum * splat<V>(4);
    }
    // A 2 the compiler cannot see: doubled by it, a value is doubled by the
    // multipliers, where the compiler would add it to itself. Both are exact,
    // so the bits are the same; but the formants have more additions than
    // products, and the adders, not the recursions' latency, are what a
    // sample of them waits on.
    // (The scalar is what passes through the empty statement: a register of
    // eight lanes does not, where the statement's function is not built for
    // AVX.)
    static LANE_INLINE V opaqueTwo() {
        float two = 2;
        asm("" : "+x"(two));
        return splat<V>(two);
    }
    // How a register's lanes take the formants: every used lane mixing them
    // with what it hears, every one taking them alone, or lanes that differ,
    // which keep the formants in y through the block and mix one by one.
    enum Mix { kAllMix, kNoMix, kLaneMix };
    LANE_INLINE Mix mix() const {
        int mixing = 0;
        for (int l = 0; l < used; ++l) mixing += wet[l] < 1;
        return mixing == used ? kAllMix : mixing == 0 ? kNoMix : kLaneMix;
    }
    // Sample t's formants, out, as the lanes take them (w: the wet amounts).
    template <Mix kMix>
    LANE_INLINE void put(V* x, int t, V out, V w) {
        if constexpr (kMix == kAllMix)
            x[t] = x[t] + (out - x[t]) * w;
        else if constexpr (kMix == kNoMix)
            x[t] = out;
        else
            y[t] = out;
    }
    template <Mix kMix>
    LANE_INLINE void finish(V* x, int n) {
        if constexpr (kMix == kLaneMix)
            for (int t = 0; t < n; ++t)
                for (int l = 0; l < kLanes; ++l) {
                    const float in = x[t][l];
                    const float out = y[t][l];
                    x[t][l] = wet[l] < 1 ? in + (out - in) * wet[l] : out;
                }
    }
    template <Mix kMix>
    LANE_INLINE void runAs(V* x, int n) {
        const V w = wet;
        const V two = opaqueTwo();
        for (int t = 0; t < n; ++t) put<kMix>(x, t, formants(x[t], two), w);
        finish<kMix>(x, n);
    }
    LANE_INLINE void run(V* x, int n) {
        switch (mix()) {
            case kAllMix: runAs<kAllMix>(x, n); break;
            case kNoMix: runAs<kNoMix>(x, n); break;
            default: runAs<kLaneMix>(x, n); break;
        }
    }
    // Two registers side by side, a sample of each in turn: each register's
    // recursions wait on its own last sample, and the other's work fills that
    // wait. Each lane's arithmetic is run's.
    template <Mix kMixA, Mix kMixB>
    static LANE_INLINE void runPairAs(VoxLanes& a, V* xa, VoxLanes& b, V* xb, int n) {
        const V wa = a.wet, wb = b.wet;
        const V two = opaqueTwo();
        for (int t = 0; t < n; ++t) {
            const V outA = a.formants(xa[t], two);
            const V outB = b.formants(xb[t], two);
            a.template put<kMixA>(xa, t, outA, wa);
            b.template put<kMixB>(xb, t, outB, wb);
        }
        a.template finish<kMixA>(xa, n);
        b.template finish<kMixB>(xb, n);
    }
    template <Mix kMixA>
    static LANE_INLINE void runPairWith(VoxLanes& a, V* xa, VoxLanes& b, V* xb, int n) {
        switch (b.mix()) {
            case kAllMix: runPairAs<kMixA, kAllMix>(a, xa, b, xb, n); break;
            case kNoMix: runPairAs<kMixA, kNoMix>(a, xa, b, xb, n); break;
            default: runPairAs<kMixA, kLaneMix>(a, xa, b, xb, n); break;
        }
    }
    static LANE_INLINE void runPair(VoxLanes& a, V* xa, VoxLanes& b, V* xb, int n) {
        switch (a.mix()) {
            case kAllMix: runPairWith<kAllMix>(a, xa, b, xb, n); break;
            case kNoMix: runPairWith<kNoMix>(a, xa, b, xb, n); break;
            default: runPairWith<kLaneMix>(a, xa, b, xb, n); break;
        }
    }
    LANE_INLINE void store(int l, FilterChannel& s) const {
        for (int j = 0; j < 3; ++j) {
            s.formantState[j][0] = s1[j][l];
            s.formantState[j][1] = s2[j][l];
        }
    }
};

template <class V>
struct AllPassLanes {
    // The sections work in z^-2, so even and odd samples form two sequences
    // that never meet: each sample reads and renews the (x, y) pair of its
    // parity, and no state has to move along. [0] serves the next sample (two
    // back: x[n-2], y[n-2]), [1] the one after it. A section's input is the
    // output of the one before, so only the first section's input is held of
    // its own: the others' are their neighbours' outputs (which halves the
    // states the lanes move through memory every sample).
    struct Pairs {
        V in, y[4];
    };
    Pairs chainA[2], chainB[2];
    V delayed, cosTheta, sinTheta;

    // A section's stored state (x[n-1], x[n-2], y[n-1], y[n-2]) as the pairs
    // hold it.
    template <class P>
    static LANE_INLINE auto& held(P& p, int section, int k) {
        auto& pair = p[(k & 1) == 0 ? 1 : 0];
        return k >= 2 ? pair.y[section] : section == 0 ? pair.in : pair.y[section - 1];
    }
    // False for the stored inputs that are the section before's outputs.
    static constexpr bool ownState(int section, int k) { return k >= 2 || section == 0; }
    LANE_INLINE void load(int l, const FilterVoice& c, const FilterChannel& s) {
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                if (ownState(j, k)) {
                    held(chainA, j, k)[l] = s.hilbertA[j][k];
                    held(chainB, j, k)[l] = s.hilbertB[j][k];
                }
        delayed[l] = s.delayedA;
        cosTheta[l] = c.cosTheta;
        sinTheta[l] = c.sinTheta;
    }
    static LANE_INLINE V chain(const float (&a)[4], Pairs& p, V u) {
        // Each section's input two back: the first's own, then the outputs
        // two back of the section before.
        V inBack = p.in;
        p.in = u;
        for (int j = 0; j < 4; ++j) {
            const V yBack = p.y[j];
            const V y = splat<V>(a[j]) * (u + yBack) - inBack;
            p.y[j] = y;
            inBack = yBack;
            u = y;
        }
        return u;
    }
    LANE_INLINE void run(V* x, int n) {
        if (n <= 0) return;
        V d = delayed;
        const auto sample = [&](int t, int parity) __attribute__((always_inline)) {
            const V ya = chain(kHilbertA, chainA[parity], x[t]);
            const V yb = chain(kHilbertB, chainB[parity], x[t]);
            x[t] = d * cosTheta - yb * sinTheta;
            d = ya;
        };
        int t = 0;
        for (; t + 1 < n; t += 2) {
            sample(t, 0);
            sample(t + 1, 1);
        }
        if (t < n) {
            sample(t, 0);
            // The sample after an odd run takes the other parity's pair.
            std::swap(chainA[0], chainA[1]);
            std::swap(chainB[0], chainB[1]);
        }
        delayed = d;
    }
    LANE_INLINE void store(int l, FilterChannel& s) const {
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                s.hilbertA[j][k] = held(chainA, j, k)[l];
                s.hilbertB[j][k] = held(chainB, j, k)[l];
            }
        s.delayedA = delayed[l];
    }
    LANE_INLINE void prepare(int) {}
};

// Two registers' lanes picked by constant indices (clang spells GCC's
// shuffle builtin another way).
template <class V, int... I>
LANE_INLINE V shuffleLanes(V a, V b) {
#if defined(__clang__)
    return __builtin_shufflevector(a, b, I...);
#else
    typedef int Indices __attribute__((vector_size(sizeof(V))));
    return __builtin_shuffle(a, b, Indices{I...});
#endif
}
template <int... I>
LANE_INLINE F8 shuffle8(F8 a, F8 b) {
    return shuffleLanes<F8, I...>(a, b);
}
template <int... I>
LANE_INLINE F4 shuffle4(F4 a, F4 b) {
    return shuffleLanes<F4, I...>(a, b);
}

// Rows become columns: a register's jobs' runs of as many samples become as
// many samples of a register's lanes, and back (the same moves undo
// themselves).
LANE_INLINE void transposeLanes(F8 (&r)[8]) {
    F8 t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = shuffle8<0, 8, 1, 9, 4, 12, 5, 13>(r[i], r[i + 1]);
        t[i + 1] = shuffle8<2, 10, 3, 11, 6, 14, 7, 15>(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4)
        for (int h = 0; h < 2; ++h) {
            u[i + h * 2] = shuffle8<0, 1, 8, 9, 4, 5, 12, 13>(t[i + h], t[i + h + 2]);
            u[i + h * 2 + 1] = shuffle8<2, 3, 10, 11, 6, 7, 14, 15>(t[i + h], t[i + h + 2]);
        }
    for (int i = 0; i < 4; ++i) {
        r[i] = shuffle8<0, 1, 2, 3, 8, 9, 10, 11>(u[i], u[i + 4]);
        r[i + 4] = shuffle8<4, 5, 6, 7, 12, 13, 14, 15>(u[i], u[i + 4]);
    }
}
LANE_INLINE void transposeLanes(F4 (&r)[4]) {
    const F4 t0 = shuffle4<0, 4, 1, 5>(r[0], r[1]), t1 = shuffle4<2, 6, 3, 7>(r[0], r[1]);
    const F4 t2 = shuffle4<0, 4, 1, 5>(r[2], r[3]), t3 = shuffle4<2, 6, 3, 7>(r[2], r[3]);
    r[0] = shuffle4<0, 1, 4, 5>(t0, t2);
    r[1] = shuffle4<2, 3, 6, 7>(t0, t2);
    r[2] = shuffle4<0, 1, 4, 5>(t1, t3);
    r[3] = shuffle4<2, 3, 6, 7>(t1, t3);
}

// The lanes' coefficients and states move in and out of the filters as rows
// of fields that lie next to each other: one load or store per lane and a
// transpose, where moving each field of each lane on its own cost more than
// the filtering of a short block. The fields must stay neighbours.
static_assert(offsetof(FilterVoice, k) == offsetof(FilterVoice, g) + sizeof(float) &&
              offsetof(FilterVoice, m0) == offsetof(FilterVoice, k) + sizeof(float) &&
              offsetof(FilterVoice, m1) == offsetof(FilterVoice, m0) + sizeof(float) &&
              offsetof(FilterVoice, m2) == offsetof(FilterVoice, m1) + sizeof(float) &&
              offsetof(FilterVoice, g) + 8 * sizeof(float) <= sizeof(FilterVoice));
static_assert(offsetof(FilterVoice, cosTheta) == offsetof(FilterVoice, wet) + sizeof(float) &&
              offsetof(FilterVoice, sinTheta) == offsetof(FilterVoice, cosTheta) + sizeof(float) &&
              offsetof(FilterVoice, wet) + 4 * sizeof(float) <= sizeof(FilterVoice));
static_assert(offsetof(FilterChannel, ic2) == offsetof(FilterChannel, ic1) + sizeof(float) &&
              offsetof(FilterChannel, ic3) == offsetof(FilterChannel, ic2) + sizeof(float) &&
              offsetof(FilterChannel, ic4) == offsetof(FilterChannel, ic3) + sizeof(float) &&
              offsetof(FilterChannel, hilbertB) == offsetof(FilterChannel, hilbertA) + 16 * sizeof(float));

template <class T, class Owner>
LANE_INLINE T* fieldsAt(Owner* owner, size_t offset) {
    using Byte = std::conditional_t<std::is_const_v<Owner>, const char, char>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(owner) + offset);
}

// Runs of floats as whole registers wherever they lie (a memcpy into a
// register's variable went through the stack).
typedef float F8Run __attribute__((vector_size(32), aligned(4), may_alias));
typedef float F4Run __attribute__((vector_size(16), aligned(4), may_alias));

// Eight fields of every lane from each lane's run of eight floats.
LANE_INLINE void loadColumns(const char* const (&rows)[8], size_t offset, F8 (&fields)[8]) {
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l) fields[l] = *reinterpret_cast<const F8Run*>(rows[l] + offset);
    transposeLanes(fields);
}
// And back, into the first `count` lanes' runs.
LANE_INLINE void storeColumns(F8 (&fields)[8], char* const (&rows)[8], size_t offset, int count) {
    transposeLanes(fields);
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l)
        if (l < count) *reinterpret_cast<F8Run*>(rows[l] + offset) = fields[l];
}

// Four fields of every lane from each lane's run of four floats: lanes l and
// l + 4 share a register, and a 4x4 transpose in each half sorts them (the
// same moves sort them back).
LANE_INLINE void transposeQuads(F8 (&r)[4]) {
    const F8 t0 = shuffle8<0, 8, 1, 9, 4, 12, 5, 13>(r[0], r[1]), t1 = shuffle8<0, 8, 1, 9, 4, 12, 5, 13>(r[2], r[3]);
    const F8 t2 = shuffle8<2, 10, 3, 11, 6, 14, 7, 15>(r[0], r[1]),
             t3 = shuffle8<2, 10, 3, 11, 6, 14, 7, 15>(r[2], r[3]);
    r[0] = shuffle8<0, 1, 8, 9, 4, 5, 12, 13>(t0, t1);
    r[1] = shuffle8<2, 3, 10, 11, 6, 7, 14, 15>(t0, t1);
    r[2] = shuffle8<0, 1, 8, 9, 4, 5, 12, 13>(t2, t3);
    r[3] = shuffle8<2, 3, 10, 11, 6, 7, 14, 15>(t2, t3);
}
LANE_INLINE void loadQuads(const char* const (&rows)[8], size_t offset, F8 (&fields)[4]) {
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) {
        const F4 low = *reinterpret_cast<const F4Run*>(rows[l] + offset);
        const F4 high = *reinterpret_cast<const F4Run*>(rows[l + 4] + offset);
        fields[l] = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    transposeQuads(fields);
}
LANE_INLINE void storeQuads(F8 (&fields)[4], char* const (&rows)[8], size_t offset, int count) {
    transposeQuads(fields);
#pragma GCC unroll 4
    for (int l = 0; l < 4; ++l) {
        if (l < count)
            *reinterpret_cast<F4Run*>(rows[l] + offset) = __builtin_shufflevector(fields[l], fields[l], 0, 1, 2, 3);
        if (l + 4 < count)
            *reinterpret_cast<F4Run*>(rows[l + 4] + offset) = __builtin_shufflevector(fields[l], fields[l], 4, 5, 6, 7);
    }
}

// A register's filters and states in and out of their lanes: lane by lane in
// general, in rows for the eight-lane kernels below.
template <class Lanes, int kLanes>
LANE_INLINE void loadLanes(Lanes& lanes, const FilterVoice* const (&filters)[kLanes],
                           const FilterChannel* const (&states)[kLanes]) {
    for (int l = 0; l < kLanes; ++l) lanes.load(l, *filters[l], *states[l]);
}
template <class Lanes, int kLanes>
LANE_INLINE void storeLanes(const Lanes& lanes, FilterChannel* const (&states)[kLanes], int count) {
    for (int l = 0; l < count; ++l) lanes.store(l, *states[l]);
}

template <class Row, class Owner, int kLanes>
LANE_INLINE void rowsOf(Owner* const (&owners)[kLanes], Row* (&rows)[kLanes]) {
    for (int l = 0; l < kLanes; ++l) rows[l] = fieldsAt<Row>(owners[l], 0);
}

template <bool kTwoStages>
LANE_INLINE void loadLanes(SvfLanes<kTwoStages, F8>& lanes, const FilterVoice* const (&filters)[8],
                           const FilterChannel* const (&states)[8]) {
    const char* rows[8];
    rowsOf(filters, rows);
    F8 c[8];
    loadColumns(rows, offsetof(FilterVoice, g), c);
    lanes.g = c[0];
    lanes.k = c[1];
    lanes.m0 = c[2];
    lanes.m1 = c[3];
    lanes.m2 = c[4];
    rowsOf(states, rows);
    F8 s[4];
    loadQuads(rows, offsetof(FilterChannel, ic1), s);
    lanes.s1 = s[0];
    lanes.s2 = s[1];
    lanes.s3 = s[2];
    lanes.s4 = s[3];
}
// (A single stage writes back the second stage's states as it found them.)
template <bool kTwoStages>
LANE_INLINE void storeLanes(const SvfLanes<kTwoStages, F8>& lanes, FilterChannel* const (&states)[8], int count) {
    char* rows[8];
    rowsOf(states, rows);
    F8 s[4] = {lanes.s1, lanes.s2, lanes.s3, lanes.s4};
    storeQuads(s, rows, offsetof(FilterChannel, ic1), count);
}

LANE_INLINE void loadLanes(AllPassLanes<F8>& lanes, const FilterVoice* const (&filters)[8],
                           const FilterChannel* const (&states)[8]) {
    const char* rows[8];
    rowsOf(filters, rows);
    F8 c[4];
    loadQuads(rows, offsetof(FilterVoice, wet), c);
    lanes.cosTheta = c[1];
    lanes.sinTheta = c[2];
    rowsOf(states, rows);
    // Rows of two sections, x[n-1], x[n-2], y[n-1], y[n-2] each.
    for (int half = 0; half < 4; ++half) {
        F8 s[8];
        loadColumns(rows, offsetof(FilterChannel, hilbertA) + half * 8 * sizeof(float), s);
        auto& chain = half < 2 ? lanes.chainA : lanes.chainB;
        for (int f = 0; f < 8; ++f)
            if (AllPassLanes<F8>::ownState((half & 1) * 2 + f / 4, f % 4))
                AllPassLanes<F8>::held(chain, (half & 1) * 2 + f / 4, f % 4) = s[f];
    }
    for (int l = 0; l < 8; ++l) lanes.delayed[l] = states[l]->delayedA;
}
LANE_INLINE void storeLanes(const AllPassLanes<F8>& lanes, FilterChannel* const (&states)[8], int count) {
    char* rows[8];
    rowsOf(states, rows);
    for (int half = 0; half < 4; ++half) {
        F8 s[8];
        const auto& chain = half < 2 ? lanes.chainA : lanes.chainB;
        for (int f = 0; f < 8; ++f) s[f] = AllPassLanes<F8>::held(chain, (half & 1) * 2 + f / 4, f % 4);
        storeColumns(s, rows, offsetof(FilterChannel, hilbertA) + half * 8 * sizeof(float), count);
    }
    for (int l = 0; l < count; ++l) states[l]->delayedA = lanes.delayed[l];
}

static_assert(offsetof(FilterVoice, wet) == offsetof(FilterVoice, formant) + sizeof(FilterVoice::formant) &&
              sizeof(FormantCoefficients) == 4 * sizeof(float) &&
              offsetof(FilterVoice, formant) + 16 * sizeof(float) <= sizeof(FilterVoice));
static_assert(offsetof(FilterChannel, formantState) == offsetof(FilterChannel, ic4) + sizeof(float) &&
              sizeof(FilterChannel::formantState) == 6 * sizeof(float));

// Each formant's a1, a2, k and gain, then the wet amount; the states in a row
// of eight from ic3 (the two in front of them carried through).
LANE_INLINE void loadLanes(VoxLanes<F8>& lanes, const FilterVoice* const (&filters)[8],
                           const FilterChannel* const (&states)[8]) {
    const char* rows[8];
    rowsOf(filters, rows);
    F8 c[2][8];
    loadColumns(rows, offsetof(FilterVoice, formant), c[0]);
    loadColumns(rows, offsetof(FilterVoice, formant) + 2 * sizeof(FormantCoefficients), c[1]);
    for (int j = 0; j < 3; ++j) {
        const F8* f = &c[j / 2][(j % 2) * 4];
        lanes.a1[j] = f[0];
        lanes.a2[j] = f[1];
        lanes.weight[j] = f[2];
        lanes.gain[j] = f[3];
    }
    lanes.wet = c[1][4];
    rowsOf(states, rows);
    F8 r[8];
    loadColumns(rows, offsetof(FilterChannel, ic3), r);
    lanes.beside[0] = r[0];
    lanes.beside[1] = r[1];
    for (int j = 0; j < 3; ++j) {
        lanes.s1[j] = r[2 + 2 * j];
        lanes.s2[j] = r[3 + 2 * j];
    }
}
LANE_INLINE void storeLanes(const VoxLanes<F8>& lanes, FilterChannel* const (&states)[8], int count) {
    char* rows[8];
    rowsOf(states, rows);
    F8 r[8] = {lanes.beside[0], lanes.beside[1]};
    for (int j = 0; j < 3; ++j) {
        r[2 + 2 * j] = lanes.s1[j];
        r[3 + 2 * j] = lanes.s2[j];
    }
    storeColumns(r, rows, offsetof(FilterChannel, ic3), count);
}

// The job of a lane left unused: a filter at rest on a state of its own, so
// that every lane holds a number without clearing the lanes beforehand. The
// lanes' lists of jobs run on past their count with it, so that a register's
// jobs are read without a test per lane; its state is read, never written
// back.
FilterVoice restFilter;
FilterChannel restChannel;
const FilterJob kRestJob{&restFilter, &restChannel, nullptr, &restFilter, &restChannel};
// How far past its count a list of jobs runs: the lanes of two registers.
constexpr int kRestJobs = 16;

// What an unused lane hears.
constexpr float kSilentBlock[kLaneBlock] = {};

// Where a register's lanes take a block's samples from and put them back:
// each job's buffer from `start`; an unused lane hears silence, and what it
// gives back goes to `discard`.
template <int kLanes>
struct LaneRows {
    const float* from[kLanes];
    float* to[kLanes];

    LANE_INLINE LaneRows(const FilterJob* const* jobs, int count, int start, float* discard) {
        for (int l = 0; l < kLanes; ++l) {
            float* x = jobs[l]->x;
            const bool used = l < count;
            from[l] = used ? x + start : kSilentBlock;
            to[l] = used ? x + start : discard;
        }
    }
};

// Samples [from, to) into lanes and back, one lane at a time.
template <class V>
LANE_INLINE void gatherLanes(const LaneRows<kLanesOf<V>>& rows, int from, int to, V* x) {
    for (int t = from; t < to; ++t)
        for (int l = 0; l < kLanesOf<V>; ++l) x[t][l] = rows.from[l][t];
}
template <class V>
LANE_INLINE void scatterLanes(const LaneRows<kLanesOf<V>>& rows, int from, int to, const V* x) {
    for (int l = 0; l < kLanesOf<V>; ++l)
        for (int t = from; t < to; ++t) rows.to[l][t] = x[t][l];
}

// A register's lanes take whole runs of as many samples with one load per
// job and a transpose; the samples past the last whole run move one by one.
template <class V>
LANE_INLINE void gatherRuns(const LaneRows<kLanesOf<V>>& rows, int m, V* x) {
    constexpr int kLanes = kLanesOf<V>;
    for (int t = 0; t + kLanes <= m; t += kLanes) {
        V r[kLanes];
        if constexpr (kLanes == 8) {
#pragma GCC unroll 8
            for (int l = 0; l < kLanes; ++l) r[l] = *reinterpret_cast<const F8Run*>(rows.from[l] + t);
        } else {
            for (int l = 0; l < kLanes; ++l) std::memcpy(&r[l], rows.from[l] + t, sizeof r[l]);
        }
        transposeLanes(r);
        for (int i = 0; i < kLanes; ++i) x[t + i] = r[i];
    }
}
template <class V>
LANE_INLINE void scatterRuns(const LaneRows<kLanesOf<V>>& rows, int m, const V* x) {
    constexpr int kLanes = kLanesOf<V>;
    for (int t = 0; t + kLanes <= m; t += kLanes) {
        V r[kLanes];
        for (int i = 0; i < kLanes; ++i) r[i] = x[t + i];
        transposeLanes(r);
        if constexpr (kLanes == 8) {
#pragma GCC unroll 8
            for (int l = 0; l < kLanes; ++l) *reinterpret_cast<F8Run*>(rows.to[l] + t) = r[l];
        } else {
            for (int l = 0; l < kLanes; ++l) std::memcpy(rows.to[l] + t, &r[l], sizeof r[l]);
        }
    }
}

// A register's lanes take the jobs' filters and states (the second filters'
// of chained jobs if `second`), unused lanes those of the job at rest;
// `results` are where the first `count` states go back.
template <class Lanes, int kLanes>
LANE_INLINE void loadRegister(Lanes& lanes, const FilterJob* const* jobs, int count, bool second,
                              FilterChannel* (&results)[kLanes]) {
    const FilterVoice* filters[kLanes];
    const FilterChannel* states[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        filters[l] = second ? jobs[l]->thenFilter : jobs[l]->filter;
        states[l] = results[l] = second ? jobs[l]->thenState : jobs[l]->state;
    }
    if constexpr (kLanes == 8) {
        loadLanes(lanes, filters, states);
    } else {
        for (int l = 0; l < kLanes; ++l) lanes.load(l, *filters[l], *states[l]);
    }
    lanes.prepare(count);
}

// Kernels that step a sample at a time; the others run a block at a time.
template <class Lanes, class V>
concept SteppedLanes = requires(Lanes lanes, V x) { lanes.step(x); };

// kRegs registers' filters (and a chain's second filters, `then`) over the
// lanes' samples. Stepped kernels take every register and both filters of a
// chain in the one pass: each filter's recursion waits on its own last
// sample, and the other filters' work fills that wait. Block kernels (Vox)
// take two registers of single jobs side by side.
template <int kRegs, class Lanes, class V>
LANE_INLINE void runBlock(Lanes (&lanes)[kRegs], Lanes (&then)[kRegs], bool chained, V (&x)[kRegs][kLaneBlock],
                          int n) {
    if constexpr (SteppedLanes<Lanes, V>) {
        if (chained) {
            for (int t = 0; t < n; ++t)
#pragma GCC unroll 2
                for (int r = 0; r < kRegs; ++r) x[r][t] = then[r].step(lanes[r].step(x[r][t]));
        } else {
            for (int t = 0; t < n; ++t)
#pragma GCC unroll 2
                for (int r = 0; r < kRegs; ++r) x[r][t] = lanes[r].step(x[r][t]);
        }
    } else if constexpr (kRegs == 2) {
        Lanes::runPair(lanes[0], x[0], lanes[1], x[1], n);
    } else {
        static_assert(kRegs == 1);
        lanes[0].run(x[0], n);
        if (chained) then[0].run(x[0], n);
    }
}

// (The second register is loaded and run under the same test; the compiler
// cannot always see that and warns of a use before it is set.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Up to kRegs registers of jobs through one lane kernel, in runs of
// kLaneBlock samples; chained jobs take their second filters on the lanes as
// they stand, without moving the samples out and back in between. Every
// register but the last is full; the list of jobs runs on past `count` with
// the job at rest.
template <class Lanes, class V, int kRegs = 1>
LANE_INLINE void runLanesInline(const FilterJob* const* jobs, int count, int n) {
    constexpr int kLanes = kLanesOf<V>;
    // (Chains run a register at a time: see runGroup.)
    const bool chained = kRegs == 1 && jobs[0]->thenFilter != nullptr;
    Lanes lanes[kRegs], then[kRegs];
    int used[kRegs];
    FilterChannel* results[kRegs][kLanes];
    FilterChannel* thenResults[kRegs][kLanes];
    for (int r = 0; r < kRegs; ++r) {
        used[r] = r + 1 < kRegs ? kLanes : count - r * kLanes;
        loadRegister(lanes[r], jobs + r * kLanes, used[r], false, results[r]);
        if (chained) loadRegister(then[r], jobs + r * kLanes, used[r], true, thenResults[r]);
    }
    V x[kRegs][kLaneBlock];
    float discard[kLaneBlock];
    for (int start = 0; start < n; start += kLaneBlock) {
        const int m = n - start < kLaneBlock ? n - start : kLaneBlock;
        const int whole = m - m % kLanes;
        for (int r = 0; r < kRegs; ++r) {
            const LaneRows<kLanes> rows(jobs + r * kLanes, used[r], start, discard);
            gatherRuns(rows, m, x[r]);
            gatherLanes(rows, whole, m, x[r]);
        }
        runBlock<kRegs>(lanes, then, chained, x, m);
        for (int r = 0; r < kRegs; ++r) {
            const LaneRows<kLanes> rows(jobs + r * kLanes, used[r], start, discard);
            scatterRuns(rows, m, x[r]);
            scatterLanes(rows, whole, m, x[r]);
        }
    }
    for (int r = 0; r < kRegs; ++r) {
        storeLanes(lanes[r], results[r], used[r]);
        if (chained) storeLanes(then[r], thenResults[r], used[r]);
    }
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Each kernel keeps a function and a stack frame of its own, as the lanes'
// buffers are large (all in one frame, the voice render measured slower).
template <class Lanes, class V>
__attribute__((noinline)) void runLanes(const FilterJob* const* jobs, int count, int n) {
    runLanesInline<Lanes, V>(jobs, count, n);
}
template <class Lanes, int kRegs = 1>
__attribute__((noinline, target("avx2"))) void runLanesWide(const FilterJob* const* jobs, int count, int n) {
    runLanesInline<Lanes, F8, kRegs>(jobs, count, n);
}

template <class V>
LANE_INLINE void runType(int32_t type, const FilterJob* const* jobs, int count, int n) {
    if constexpr (kLanesOf<V> == 8) {
        // (Vox too: with its samples and states moved as rows, not through
        // the stack, eight lanes run it faster than four.)
        if (type == kVox)
            runLanesWide<VoxLanes<V>>(jobs, count, n);
        else if (type == kAllPass)
            runLanesWide<AllPassLanes<V>>(jobs, count, n);
        else if (type == kLp24)
            runLanesWide<SvfLanes<true, V>>(jobs, count, n);
        else
            runLanesWide<SvfLanes<false, V>>(jobs, count, n);
    } else if (type == kVox) {
        runLanes<VoxLanes<V>, V>(jobs, count, n);
    } else if (type == kAllPass) {
        runLanes<AllPassLanes<V>, V>(jobs, count, n);
    } else if (type == kLp24) {
        runLanes<SvfLanes<true, V>, V>(jobs, count, n);
    } else {
        runLanes<SvfLanes<false, V>, V>(jobs, count, n);
    }
}

// A type's jobs (all chained or all single), a register at a time; in eight
// lanes single state-variable jobs take two registers at a time where there
// are more than one holds, and single Vox jobs too (kVoxPairs). (A chain
// already has two filters to step side by side; two registers of chains hold
// more states than the processor has registers, and measured slower than one
// register after the other. Vox chains run their two filters one after the
// other, but two registers of them, a filter of each side by side, took more
// instructions and measured no faster on the heaviest patch that has them.)
template <class V, bool kVoxPairs>
LANE_INLINE void runGroup(int32_t type, const FilterJob* const* group, int size, int n) {
    constexpr int kLanes = kLanesOf<V>;
    int at = 0;
    if constexpr (kLanes == 8) {
        if (kVoxPairs && type == kVox && group[0]->thenFilter == nullptr)
            for (; size - at > kLanes; at += 2 * kLanes)
                runLanesWide<VoxLanes<V>, 2>(group + at, size - at < 2 * kLanes ? size - at : 2 * kLanes, n);
        if (type != kVox && type != kAllPass && group[0]->thenFilter == nullptr)
            for (; size - at > kLanes; at += 2 * kLanes) {
                const int count = size - at < 2 * kLanes ? size - at : 2 * kLanes;
                if (type == kLp24)
                    runLanesWide<SvfLanes<true, V>, 2>(group + at, count, n);
                else
                    runLanesWide<SvfLanes<false, V>, 2>(group + at, count, n);
            }
    }
    for (; at < size; at += kLanes) runType<V>(type, group + at, size - at < kLanes ? size - at : kLanes, n);
}

// Lanes share a kernel, so the jobs gather by type, and chained jobs apart
// from single ones; their order does not matter.
template <class V, bool kVoxPairs = true>
LANE_INLINE void runJobs(const FilterJob* jobs, int count, int n) {
    const FilterJob* group[kMaxFilterJobs + kRestJobs];
    count = count < kMaxFilterJobs ? count : kMaxFilterJobs;
    if (count <= 0) return;
    // A voice's jobs are mostly of one kind (its sources' filters set alike):
    // then they run in their own order without sorting.
    const int32_t firstType = jobs[0].filter->type;
    const bool firstChained = jobs[0].thenFilter != nullptr;
    bool oneKind = true;
    for (int j = 0; j < count; ++j) {
        if (jobs[j].state->fromRest) startAtRest(*jobs[j].state, jobs[j].x[0]);
        oneKind = oneKind && jobs[j].filter->type == firstType && (jobs[j].thenFilter != nullptr) == firstChained;
        group[j] = &jobs[j];
    }
    if (oneKind) {
        for (int j = count; j < count + kRestJobs; ++j) group[j] = &kRestJob;
        runGroup<V, kVoxPairs>(firstType, group, count, n);
        return;
    }
    bool done[kMaxFilterJobs] = {};
    for (int first = 0; first < count; ++first) {
        if (done[first]) continue;
        const int32_t type = jobs[first].filter->type;
        const bool chained = jobs[first].thenFilter != nullptr;
        int size = 0;
        for (int j = first; j < count; ++j)
            if (!done[j] && jobs[j].filter->type == type && (jobs[j].thenFilter != nullptr) == chained) {
                group[size++] = &jobs[j];
                done[j] = true;
            }
        for (int j = size; j < size + kRestJobs; ++j) group[j] = &kRestJob;
        runGroup<V, kVoxPairs>(type, group, size, n);
    }
}

}  // namespace

void processFilterJobsPlain(const FilterJob* jobs, int count, int n) { runJobs<F4>(jobs, count, n); }

__attribute__((target("avx2"))) void processFilterJobsLanes(const FilterJob* jobs, int count, int n) {
    runJobs<F8>(jobs, count, n);
}

__attribute__((target("avx2"))) void processFilterJobsLanesVoxSingly(const FilterJob* jobs, int count, int n) {
    runJobs<F8, false>(jobs, count, n);
}

__attribute__((target("default"))) void processFilterJobs(const FilterJob* jobs, int count, int n) {
    processFilterJobsPlain(jobs, count, n);
}

__attribute__((target("avx2"))) void processFilterJobs(const FilterJob* jobs, int count, int n) {
    processFilterJobsLanes(jobs, count, n);
}

void FilterBatch::run(int n) {
    processFilterJobs(first.at, firstCount, n);
    processFilterJobs(second.at, secondCount, n);
    for (int k = 0; k < joinCount; ++k)
        for (int t = 0; t < n; ++t) joins[k].x[t] = joins[k].x[t] + joins[k].y[t];
    firstCount = secondCount = joinCount = 0;
}

float filterPair(FilterVoice& a, FilterVoice& b, int32_t routing, int channel, float x) {
    if (a.bypass) return b.bypass ? x : FilterVoice::tick(b, b.channel[channel], x);
    const float ya = FilterVoice::tick(a, a.channel[channel], x);
    if (b.bypass) return ya;
    if (routing == 1) return ya + FilterVoice::tick(b, b.channel[channel], x);
    return FilterVoice::tick(b, b.channel[channel], ya);
}

void filterPairStereo(FilterVoice& a, FilterVoice& b, int32_t routing, float& left, float& right) {
    left = filterPair(a, b, routing, 0, left);
    right = filterPair(a, b, routing, 1, right);
}

}  // namespace corvalune
