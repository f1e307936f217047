#include "engine/filters/low_pass_lanes.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/dsp_math.h"
#include "engine/core/exp2_lanes.h"
#include "engine/core/tangent_lanes.h"
#include "engine/filters/filter_settling.h"

namespace corvalune {
namespace {

// A settled filter's bypass and coefficients written back, as
// settleVoiceFilter writes them.
inline void finish(const LowPassLanes& in, int i, bool shut, float k, float g) {
    FilterVoice& filter = *in.filter[i];
    filter.bypass = shut;
    // A low-pass that stood open comes back at rest on what it hears.
    const bool wasOpen = filter.stoodOpen;
    filter.stoodOpen = shut;
    if (wasOpen && !shut) filter.channel[0].fromRest = filter.channel[1].fromRest = 1;
    if (shut) return;
    filter.type = in.unit[i]->type;
    filter.k = k;
    filter.g = g;
    filter.m0 = 0;
    filter.m1 = 0;
    filter.m2 = 1;
}

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
inline Float4 splat(float x) { return Float4{x, x, x, x}; }
// clampf in each lane: max(lo, x) keeps x when x is not a number, as
// clampf's comparisons do, and min(hi, .) likewise.
inline Float4 clampLanes(Float4 x, Float4 lo, Float4 hi) {
    return reinterpret_cast<Float4>(_mm_min_ps(reinterpret_cast<__m128>(hi),
                                               _mm_max_ps(reinterpret_cast<__m128>(lo), reinterpret_cast<__m128>(x))));
}

}  // namespace

// (The powers read what the loop before them writes, every lane of it; the
// compiler cannot see that and warns of a use before it is set. Zeroing a
// row of every voice's lanes first cost more than a few filters' settling.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void settleLowPassLanes(LowPassLanes& in, float extraOctaves, float maxCutoff, float sampleRate) {
    constexpr int kW = LowPassLanes::kWidth;
    const int count = in.count;
    constexpr int kCap = LowPassLanes::kCapacity;
    alignas(16) float level[kCap], cutoffOffset[kCap], keyOffset[kCap], envOffset[kCap], resOffset[kCap];
    alignas(16) int32_t resModulated[kCap];
    alignas(16) float exponent[kCap], scale[kCap], k[kCap], arg[kCap], g[kCap];
    alignas(16) int32_t bypass[kCap];
    for (int i = 0; i < count; ++i) {
        const FilterUnit& u = *in.unit[i];
        FilterVoice& f = *in.filter[i];
        f.envelope.advance(u.rates);
        level[i] = f.envelope.level;
        cutoffOffset[i] = u.cutoffOffset;
        keyOffset[i] = u.keyOffset;
        envOffset[i] = u.envelopeOffset;
        resOffset[i] = u.resonanceOffset;
        resModulated[i] = u.resonanceModulated ? -1 : 0;
    }
    // Unused lanes work on zeros and are never read.
    int padded = count;
    for (; padded % kW != 0; ++padded) {
        level[padded] = cutoffOffset[padded] = keyOffset[padded] = envOffset[padded] = resOffset[padded] = 0;
        in.cutoff[padded] = in.resonance[padded] = in.keyTrack[padded] = in.envelopeAmount[padded] = 0;
        in.noteSemitones[padded] = 0;
        resModulated[padded] = 0;
    }
    const auto load = [](const float* p) {
        Float4 x;
        std::memcpy(&x, p, sizeof x);
        return x;
    };
    const auto store = [](float* p, Float4 x) { std::memcpy(p, &x, sizeof x); };
    const Float4 zero = splat(0), one = splat(1), minusOne = splat(-1);
    for (int i = 0; i < padded; i += kW) {
        const Float4 key = clampLanes(load(in.keyTrack + i) + load(keyOffset + i), zero, one);
        const Float4 env = clampLanes(load(in.envelopeAmount + i) + load(envOffset + i), minusOne, one) * splat(8);
        const Float4 keyOctaves = load(in.noteSemitones + i) * key / splat(12);
        store(exponent + i, env * load(level + i) + keyOctaves + load(cutoffOffset + i) + splat(extraOctaves));
    }
    exp2Lanes(exponent, scale, padded);
    const Float4 open = splat(0.995f * maxCutoff), top = splat(maxCutoff), bottom = splat(20);
    for (int i = 0; i < padded; i += kW) {
        const Float4 cutoff = load(in.cutoff + i) * load(scale + i);
        Int4 modulated;
        std::memcpy(&modulated, resModulated + i, sizeof modulated);
        const Float4 res0 = load(in.resonance + i);
        const Float4 res = modulated != 0 ? clampLanes(res0 + load(resOffset + i), zero, one) : res0;
        const Int4 open4 = cutoff >= open;
        std::memcpy(bypass + i, &open4, sizeof open4);
        const Float4 r = clampLanes(res, zero, one);
        store(k + i, (one - r) * splat(filter_math::kSqrt2) + splat(0.04f));
        const Float4 fc = !(cutoff >= bottom) ? bottom : top < cutoff ? top : cutoff;
        store(arg + i, splat(kPi) * fc / splat(sampleRate));
    }
    tangentLanes(arg, g, padded);
    for (int i = 0; i < count; ++i) finish(in, i, bypass[i] != 0, k[i], g[i]);
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace corvalune
