#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>

#include "engine/fm_algorithms.h"
#include "engine/fm_source.h"
#include "engine/synth.h"
#include "engine/wavetable_bank.h"

// The six-operator FM source: the per-source set-up at every control tick, the
// per-voice tuning, and the operator pass of the voice render.

namespace corvalune {
namespace {


constexpr int kFmAlgorithm = sourceOffset("osc1FmAlgorithm");
constexpr int kFmRatioMode = sourceOffset("osc1FmRatioMode");
constexpr int kFmVelocity = sourceOffset("osc1FmVelocity");
constexpr int kFmCarrierEnv = sourceOffset("osc1FmCarrierEnv");
// The eight continuous controls follow one another in the block, in the order
// setupFm takes them.
constexpr int kFmControls = sourceOffset("osc1FmCarrier");
static_assert(sourceOffset("osc1FmModulator") == kFmControls + 1 && sourceOffset("osc1FmIndex") == kFmControls + 2 &&
              sourceOffset("osc1FmHarmonics") == kFmControls + 3 && sourceOffset("osc1FmFeedback") == kFmControls + 4 &&
              sourceOffset("osc1FmDetune") == kFmControls + 5 && sourceOffset("osc1FmMix") == kFmControls + 6 &&
              sourceOffset("osc1FmModEnv") == kFmControls + 7);
static_assert(param("osc8FmModEnv") == sourceParam(7, kFmControls + 7));

constexpr int kModDest = param("modDest");
// The wheel destinations "FM carrier ratio" .. "FM mod env", in control order.
constexpr int kWheelFirstFm = 4;
constexpr int kControlCount = 8;

constexpr int kRatioHarmonic = 0;
constexpr int kRatioFixed = 2;

constexpr float kLn1000 = 6.9078f;
constexpr float kMaxStep = 0.45f;

// Modulator ratios are pulled off the harmonic series by these amounts as
// "FM harmonics" rises; irrational offsets make the result inharmonic.
constexpr float kHarmonicsOffset[kFmOperatorCount] = {0, 0.414f, -0.293f, 0.732f, 1.236f, -0.382f};

constexpr float kVelocitySens[4] = {0, 0.33f, 0.66f, 1};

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

// Base ratio (or in Fixed mode a frequency in Hz) of a ratio control.
float baseRatio(float control, int ratioMode) {
    const float x = std::clamp(control, 0.0f, 1.0f);
    if (ratioMode == kRatioFixed) return std::pow(10000.0f, x);
    const float free = 0.5f * std::exp2(5 * x);
    if (ratioMode != kRatioHarmonic) return free;
    return free < 0.75f ? 0.5f : std::round(free);
}

}  // namespace

void Synth::setupFm(FmSettings& settings, int algorithm, int ratioMode, bool ownCarrierEnv, const float controls[8],
                    float velocitySens, float rate) {
    settings.algorithm = std::clamp(algorithm, 0, kFmAlgorithmCount - 1);
    settings.fixed = ratioMode == kRatioFixed;
    settings.ownCarrierEnv = ownCarrierEnv;
    const FmAlgorithm& a = fmAlgorithms[settings.algorithm];

    const float carrierBase = baseRatio(controls[0], ratioMode);
    const float modulatorBase = baseRatio(controls[1], ratioMode);
    const float index = controls[2];
    const float harmonics = controls[3];
    // Guarded so that no control, however it got here, can raise a NaN.
    const float feedback = std::max(0.0f, controls[4]);
    const float detune = controls[5];
    const float mix = controls[6];
    const float modEnv = std::max(0.0f, controls[7]);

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
            settings.velocitySens[j] = velocitySens;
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

void Synth::setupFmSource(int slot) {
    const int s = slotSource[slot];
    const float* p = &params[sourceParam(s, 0)];
    const int wheelControl = static_cast<int>(params[kModDest]) - kWheelFirstFm;
    float controls[kControlCount];
    for (int c = 0; c < kControlCount; ++c) {
        const float x = p[kFmControls + c] + (c == wheelControl ? modWheelSmoothed : 0.0f);
        controls[c] = std::min(1.0f, x);
    }
    const int velocity = std::clamp(static_cast<int>(p[kFmVelocity]), 0, 3);
    setupFm(fmSettings[s], static_cast<int>(p[kFmAlgorithm]), static_cast<int>(p[kFmRatioMode]),
            static_cast<int>(p[kFmCarrierEnv]) == 1, controls, kVelocitySens[velocity], sampleRate);
}

void Synth::tuneFmVoice(FmVoice& fm, const FmSettings& settings, float increment, float pitch, float velocity,
                        float rate) {
    const float octavesAboveC = pitch > 60 ? (pitch - 60) / 12 : 0.0f;
    for (int j = 0; j < kFmOperatorCount; ++j) {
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
        fm.gain[j] = settings.level[j] * std::exp2(-settings.keyScale[j] * octavesAboveC) *
                     (sens * velocity + 1 - sens);
    }
}

void Synth::tuneFm(Voice& voice) {
    const float pitch = voice.pitch + smoothedTune + pitchBend;
    for (int i = 0; i < activeSlotCount; ++i) {
        if (!slotIsFm[i]) continue;
        const int s = slotSource[i];
        tuneFmVoice(voice.fm[s], fmSettings[s], voice.increment[i], pitch, voice.velocity, sampleRate);
    }
}

void Synth::renderFm(Voice& voice, int slot, float* out, int n) {
    const int s = slotSource[slot];
    const FmSettings& settings = fmSettings[s];
    const FmAlgorithm& a = fmAlgorithms[std::clamp(settings.algorithm, 0, kFmAlgorithmCount - 1)];
    const float* sine = bank->sine.data();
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

    // The state in locals, so the unrolled operator loop keeps it in registers.
    FmVoice& fm = voice.fm[s];
    float phase[kFmOperatorCount], env[kFmOperatorCount], step[kFmOperatorCount], gain[kFmOperatorCount];
    int32_t stage[kFmOperatorCount];
    for (int j = 0; j < kFmOperatorCount; ++j) {
        phase[j] = fm.phase[j];
        env[j] = fm.env[j];
        step[j] = fm.step[j];
        gain[j] = fm.gain[j];
        // The operator envelopes let go with the voice, whatever their stage.
        stage[j] = voice.state == 3 && enveloped[j] ? 2 : fm.stage[j];
    }
    float previous1 = fm.feedbackPrev1, previous2 = fm.feedbackPrev2;

    for (int t = 0; t < n; ++t) {
        float op[kFmOperatorCount] = {};
        float sum = 0;
        // Modulators outrank their targets, so one pass from the top has every
        // modulator's output of this sample ready when its target needs it.
#pragma GCC unroll 6
        for (int j = kFmOperatorCount - 1; j >= 0; --j) {
            float level = 1;
            if (enveloped[j]) {
                float e = env[j];
                if (stage[j] == 0) {
                    e += attack[j];
                    if (e >= 1) {
                        e = 1;
                        stage[j] = 1;
                    }
                } else if (stage[j] == 1) {
                    e = target[j] + (e - target[j]) * decay[j];
                } else {
                    e *= releaseCoef;
                }
                if (e < 1e-6f) e = 0;
                env[j] = e;
                level = e;
            }

            float x = phase[j];
            for (unsigned m = a.mods[j]; m != 0; m &= m - 1) x += op[std::countr_zero(m)];
            float v;
            if (j == feedbackOp) {
                x += feedbackScale * (previous1 + previous2);
                v = operatorSine(sine, x);
                previous2 = previous1;
                previous1 = v;
            } else {
                v = operatorSine(sine, x);
            }
            op[j] = v * gain[j] * level;
            if (carrier[j]) sum += op[j];

            phase[j] += step[j];
            if (phase[j] >= 1) phase[j] -= 1;
        }
        out[t] = sum;
    }

    for (int j = 0; j < kFmOperatorCount; ++j) {
        fm.phase[j] = phase[j];
        fm.env[j] = env[j];
        fm.stage[j] = stage[j];
    }
    fm.feedbackPrev1 = previous1;
    fm.feedbackPrev2 = previous2;
}

}  // namespace corvalune
