#include "engine/sources/air_source.h"

#include "engine/core/dsp_math.h"
#include "engine/core/lane_transpose.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvalune {

void setAirFrequency(AirVoice& air, float frequency, float sampleRate) {
    const float top = 0.45f * sampleRate;
    float f = frequency;
    if (!(f >= 30.0f)) f = 30.0f;  // NaN too
    if (f > top) f = top;
    air.hpCoef = std::exp(-2 * kPi * f / sampleRate);
    air.svfG = std::tan(kPi * f / sampleRate);
    air.grainStep = 2 * f / sampleRate;
    // Set from a frequency, they no longer follow any tuning.
    air.tuned = AirTuning{};
}

void tuneAir(AirVoice& air, const AirControls& controls, float semitones, float sampleRate) {
    // Equal inputs give equal coefficients (a zero of either sign gives the
    // same powers), so equality of values is enough; NaN never matches.
    const AirTuning inputs{controls.colour, controls.track, semitones, sampleRate};
    const AirTuning& was = air.tuned;
    if (inputs.colour == was.colour && inputs.track == was.track && inputs.semitones == was.semitones &&
        inputs.sampleRate == was.sampleRate)
        return;
    const float f = 300.0f * std::pow(26.666666f, controls.colour) * std::exp2(semitones * controls.track / 12);
    setAirFrequency(air, f, sampleRate);
    air.tuned = inputs;
}

void renderAirBlock(AirVoice& air, int type, const float* white, float* out, int n) {
    // A local copy, as for the envelopes; the type is chosen once.
    AirVoice a = air;
    switch (type) {
        case kAirPink:
            for (int t = 0; t < n; ++t) out[t] = airPink(a, white[t]);
            break;
        case kAirBreath: {
            const BreathGains gains = breathGains(a.svfG);
            for (int t = 0; t < n; ++t) out[t] = airBreath(a, white[t], gains);
            break;
        }
        case kAirGrain:
            for (int t = 0; t < n; ++t) out[t] = airGrain(a, white[t]);
            break;
        default:
            for (int t = 0; t < n; ++t) out[t] = airWhite(a, white[t]);
            break;
    }
    air = a;
}

namespace {

constexpr int kAirLanes = 8;
// Samples whose lanes are turned into runs together.
constexpr int kAirRun = 16;
static_assert(kAirRun % kAirLanes == 0);
// The fewest sources rendered side by side.
constexpr int kAirLanesFrom = 4;

void airBlocksPlain(AirVoice* const* airs, const int* types, const float* white, float* const* out, int count, int n) {
    for (int l = 0; l < count; ++l) renderAirBlock(*airs[l], types[l], white, out[l], n);
}

// One source per lane. Every lane runs every type's filter, each step the
// same operation in the same order as the type's sample function; a lane
// keeps the output of its own type and, at the end, hands back only the
// states its type moves, so the other types' filters leave no trace.
__attribute__((target("avx2"))) void airLanes(AirVoice* const* airs, const int* types, const float* white,
                                               float* const* out, int count, int n) {
    alignas(32) float hpCoef[kAirLanes] = {}, a1[kAirLanes] = {}, a2[kAirLanes] = {}, a3[kAirLanes] = {},
                      step[kAirLanes] = {}, hp[kAirLanes] = {}, s1[kAirLanes] = {}, s2[kAirLanes] = {},
                      held[kAirLanes] = {}, phase[kAirLanes] = {}, p0[kAirLanes] = {}, p1[kAirLanes] = {},
                      p2[kAirLanes] = {};
    alignas(32) int32_t pinkLane[kAirLanes] = {}, breathLane[kAirLanes] = {}, grainLane[kAirLanes] = {};
    for (int l = 0; l < count; ++l) {
        const AirVoice& a = *airs[l];
        const BreathGains gains = breathGains(a.svfG);
        hpCoef[l] = a.hpCoef;
        a1[l] = gains.a1;
        a2[l] = gains.a2;
        a3[l] = gains.a3;
        step[l] = a.grainStep;
        hp[l] = a.hpState;
        s1[l] = a.svfS1;
        s2[l] = a.svfS2;
        held[l] = a.held;
        phase[l] = a.grainPhase;
        p0[l] = a.pink[0];
        p1[l] = a.pink[1];
        p2[l] = a.pink[2];
        pinkLane[l] = types[l] == kAirPink ? -1 : 0;
        breathLane[l] = types[l] == kAirBreath ? -1 : 0;
        grainLane[l] = types[l] == kAirGrain ? -1 : 0;
    }
    const __m256 isPink = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(pinkLane)));
    const __m256 isBreath = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(breathLane)));
    const __m256 isGrain = _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(grainLane)));
    const __m256 coef = _mm256_load_ps(hpCoef), g1 = _mm256_load_ps(a1), g2 = _mm256_load_ps(a2),
                 g3 = _mm256_load_ps(a3), grainStep = _mm256_load_ps(step);
    __m256 hpState = _mm256_load_ps(hp), svfS1 = _mm256_load_ps(s1), svfS2 = _mm256_load_ps(s2),
           heldValue = _mm256_load_ps(held), grainPhase = _mm256_load_ps(phase), pink0 = _mm256_load_ps(p0),
           pink1 = _mm256_load_ps(p1), pink2 = _mm256_load_ps(p2);
    const __m256 one = _mm256_set1_ps(1), two = _mm256_set1_ps(2);
    for (int start = 0; start < n; start += kAirRun) {
        const int m = std::min(kAirRun, n - start);
        alignas(32) float lanes[kAirRun][kAirLanes];
        for (int t = 0; t < m; ++t) {
            const __m256 w = _mm256_set1_ps(white[start + t]);
            // Pink's own filter, then the high-pass White and Pink share.
            pink0 = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.99765f), pink0),
                                  _mm256_mul_ps(_mm256_set1_ps(0.099046f), w));
            pink1 = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.963f), pink1),
                                  _mm256_mul_ps(_mm256_set1_ps(0.2965164f), w));
            pink2 = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.57f), pink2),
                                  _mm256_mul_ps(_mm256_set1_ps(1.0526913f), w));
            const __m256 pinkX = _mm256_mul_ps(
                _mm256_set1_ps(0.5f), _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(pink0, pink1), pink2),
                                                    _mm256_mul_ps(_mm256_set1_ps(0.1848f), w)));
            const __m256 x = _mm256_blendv_ps(w, pinkX, isPink);
            hpState = _mm256_add_ps(x, _mm256_mul_ps(coef, _mm256_sub_ps(hpState, x)));
            const __m256 highPassed = _mm256_sub_ps(x, hpState);
            // Breath.
            const __m256 w3 = _mm256_sub_ps(w, svfS2);
            const __m256 w1 = _mm256_add_ps(_mm256_mul_ps(g1, svfS1), _mm256_mul_ps(g2, w3));
            const __m256 w2 = _mm256_add_ps(_mm256_add_ps(svfS2, _mm256_mul_ps(g2, svfS1)), _mm256_mul_ps(g3, w3));
            svfS1 = _mm256_sub_ps(_mm256_mul_ps(two, w1), svfS1);
            svfS2 = _mm256_sub_ps(_mm256_mul_ps(two, w2), svfS2);
            const __m256 breath = _mm256_mul_ps(_mm256_set1_ps(1.6f), w1);
            // Grain: where the phase passes 1 it wraps and holds this sample.
            grainPhase = _mm256_add_ps(grainPhase, grainStep);
            const __m256 wraps = _mm256_cmp_ps(grainPhase, one, _CMP_GE_OQ);
            grainPhase = _mm256_blendv_ps(grainPhase, _mm256_sub_ps(grainPhase, one), wraps);
            heldValue = _mm256_blendv_ps(heldValue, w, wraps);
            const __m256 grain = _mm256_mul_ps(_mm256_set1_ps(0.6f), heldValue);
            const __m256 y =
                _mm256_blendv_ps(_mm256_blendv_ps(highPassed, breath, isBreath), grain, isGrain);
            _mm256_store_ps(lanes[t], y);
        }
        // Eight samples of every lane at a time turned into each source's run.
        for (int b = 0; b < m; b += kAirLanes) {
            const int k = std::min(kAirLanes, m - b);
            __m256 r[kAirLanes];
            for (int t = 0; t < kAirLanes; ++t) r[t] = t < k ? _mm256_load_ps(lanes[b + t]) : _mm256_setzero_ps();
            transposeLanes8(r);
            for (int l = 0; l < count; ++l) {
                float* dst = out[l] + start + b;
                if (k == kAirLanes) {
                    _mm256_storeu_ps(dst, r[l]);
                } else {
                    alignas(32) float run[kAirLanes];
                    _mm256_store_ps(run, r[l]);
                    std::copy(run, run + k, dst);
                }
            }
        }
    }
    _mm256_store_ps(hp, hpState);
    _mm256_store_ps(s1, svfS1);
    _mm256_store_ps(s2, svfS2);
    _mm256_store_ps(held, heldValue);
    _mm256_store_ps(phase, grainPhase);
    _mm256_store_ps(p0, pink0);
    _mm256_store_ps(p1, pink1);
    _mm256_store_ps(p2, pink2);
    for (int l = 0; l < count; ++l) {
        AirVoice& a = *airs[l];
        switch (types[l]) {
            case kAirPink:
                a.pink[0] = p0[l];
                a.pink[1] = p1[l];
                a.pink[2] = p2[l];
                a.hpState = hp[l];
                break;
            case kAirBreath:
                a.svfS1 = s1[l];
                a.svfS2 = s2[l];
                break;
            case kAirGrain:
                a.grainPhase = phase[l];
                a.held = held[l];
                break;
            default:
                a.hpState = hp[l];
                break;
        }
    }
}

__attribute__((target("default"))) void airBlocks(AirVoice* const* airs, const int* types, const float* white,
                                                  float* const* out, int count, int n) {
    airBlocksPlain(airs, types, white, out, count, n);
}

// Every lane runs all four types' filters: below four sources the one by one
// form is faster.
__attribute__((target("avx2"))) void airBlocks(AirVoice* const* airs, const int* types, const float* white,
                                               float* const* out, int count, int n) {
    if (count < kAirLanesFrom) {
        airBlocksPlain(airs, types, white, out, count, n);
        return;
    }
    for (int at = 0; at < count; at += kAirLanes)
        airLanes(airs + at, types + at, white, out + at, std::min(kAirLanes, count - at), n);
}

}  // namespace

void renderAirBlocks(AirVoice* const* airs, const int* types, const float* white, float* const* out, int count,
                     int n) {
    airBlocks(airs, types, white, out, count, n);
}

}  // namespace corvalune
