#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "engine/core/dsp_math.h"
#include "engine/core/lane_taps.h"
#include "engine/core/lane_transpose.h"
#include "engine/sources/fm_algorithms.h"
#include "engine/sources/fm_source.h"

// The six-operator FM source: the per-source set-up at every control tick, the
// per-voice tuning, and the operator pass of the voice render.

namespace corvalune {
namespace {

constexpr float kLn1000 = 6.9078f;
constexpr float kMaxStep = 0.45f;

// Modulator ratios are pulled off the harmonic series by these amounts as
// "FM harmonics" rises; irrational offsets make the result inharmonic.
constexpr float kHarmonicsOffset[kFmOperatorCount] = {0, 0.414f, -0.293f, 0.732f, 1.236f, -0.382f};

// sin(2 pi x) from the 2049-point sine table with linear interpolation, at
// frac(x) x 2048. Scaling before wrapping is exact (a power of two), and so is
// taking the whole part off the scaled position, so the read lands on frac(x)
// x 2048 without the rounding that wrapping a negative x first can add. It is
// kept to one short chain of operations because the operators of one sample
// wait on each other.
inline float operatorSine(const float* sine, float x) {
    float y = x * 2048.0f;
    if (!(std::fabs(y) < 1073741824.0f)) y = 0;  // far out of any real range, or NaN
    int32_t k = static_cast<int32_t>(y);
    k -= static_cast<int32_t>(static_cast<float>(k) > y);  // floor, also below 0
    const float u = y - static_cast<float>(k);
    k &= 2047;
    return sine[k] + u * (sine[k + 1] - sine[k]);
}

}  // namespace

// One operator's sub-block without feedback: x holds its phases with the
// modulation added and becomes its output. The samples do not depend on each
// other, so where the processor has AVX2 eight of them read the table at once;
// every lane does exactly the scalar operations (the build never fuses a
// multiply and an add), so the output is the same on every processor.
void fmOperatorBlockPlain(const float* sine, float* x, const float* level, float gain, int n) {
    for (int t = 0; t < n; ++t) x[t] = operatorSine(sine, x[t]) * gain * level[t];
}

namespace {

// operatorSine for eight phases at once, lane by lane the same operations.
__attribute__((target("avx2"), always_inline)) inline __m256 operatorSineLanes(const float* sine, __m256 x) {
    const __m256 limit = _mm256_set1_ps(1073741824.0f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 y = _mm256_mul_ps(x, _mm256_set1_ps(2048.0f));
    y = _mm256_and_ps(y, _mm256_cmp_ps(_mm256_and_ps(y, magnitude), limit, _CMP_LT_OQ));
    // The floor of a float held below 2^30 is the whole number the scalar
    // form reaches by truncating and stepping down, exactly; adding 0 gives
    // its -0 the scalar form's +0.
    const __m256 whole = _mm256_add_ps(_mm256_floor_ps(y), _mm256_setzero_ps());
    const __m256 u = _mm256_sub_ps(y, whole);
    const __m256i k = _mm256_and_si256(_mm256_cvttps_epi32(whole), _mm256_set1_epi32(2047));
    const LaneTapPair s = loadTapPairs(sine, k);
    return _mm256_add_ps(s.at, _mm256_mul_ps(u, _mm256_sub_ps(s.next, s.at)));
}

}  // namespace

__attribute__((target("avx2"))) void fmOperatorBlockLanes(const float* sine, float* x, const float* level, float gain,
                                                          int n) {
    const __m256 g = _mm256_set1_ps(gain);
    int t = 0;
    for (; t + 8 <= n; t += 8) {
        const __m256 v = operatorSineLanes(sine, _mm256_loadu_ps(x + t));
        _mm256_storeu_ps(x + t, _mm256_mul_ps(_mm256_mul_ps(v, g), _mm256_loadu_ps(level + t)));
    }
    fmOperatorBlockPlain(sine, x + t, level + t, gain, n - t);
}

__attribute__((target("default"))) void fmOperatorBlock(const float* sine, float* x, const float* level, float gain,
                                                        int n) {
    fmOperatorBlockPlain(sine, x, level, gain, n);
}

__attribute__((target("avx2"))) void fmOperatorBlock(const float* sine, float* x, const float* level, float gain,
                                                     int n) {
    fmOperatorBlockLanes(sine, x, level, gain, n);
}

namespace {

// Base ratio (or in Fixed mode a frequency in Hz) of a ratio control.
float baseRatio(float control, int ratioMode) {
    const float x = std::clamp(control, 0.0f, 1.0f);
    if (ratioMode == kFmRatioFixed) return std::pow(10000.0f, x);
    const float free = 0.5f * std::exp2(5 * x);
    if (ratioMode != kFmRatioHarmonic) return free;
    return free < 0.75f ? 0.5f : std::round(free);
}

}  // namespace

namespace {

// The same inputs to the last bit, which set up the same settings.
static_assert(sizeof(FmControls) == 3 * sizeof(int32_t) + 9 * sizeof(float), "a new control is compared here too");
bool sameControls(const FmControls& a, const FmControls& b) {
    return a.algorithm == b.algorithm && a.ratioMode == b.ratioMode && a.ownCarrierEnv == b.ownCarrierEnv &&
           sameBits(a.carrierRatio, b.carrierRatio) && sameBits(a.modulatorRatio, b.modulatorRatio) &&
           sameBits(a.index, b.index) && sameBits(a.harmonics, b.harmonics) && sameBits(a.feedback, b.feedback) &&
           sameBits(a.detune, b.detune) && sameBits(a.mix, b.mix) && sameBits(a.modEnv, b.modEnv) &&
           sameBits(a.velocitySens, b.velocitySens);
}

}  // namespace

void setupFmSettings(FmSettings& settings, const FmControls& controls, float rate) {
    if (settings.setUp && sameControls(controls, settings.from) && sameBits(rate, settings.fromRate)) return;
    settings.setUp = true;
    settings.from = controls;
    settings.fromRate = rate;
    settings.algorithm = std::clamp(controls.algorithm, 0, kFmAlgorithmCount - 1);
    settings.fixed = controls.ratioMode == kFmRatioFixed;
    settings.ownCarrierEnv = controls.ownCarrierEnv;
    const FmAlgorithm& a = fmAlgorithms[settings.algorithm];

    const float carrierBase = baseRatio(controls.carrierRatio, controls.ratioMode);
    const float modulatorBase = baseRatio(controls.modulatorRatio, controls.ratioMode);
    const float index = controls.index;
    const float harmonics = controls.harmonics;
    // Guarded so that no control, however it got here, can raise a NaN.
    const float feedback = std::max(0.0f, controls.feedback);
    const float detune = controls.detune;
    const float mix = controls.mix;
    const float modEnv = std::max(0.0f, controls.modEnv);

    const int carrierCount = std::popcount(static_cast<unsigned>(a.carriers & 63));
    const int modulatorCount = kFmOperatorCount - carrierCount;

    int carrierSeen = 0, modulatorSeen = 0;
    for (int j = 0; j < kFmOperatorCount; ++j) {
        const bool carrier = (a.carriers >> j) & 1;
        // Operators pair off within their group, one up and one down, so the
        // detune widens the sound without moving its centre; an odd one out
        // stays in tune.
        const int g = carrier ? carrierSeen++ : modulatorSeen++;
        const int size = carrier ? carrierCount : modulatorCount;
        float cents = 0;
        if (size >= 2 && !(size % 2 == 1 && g == size - 1)) cents = (g % 2 == 0 ? 15 : -15) * detune;
        const float d = std::exp2(cents / 1200);

        if (carrier) {
            settings.factor[j] = d * a.ratio[j] * carrierBase;
            if (carrierCount < 2)
                settings.level[j] = 1;
            else
                settings.level[j] = g == 0 ? std::min(1.0f, 2 * (1 - mix)) : std::min(1.0f, 2 * mix);
            settings.keyScale[j] = 0;
            settings.velocitySens[j] = 0;
        } else {
            settings.factor[j] = d * (1 + kHarmonicsOffset[j] * harmonics) * a.ratio[j] * modulatorBase;
            settings.level[j] = 2 * index * index * a.depth[j];
            settings.keyScale[j] = 0.5f;
            settings.velocitySens[j] = controls.velocitySens;
        }
    }

    // Carriers at one frequency add in amplitude, carriers at different ones in
    // power, so the level stays put as the mix moves whatever the algorithm.
    float power = 0;
    for (int j = 0; j < kFmOperatorCount; ++j) {
        if (!((a.carriers >> j) & 1)) continue;
        bool counted = false;
        for (int k = 0; k < j; ++k)
            if (((a.carriers >> k) & 1) && a.ratio[k] == a.ratio[j]) counted = true;
        if (counted) continue;
        float group = 0;
        for (int k = j; k < kFmOperatorCount; ++k)
            if (((a.carriers >> k) & 1) && a.ratio[k] == a.ratio[j]) group += settings.level[k];
        power += group * group;
    }
    const float norm = std::sqrt(power);
    if (norm > 1e-6f)
        for (int j = 0; j < kFmOperatorCount; ++j)
            if ((a.carriers >> j) & 1) settings.level[j] /= norm;

    settings.feedback = 0.8f * std::pow(feedback, 1.3f);
    const float hold = 0.02f * std::pow(500.0f, modEnv);
    settings.modAttackStep = 1 / (0.001f * rate);
    settings.modDecayCoef = std::exp(-kLn1000 / (hold * rate));
    settings.modSustain = 0.4f * modEnv;
    settings.carAttackStep = 1 / (0.002f * rate);
    settings.carDecayCoef = std::exp(-kLn1000 / (1.5f * hold * rate));
    settings.releaseCoef = std::exp(-kLn1000 / (0.3f * rate));
}

namespace {

// Four operators' (or with `pair`, two operators') rows of a voice or its
// settings, four SSE lanes at a time: every lane does the scalar steps.
inline __m128 loadRow(const float* p, bool pair) {
    return pair ? _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))) : _mm_loadu_ps(p);
}

inline void storeRow(float* p, __m128 x, bool pair) {
    if (pair)
        _mm_storel_pi(reinterpret_cast<__m64*>(p), x);
    else
        _mm_storeu_ps(p, x);
}

// The steps and gains of operators j .. j + 3 (or j, j + 1).
inline void tuneOperatorRow(FmVoice& fm, const FmSettings& settings, int j, bool pair, float increment,
                            float velocity, float rate) {
    const __m128 factor = loadRow(settings.factor + j, pair);
    const __m128 s =
        settings.fixed ? _mm_div_ps(factor, _mm_set1_ps(rate)) : _mm_mul_ps(factor, _mm_set1_ps(increment));
    // An operator above 0.45 x the rate would alias; it falls silent, and
    // so does what it would add to the operators it modulates.
    const __m128 inBand = _mm_cmple_ps(s, _mm_set1_ps(kMaxStep));
    const __m128 sens = loadRow(settings.velocitySens + j, pair);
    const __m128 scale = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(sens, _mm_set1_ps(velocity)), _mm_set1_ps(1.0f)), sens);
    const __m128 gain =
        _mm_mul_ps(_mm_mul_ps(loadRow(settings.level + j, pair), loadRow(fm.keyGain + j, pair)), scale);
    storeRow(fm.step + j, _mm_or_ps(_mm_and_ps(inBand, s), _mm_andnot_ps(inBand, _mm_set1_ps(kMaxStep))), pair);
    storeRow(fm.gain + j, _mm_and_ps(inBand, gain), pair);
}

// The key scaling, worked out again only where the pitch or the operator's
// scale moved, as the plain form does operator by operator.
void updateKeyGains(FmVoice& fm, const FmSettings& settings, float pitch) {
    const float octavesAboveC = pitch > 60 ? (pitch - 60) / 12 : 0.0f;
    const bool samePitch = octavesAboveC == fm.keyGainOctaves;
    fm.keyGainOctaves = octavesAboveC;
    // A held note at unchanged scales, the common case, is seen at once.
    if (samePitch) {
        const int moved =
            _mm_movemask_ps(_mm_cmpneq_ps(loadRow(settings.keyScale, false), loadRow(fm.keyGainScale, false))) |
            (_mm_movemask_ps(_mm_cmpneq_ps(loadRow(settings.keyScale + 4, true), loadRow(fm.keyGainScale + 4, true))) &
             3);
        if (moved == 0) return;
    }
    for (int j = 0; j < kFmOperatorCount; ++j) {
        if (!samePitch || settings.keyScale[j] != fm.keyGainScale[j]) {
            fm.keyGainScale[j] = settings.keyScale[j];
            fm.keyGain[j] = std::exp2(-settings.keyScale[j] * octavesAboveC);
        }
    }
}

}  // namespace

void tuneFmOperatorsPlain(FmVoice& fm, const FmSettings& settings, float increment, float pitch, float velocity,
                          float rate) {
    const float octavesAboveC = pitch > 60 ? (pitch - 60) / 12 : 0.0f;
    const bool samePitch = octavesAboveC == fm.keyGainOctaves;
    fm.keyGainOctaves = octavesAboveC;
    for (int j = 0; j < kFmOperatorCount; ++j) {
        if (!samePitch || settings.keyScale[j] != fm.keyGainScale[j]) {
            fm.keyGainScale[j] = settings.keyScale[j];
            fm.keyGain[j] = std::exp2(-settings.keyScale[j] * octavesAboveC);
        }
        const float s = settings.fixed ? settings.factor[j] / rate : settings.factor[j] * increment;
        // An operator above 0.45 x the rate would alias; it falls silent, and
        // so does what it would add to the operators it modulates.
        if (!(s <= kMaxStep)) {
            fm.step[j] = kMaxStep;
            fm.gain[j] = 0;
            continue;
        }
        const float sens = settings.velocitySens[j];
        fm.step[j] = s;
        fm.gain[j] = settings.level[j] * fm.keyGain[j] * (sens * velocity + 1 - sens);
    }
}

// The same steps four operators at a time, the key scaling checked for all
// six at once.
void tuneFmOperators(FmVoice& fm, const FmSettings& settings, float increment, float pitch, float velocity,
                     float rate) {
    updateKeyGains(fm, settings, pitch);
    static_assert(kFmOperatorCount == 6, "four operators and a pair");
    tuneOperatorRow(fm, settings, 0, false, increment, velocity, rate);
    tuneOperatorRow(fm, settings, 4, true, increment, velocity, rate);
}

void renderFmOperators(FmVoice& fm, const FmSettings& settings, const float* sine, bool voiceReleased, float* out,
                       int n) {
    const FmAlgorithm& a = fmAlgorithms[std::clamp(settings.algorithm, 0, kFmAlgorithmCount - 1)];
    const int feedbackOp = a.feedback;
    const float feedbackScale = 0.5f * settings.feedback;
    const float releaseCoef = settings.releaseCoef;

    // Per operator: whether it is heard, whether it runs its own envelope, and
    // the envelope's attack step, decay coefficient and sustain target.
    bool carrier[kFmOperatorCount], enveloped[kFmOperatorCount];
    float attack[kFmOperatorCount], decay[kFmOperatorCount], target[kFmOperatorCount];
    for (int j = 0; j < kFmOperatorCount; ++j) {
        carrier[j] = (a.carriers >> j) & 1;
        enveloped[j] = !carrier[j] || settings.ownCarrierEnv;
        attack[j] = carrier[j] ? settings.carAttackStep : settings.modAttackStep;
        decay[j] = carrier[j] ? settings.carDecayCoef : settings.modDecayCoef;
        target[j] = carrier[j] ? 0.0f : settings.modSustain;
    }

    // The envelopes and phases of the sub-block first: they hang on nothing
    // but themselves, so the six operators run side by side, one vector lane
    // each (two lanes spare). The operations are the scalar ones, lane by lane.
    alignas(16) float laneEnv[8] = {}, lanePhase[8] = {}, laneStep[8] = {}, laneAttack[8] = {}, laneDecay[8] = {},
                      laneTarget[8] = {};
    alignas(16) int32_t laneStage[8] = {}, laneEnveloped[8] = {};
    bool allDecay = true, allRelease = true;
    for (int j = 0; j < kFmOperatorCount; ++j) {
        // The operator envelopes let go with the voice, whatever their stage.
        const bool released = voiceReleased && enveloped[j];
        const int32_t stage = released ? lane(FmStage::kRelease) : fm.stage[j];
        laneStage[j] = stage;
        laneEnveloped[j] = enveloped[j] ? -1 : 0;
        lanePhase[j] = fm.phase[j];
        laneStep[j] = fm.step[j];
        if (enveloped[j]) {
            laneEnv[j] = fm.env[j];
            laneAttack[j] = attack[j];
            laneDecay[j] = decay[j];
            laneTarget[j] = target[j];
            allDecay = allDecay && stage == lane(FmStage::kDecay);
            allRelease = allRelease && stage != lane(FmStage::kAttack) && stage != lane(FmStage::kDecay);
        } else {
            // A level of 1 that any stage below leaves at exactly 1.
            laneEnv[j] = 1;
            laneDecay[j] = 1;
            laneTarget[j] = 1;
        }
    }
    for (int j = kFmOperatorCount; j < 8; ++j) laneEnv[j] = laneDecay[j] = laneTarget[j] = 1;
    // The feedback operator (never modulated by another, in every routing)
    // is one long chain of dependent steps; it runs in the same loop, where
    // the envelope work fills the time its steps wait on each other.
    const bool feedbackFirst = feedbackOp >= 0 && a.mods[feedbackOp] == 0;
    const float feedbackGain = feedbackOp >= 0 ? fm.gain[feedbackOp] : 0.0f;
    float previous1 = fm.feedbackPrev1, previous2 = fm.feedbackPrev2;
    float feedbackOut[kFmMaxBlock] = {};
    alignas(16) float levelByTime[kFmMaxBlock][8];
    alignas(16) float phaseByTime[kFmMaxBlock][8];
    {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 quiet = _mm_set1_ps(1e-6f);
        const __m128 releaseLane[2] = {_mm_set_ps(releaseCoef, releaseCoef, releaseCoef, releaseCoef),
                                       _mm_set_ps(1, 1, releaseCoef, releaseCoef)};
        const __m128i zero = _mm_setzero_si128();
        const __m128i first = _mm_set1_epi32(1);
        __m128 e[2], p[2], step[2], att[2], dec[2], tgt[2], env[2], rel[2];
        __m128i stage[2];
        for (int h = 0; h < 2; ++h) {
            e[h] = _mm_load_ps(laneEnv + 4 * h);
            p[h] = _mm_load_ps(lanePhase + 4 * h);
            step[h] = _mm_load_ps(laneStep + 4 * h);
            att[h] = _mm_load_ps(laneAttack + 4 * h);
            dec[h] = _mm_load_ps(laneDecay + 4 * h);
            tgt[h] = _mm_load_ps(laneTarget + 4 * h);
            env[h] = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(laneEnveloped + 4 * h)));
            stage[h] = _mm_load_si128(reinterpret_cast<const __m128i*>(laneStage + 4 * h));
            // Lanes without an envelope hold 1 through a release too.
            rel[h] = _mm_or_ps(_mm_and_ps(env[h], releaseLane[h]), _mm_andnot_ps(env[h], one));
        }
        auto select = [](__m128 mask, __m128 a, __m128 b) {
            return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
        };
        auto advance = [&](int t, int h, __m128 next) {
            e[h] = _mm_andnot_ps(_mm_cmplt_ps(next, quiet), next);
            _mm_store_ps(levelByTime[t] + 4 * h, e[h]);
            _mm_store_ps(phaseByTime[t] + 4 * h, p[h]);
            p[h] = _mm_add_ps(p[h], step[h]);
            p[h] = _mm_sub_ps(p[h], _mm_and_ps(_mm_cmpge_ps(p[h], one), one));
            if (h == 1 && feedbackFirst) {
                const float x = phaseByTime[t][feedbackOp];
                const float v = operatorSine(sine, x + feedbackScale * (previous1 + previous2));
                previous2 = previous1;
                previous1 = v;
                feedbackOut[t] = v * feedbackGain * levelByTime[t][feedbackOp];
            }
        };
        // A held or released voice has every envelope in one stage; only
        // a start mixes them.
        if (allDecay) {
            for (int t = 0; t < n; ++t)
                for (int h = 0; h < 2; ++h) advance(t, h, _mm_add_ps(tgt[h], _mm_mul_ps(_mm_sub_ps(e[h], tgt[h]), dec[h])));
        } else if (allRelease) {
            for (int t = 0; t < n; ++t)
                for (int h = 0; h < 2; ++h) advance(t, h, _mm_mul_ps(e[h], rel[h]));
        } else {
            for (int t = 0; t < n; ++t) {
                for (int h = 0; h < 2; ++h) {
                    const __m128 inAttack = _mm_and_ps(env[h], _mm_castsi128_ps(_mm_cmpeq_epi32(stage[h], zero)));
                    const __m128 inDecay = _mm_castsi128_ps(_mm_cmpeq_epi32(stage[h], first));
                    const __m128 attacked = _mm_add_ps(e[h], att[h]);
                    const __m128 decayed = _mm_add_ps(tgt[h], _mm_mul_ps(_mm_sub_ps(e[h], tgt[h]), dec[h]));
                    __m128 next = select(inAttack, attacked, select(inDecay, decayed, _mm_mul_ps(e[h], rel[h])));
                    const __m128 peaked = _mm_and_ps(inAttack, _mm_cmpge_ps(next, one));
                    next = select(peaked, one, next);
                    stage[h] = _mm_sub_epi32(stage[h], _mm_castps_si128(peaked));
                    advance(t, h, next);
                }
            }
        }
        for (int h = 0; h < 2; ++h) {
            _mm_store_ps(laneEnv + 4 * h, e[h]);
            _mm_store_ps(lanePhase + 4 * h, p[h]);
            _mm_store_si128(reinterpret_cast<__m128i*>(laneStage + 4 * h), stage[h]);
        }
    }
    for (int j = 0; j < kFmOperatorCount; ++j) {
        fm.phase[j] = lanePhase[j];
        if (enveloped[j]) fm.env[j] = laneEnv[j];
        fm.stage[j] = laneStage[j];
    }
    // Back to one row per operator, four by four.
    alignas(16) float op[8][kFmMaxBlock];
    alignas(16) float level[8][kFmMaxBlock];
    // A short sub-block runs as a whole one, on zeros past its end: the
    // vector loops then have one fixed length.
    constexpr int kWhole = kFmMaxBlock;
    for (int t = n; t < kWhole; ++t)
        for (int j = 0; j < 8; ++j) levelByTime[t][j] = phaseByTime[t][j] = 0;
    for (int t = 0; t < kWhole; t += 4)
        for (int h = 0; h < 8; h += 4) {
            __m128 r0 = _mm_load_ps(levelByTime[t] + h), r1 = _mm_load_ps(levelByTime[t + 1] + h);
            __m128 r2 = _mm_load_ps(levelByTime[t + 2] + h), r3 = _mm_load_ps(levelByTime[t + 3] + h);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_store_ps(level[h] + t, r0);
            _mm_store_ps(level[h + 1] + t, r1);
            _mm_store_ps(level[h + 2] + t, r2);
            _mm_store_ps(level[h + 3] + t, r3);
            r0 = _mm_load_ps(phaseByTime[t] + h), r1 = _mm_load_ps(phaseByTime[t + 1] + h);
            r2 = _mm_load_ps(phaseByTime[t + 2] + h), r3 = _mm_load_ps(phaseByTime[t + 3] + h);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            _mm_store_ps(op[h] + t, r0);
            _mm_store_ps(op[h + 1] + t, r1);
            _mm_store_ps(op[h + 2] + t, r2);
            _mm_store_ps(op[h + 3] + t, r3);
        }

    // Then each operator's whole sub-block before the next: modulators
    // outrank their targets, so running them from the top has every
    // modulator's sub-block ready when its target needs it, and within one
    // operator the samples do not wait on each other. Every sample gets the
    // same operations in the same order as a sample-by-sample pass.
    alignas(16) float sum[kWhole] = {};
    for (int j = kFmOperatorCount - 1; j >= 0; --j) {
        float* x = op[j];
        for (unsigned m = a.mods[j]; m != 0; m &= m - 1) {
            const float* from = op[std::countr_zero(m)];
            for (int t = 0; t < kWhole; ++t) x[t] += from[t];
        }
        const float gain = fm.gain[j];
        const float* l = level[j];
        if (j == feedbackOp && feedbackFirst) {
            for (int t = 0; t < kWhole; ++t) x[t] = feedbackOut[t];
        } else if (j == feedbackOp) {
            for (int t = 0; t < n; ++t) {
                const float v = operatorSine(sine, x[t] + feedbackScale * (previous1 + previous2));
                previous2 = previous1;
                previous1 = v;
                x[t] = v * gain * l[t];
            }
            for (int t = n; t < kWhole; ++t) x[t] = 0;
        } else {
            fmOperatorBlock(sine, x, l, gain, kWhole);
        }
        if (carrier[j])
            for (int t = 0; t < kWhole; ++t) sum[t] += x[t];
    }
    for (int t = 0; t < n; ++t) out[t] = sum[t];
    fm.feedbackPrev1 = previous1;
    fm.feedbackPrev2 = previous2;
}

// Voices side by side: the operators run one after another from the top, as
// in the one-voice pass, each over the whole sub-block, with eight voices in
// the lanes of each step. A modulator's sub-block is ready before its target
// runs, the feedback operator's chain runs through all eight voices at once,
// and each envelope takes the one-stage shortcut whenever all the voices have
// it in that stage.
namespace {

// The fewest voices that run faster side by side than one after another.
constexpr int kFmFewestLanes = 3;

enum class FmLaneEnvelope { kNone, kDecay, kRelease, kMixed };

// What one operator's run over the sub-block reads and moves on.
struct FmOperatorRun {
    __m256 phase, step, gain, env;
    __m256i stage;
    __m256 attack, decay, target, releaseCoef;
    // The operators that modulate this one, lowest first, and how many.
    const __m256* mods[kFmOperatorCount] = {};
    int modCount;
};

// One operator over n samples of every lane, its envelope shape, feedback
// and role fixed for the run so that the loop holds only their own steps.
// (kMods: how many operators modulate this one, where that is 0 or 1; -1: as
// many as the run says.)
template <FmLaneEnvelope kShape, bool kFeedback, bool kCarrier, int kMods>
__attribute__((target("avx2"), always_inline)) inline void runOperatorLanes(FmOperatorRun& r, const float* sine,
                                                                           __m256 feedbackScale, __m256& previous1,
                                                                           __m256& previous2, __m256* out,
                                                                           __m256* sum, int n) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 quiet = _mm256_set1_ps(1e-6f);
    const __m256i attackStage = _mm256_set1_epi32(lane(FmStage::kAttack));
    const __m256i decayStage = _mm256_set1_epi32(lane(FmStage::kDecay));
    __m256 phase = r.phase, env = r.env, p1 = previous1, p2 = previous2;
    const __m256* firstMod = r.mods[0];
    __m256i stage = r.stage;
    for (int t = 0; t < n; ++t) {
        if constexpr (kShape != FmLaneEnvelope::kNone) {
            __m256 next;
            if constexpr (kShape == FmLaneEnvelope::kDecay) {
                next = _mm256_add_ps(r.target, _mm256_mul_ps(_mm256_sub_ps(env, r.target), r.decay));
            } else if constexpr (kShape == FmLaneEnvelope::kRelease) {
                next = _mm256_mul_ps(env, r.releaseCoef);
            } else {
                const __m256 inAttack = _mm256_castsi256_ps(_mm256_cmpeq_epi32(stage, attackStage));
                const __m256 inDecay = _mm256_castsi256_ps(_mm256_cmpeq_epi32(stage, decayStage));
                const __m256 attacked = _mm256_add_ps(env, r.attack);
                const __m256 decayed = _mm256_add_ps(r.target, _mm256_mul_ps(_mm256_sub_ps(env, r.target), r.decay));
                next = _mm256_blendv_ps(_mm256_blendv_ps(_mm256_mul_ps(env, r.releaseCoef), decayed, inDecay),
                                        attacked, inAttack);
                const __m256 peaked = _mm256_and_ps(inAttack, _mm256_cmp_ps(next, one, _CMP_GE_OQ));
                next = _mm256_blendv_ps(next, one, peaked);
                // A peaked lane's all-ones mask is -1: on from attack to decay.
                stage = _mm256_sub_epi32(stage, _mm256_castps_si256(peaked));
            }
            env = _mm256_andnot_ps(_mm256_cmp_ps(next, quiet, _CMP_LT_OQ), next);
        }
        __m256 x = phase;
        if constexpr (kMods == 1)
            x = _mm256_add_ps(x, firstMod[t]);
        else if constexpr (kMods < 0)
            for (int m = 0; m < r.modCount; ++m) x = _mm256_add_ps(x, r.mods[m][t]);
        if constexpr (kFeedback) x = _mm256_add_ps(x, _mm256_mul_ps(feedbackScale, _mm256_add_ps(p1, p2)));
        const __m256 v = operatorSineLanes(sine, x);
        if constexpr (kFeedback) {
            p2 = p1;
            p1 = v;
        }
        __m256 y = _mm256_mul_ps(v, r.gain);
        if constexpr (kShape != FmLaneEnvelope::kNone) y = _mm256_mul_ps(y, env);
        if constexpr (kCarrier)
            sum[t] = _mm256_add_ps(sum[t], y);
        else
            out[t] = y;
        phase = _mm256_add_ps(phase, r.step);
        phase = _mm256_sub_ps(phase, _mm256_and_ps(_mm256_cmp_ps(phase, one, _CMP_GE_OQ), one));
    }
    r.phase = phase;
    r.env = env;
    r.stage = stage;
    previous1 = p1;
    previous2 = p2;
}

template <FmLaneEnvelope kShape>
__attribute__((target("avx2"), always_inline)) inline void runOperatorLanes(bool feedback, bool carrier,
                                                                           FmOperatorRun& r, const float* sine,
                                                                           __m256 feedbackScale, __m256& previous1,
                                                                           __m256& previous2, __m256* out,
                                                                           __m256* sum, int n) {
    // The feedback operator is modulated by no other in any routing, and
    // most others by one.
    if (feedback && carrier)
        runOperatorLanes<kShape, true, true, -1>(r, sine, feedbackScale, previous1, previous2, out, sum, n);
    else if (feedback)
        runOperatorLanes<kShape, true, false, -1>(r, sine, feedbackScale, previous1, previous2, out, sum, n);
    else if (carrier && r.modCount == 0)
        runOperatorLanes<kShape, false, true, 0>(r, sine, feedbackScale, previous1, previous2, out, sum, n);
    else if (carrier && r.modCount == 1)
        runOperatorLanes<kShape, false, true, 1>(r, sine, feedbackScale, previous1, previous2, out, sum, n);
    else if (carrier)
        runOperatorLanes<kShape, false, true, -1>(r, sine, feedbackScale, previous1, previous2, out, sum, n);
    else if (r.modCount == 0)
        runOperatorLanes<kShape, false, false, 0>(r, sine, feedbackScale, previous1, previous2, out, sum, n);
    else if (r.modCount == 1)
        runOperatorLanes<kShape, false, false, 1>(r, sine, feedbackScale, previous1, previous2, out, sum, n);
    else
        runOperatorLanes<kShape, false, false, -1>(r, sine, feedbackScale, previous1, previous2, out, sum, n);
}

}  // namespace

// A voice's per-operator fields are read and written eight floats at a time:
// six operators and the two values after them, which stay inside the voice.
// The stage row's two extra values are the feedback history, moved with it.
static_assert(offsetof(FmVoice, feedbackPrev1) == offsetof(FmVoice, stage) + kFmOperatorCount * sizeof(int32_t) &&
              offsetof(FmVoice, feedbackPrev2) == offsetof(FmVoice, feedbackPrev1) + sizeof(float));
static_assert(offsetof(FmVoice, gain) + 8 * sizeof(float) <= sizeof(FmVoice) &&
              offsetof(FmVoice, phase) + 8 * sizeof(float) <= sizeof(FmVoice) &&
              offsetof(FmVoice, env) + 8 * sizeof(float) <= sizeof(FmVoice) &&
              offsetof(FmVoice, step) + 8 * sizeof(float) <= sizeof(FmVoice));

namespace {

// One field of every lane's voice, one operator to a register (rows 6 and 7
// hold the two values after the field).
template <class Field>
__attribute__((target("avx2"))) inline void loadOperatorRows(FmVoice* const (&voice)[kFmLaneCount], Field field,
                                                             __m256 (&rows)[8]) {
    for (int l = 0; l < kFmLaneCount; ++l)
        rows[l] = _mm256_loadu_ps(reinterpret_cast<const float*>(&(voice[l]->*field)[0]));
    transposeLanes8(rows);
}

// And back, into the voices in use: six operators, or all eight values.
template <class Field>
__attribute__((target("avx2"))) inline void storeOperatorRows(FmVoice* const (&voice)[kFmLaneCount], int used,
                                                              Field field, __m256 (&rows)[8], bool withNext) {
    transposeLanes8(rows);
    for (int l = 0; l < used; ++l) {
        float* to = reinterpret_cast<float*>(&(voice[l]->*field)[0]);
        if (withNext) {
            _mm256_storeu_ps(to, rows[l]);
        } else {
            _mm_storeu_ps(to, _mm256_castps256_ps128(rows[l]));
            _mm_storel_pi(reinterpret_cast<__m64*>(to + 4), _mm256_extractf128_ps(rows[l], 1));
        }
    }
}

}  // namespace

__attribute__((target("avx2"))) void renderFmVoiceLanes(const FmSettings& settings, const float* sine,
                                                        const FmLane* lanes, int count, int n) {
    const int used = std::clamp(count, 0, kFmLaneCount);
    n = std::clamp(n, 0, kFmMaxBlock);
    if (used == 0) return;
    const FmAlgorithm& a = fmAlgorithms[std::clamp(settings.algorithm, 0, kFmAlgorithmCount - 1)];
    const __m256 feedbackScale = _mm256_set1_ps(0.5f * settings.feedback);

    // Lanes without a voice repeat the first voice: their work is thrown
    // away, and they neither break a shortcut nor raise what it would not.
    FmVoice* voice[kFmLaneCount];
    alignas(32) int32_t released[kFmLaneCount];
    for (int l = 0; l < kFmLaneCount; ++l) {
        const FmLane& from = lanes[l < used ? l : 0];
        voice[l] = from.fm;
        released[l] = from.released ? -1 : 0;
    }
    const __m256i releasedLanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(released));
    __m256 phase[8], step[8], gain[8], env[8], stage[8];
    loadOperatorRows(voice, &FmVoice::phase, phase);
    loadOperatorRows(voice, &FmVoice::step, step);
    loadOperatorRows(voice, &FmVoice::gain, gain);
    loadOperatorRows(voice, &FmVoice::env, env);
    loadOperatorRows(voice, &FmVoice::stage, stage);
    __m256& p1 = stage[kFmOperatorCount];
    __m256& p2 = stage[kFmOperatorCount + 1];

    // Each operator's sub-block as a modulator (carriers only add to sum, and
    // modulate nothing in any routing).
    __m256 opOut[kFmOperatorCount][kFmMaxBlock];
    __m256 sum[kFmMaxBlock];
    for (__m256& x : sum) x = _mm256_setzero_ps();
    const __m256i attackStage = _mm256_set1_epi32(lane(FmStage::kAttack));
    const __m256i decayStage = _mm256_set1_epi32(lane(FmStage::kDecay));
    const __m256i releaseStage = _mm256_set1_epi32(lane(FmStage::kRelease));

    for (int j = kFmOperatorCount - 1; j >= 0; --j) {
        const bool carrier = (a.carriers >> j) & 1;
        const bool enveloped = !carrier || settings.ownCarrierEnv;
        const bool feedback = j == a.feedback;
        FmOperatorRun r;
        r.phase = phase[j];
        r.step = step[j];
        r.gain = gain[j];
        r.env = env[j];
        r.stage = _mm256_castps_si256(stage[j]);
        // The operator envelopes let go with the voice, whatever their stage.
        if (enveloped)
            r.stage = _mm256_blendv_epi8(r.stage, releaseStage, releasedLanes);
        const int decayLanes = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(r.stage, decayStage)));
        const int attackLanes = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(r.stage, attackStage)));
        const bool allDecay = decayLanes == 0xff;
        const bool allRelease = (decayLanes | attackLanes) == 0;
        r.attack = _mm256_set1_ps(carrier ? settings.carAttackStep : settings.modAttackStep);
        r.decay = _mm256_set1_ps(carrier ? settings.carDecayCoef : settings.modDecayCoef);
        r.target = _mm256_set1_ps(carrier ? 0.0f : settings.modSustain);
        r.releaseCoef = _mm256_set1_ps(settings.releaseCoef);
        r.modCount = 0;
        for (unsigned m = a.mods[j]; m != 0; m &= m - 1) r.mods[r.modCount++] = opOut[std::countr_zero(m)];

        __m256* out = opOut[j];
        if (!enveloped)
            runOperatorLanes<FmLaneEnvelope::kNone>(feedback, carrier, r, sine, feedbackScale, p1, p2, out, sum, n);
        else if (allDecay)
            runOperatorLanes<FmLaneEnvelope::kDecay>(feedback, carrier, r, sine, feedbackScale, p1, p2, out, sum, n);
        else if (allRelease)
            runOperatorLanes<FmLaneEnvelope::kRelease>(feedback, carrier, r, sine, feedbackScale, p1, p2, out, sum,
                                                       n);
        else
            runOperatorLanes<FmLaneEnvelope::kMixed>(feedback, carrier, r, sine, feedbackScale, p1, p2, out, sum, n);
        phase[j] = r.phase;
        env[j] = r.env;
        stage[j] = _mm256_castsi256_ps(r.stage);
    }
    // An operator without an envelope keeps its level and stage as they
    // were, so all six go back.
    storeOperatorRows(voice, used, &FmVoice::phase, phase, false);
    storeOperatorRows(voice, used, &FmVoice::env, env, false);
    storeOperatorRows(voice, used, &FmVoice::stage, stage, true);

    // Back to one run of samples per voice, eight samples at a time.
    for (int t = 0; t < n; t += 8) {
        __m256 rows[8];
        for (int k = 0; k < 8; ++k) rows[k] = sum[t + k];
        transposeLanes8(rows);
        for (int l = 0; l < used; ++l) {
            float* to = lanes[l].out + t;
            if (t + 8 <= n) {
                _mm256_storeu_ps(to, rows[l]);
            } else {
                alignas(32) float rest[8];
                _mm256_store_ps(rest, rows[l]);
                std::copy(rest, rest + (n - t), to);
            }
        }
    }
}

void renderFmVoices(const FmSettings& settings, const float* sine, const FmLane* lanes, int count, int n) {
    for (int l = 0; l < count; ++l) renderFmOperators(*lanes[l].fm, settings, sine, lanes[l].released, lanes[l].out, n);
}

namespace fm_lanes_detail {

// The processor picks one of these at load time.
__attribute__((target("default"))) void renderChosenLanes(const FmSettings& settings, const float* sine,
                                                          const FmLane* lanes, int count, int n) {
    renderFmVoices(settings, sine, lanes, count, n);
}

__attribute__((target("avx2"))) void renderChosenLanes(const FmSettings& settings, const float* sine,
                                                       const FmLane* lanes, int count, int n) {
    // One or two voices fill too few of the eight lanes: the one-voice pass
    // is faster there (BM_FmLaneForms times both).
    if (count < kFmFewestLanes)
        renderFmVoices(settings, sine, lanes, count, n);
    else
        renderFmVoiceLanes(settings, sine, lanes, count, n);
}

}  // namespace fm_lanes_detail

void renderFmLanes(const FmSettings& settings, const float* sine, const FmLane* lanes, int count, int n) {
    fm_lanes_detail::renderChosenLanes(settings, sine, lanes, count, n);
}

}  // namespace corvalune
