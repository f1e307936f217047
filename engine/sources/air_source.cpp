#include "engine/sources/air_source.h"

#include "engine/core/dsp_math.h"
#include "engine/core/lane_transpose.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// The fields an AirVoice starts with, in order: eight floats, one row of the
// lanes' records.
enum AirField { kHpCoef, kSvfG, kGrainStep, kHpState, kSvfS1, kSvfS2, kHeld, kGrainPhase };
static_assert(offsetof(AirVoice, hpCoef) == kHpCoef * sizeof(float));
static_assert(offsetof(AirVoice, svfG) == kSvfG * sizeof(float));
static_assert(offsetof(AirVoice, grainStep) == kGrainStep * sizeof(float));
static_assert(offsetof(AirVoice, hpState) == kHpState * sizeof(float));
static_assert(offsetof(AirVoice, svfS1) == kSvfS1 * sizeof(float));
static_assert(offsetof(AirVoice, svfS2) == kSvfS2 * sizeof(float));
static_assert(offsetof(AirVoice, held) == kHeld * sizeof(float));
static_assert(offsetof(AirVoice, grainPhase) == kGrainPhase * sizeof(float));

void airBlocksPlain(AirVoice* const* airs, const int* types, const float* white, float* const* out, int count, int n) {
    for (int l = 0; l < count; ++l) renderAirBlock(*airs[l], types[l], white, out[l], n);
}

// One source per lane. Every lane runs every type's filter, each step the
// same operation in the same order as the type's sample function; a lane
// keeps the output of its own type and, at the end, hands back only the
// states its type moves, so the other types' filters leave no trace.
__attribute__((target("avx2"))) void airLanes(AirVoice* const* airs, const int* types, const float* white,
                                              float* const* out, int count, int n) {
    // The first eight fields of every source's record, one record a row,
    // turned into one field a row.
    __m256 record[kAirLanes];
    for (int l = 0; l < kAirLanes; ++l) record[l] = l < count ? _mm256_loadu_ps(&airs[l]->hpCoef) : _mm256_setzero_ps();
    transposeLanes8(record);
    alignas(32) float p0[kAirLanes] = {}, p1[kAirLanes] = {}, p2[kAirLanes] = {};
    alignas(32) int32_t pinkLane[kAirLanes] = {}, breathLane[kAirLanes] = {}, grainLane[kAirLanes] = {};
    for (int l = 0; l < count; ++l) {
        const AirVoice& a = *airs[l];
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
    const __m256 one = _mm256_set1_ps(1), two = _mm256_set1_ps(2);
    // breathGains, lane by lane.
    const __m256 g = record[kSvfG];
    const __m256 g1 =
        _mm256_div_ps(one, _mm256_add_ps(one, _mm256_mul_ps(g, _mm256_add_ps(g, _mm256_set1_ps(kBreathDamping)))));
    const __m256 g2 = _mm256_mul_ps(g, g1), g3 = _mm256_mul_ps(g, g2);
    const __m256 coef = record[kHpCoef], grainStep = record[kGrainStep];
    __m256 hpState = record[kHpState], svfS1 = record[kSvfS1], svfS2 = record[kSvfS2], heldValue = record[kHeld],
           grainPhase = record[kGrainPhase], pink0 = _mm256_load_ps(p0), pink1 = _mm256_load_ps(p1),
           pink2 = _mm256_load_ps(p2);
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
            const __m256 pinkX =
                _mm256_mul_ps(_mm256_set1_ps(0.5f), _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(pink0, pink1), pink2),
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
            const __m256 y = _mm256_blendv_ps(_mm256_blendv_ps(highPassed, breath, isBreath), grain, isGrain);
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
    // Each lane's record takes back only the states its own type moves.
    const __m256 highPassType =
        _mm256_andnot_ps(_mm256_or_ps(isBreath, isGrain), _mm256_castsi256_ps(_mm256_set1_epi32(-1)));
    record[kHpState] = _mm256_blendv_ps(record[kHpState], hpState, highPassType);
    record[kSvfS1] = _mm256_blendv_ps(record[kSvfS1], svfS1, isBreath);
    record[kSvfS2] = _mm256_blendv_ps(record[kSvfS2], svfS2, isBreath);
    record[kHeld] = _mm256_blendv_ps(record[kHeld], heldValue, isGrain);
    record[kGrainPhase] = _mm256_blendv_ps(record[kGrainPhase], grainPhase, isGrain);
    transposeLanes8(record);
    for (int l = 0; l < count; ++l) _mm256_storeu_ps(&airs[l]->hpCoef, record[l]);
    _mm256_store_ps(p0, pink0);
    _mm256_store_ps(p1, pink1);
    _mm256_store_ps(p2, pink2);
    for (int l = 0; l < count; ++l) {
        if (types[l] != kAirPink) continue;
        AirVoice& a = *airs[l];
        a.pink[0] = p0[l];
        a.pink[1] = p1[l];
        a.pink[2] = p2[l];
    }
}

}  // namespace

// (Named, as clang counts a version reached only through the dispatcher as
// unused in an unnamed namespace.)
namespace air_lanes_detail {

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

}  // namespace air_lanes_detail

void renderAirBlocks(AirVoice* const* airs, const int* types, const float* white, float* const* out, int count, int n) {
    air_lanes_detail::airBlocks(airs, types, white, out, count, n);
}

}  // namespace corvalune
