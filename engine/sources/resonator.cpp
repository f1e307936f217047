/*
 * Builds a Resonator source's shared settings from its controls and runs each voice's resonator:
 * start, silence test, retuning and rendering. setupResonatorSettings renews the exciter part at
 * every call but rebuilds the partial set only when one of its inputs moves, and bumps changeCount
 * so retuneResonator knows to retune each voice. A voice renders either one sample at a time or by
 * blocks, where the exciter's drive for a run of up to kResonatorRun samples is made first and the
 * string or modal bank then takes the run whole. Groups of string voices can instead render
 * together, eight per 256-bit register, through a version of the group functions picked by
 * processor: one built for AVX2, and a default one that renders string by string.
 */
#include "engine/sources/resonator.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

// The Resonator's set-up from its controls, and the life of one voice's
// resonator: its start, its silence test and its retuning.

namespace corvalune {

// The exciter's settings are written before the cache test, so they follow the controls at every
// tick even when the partial set is left as it is.
void setupResonatorSettings(ResonatorSettings& rs, const ResonatorControls& c) {
    setupExciter(rs, c);
    // Any model value other than the string's becomes the modal bank, so a model of 5 is treated
    // as kResonatorModal.
    const int model = c.model == kResonatorString ? kResonatorString : kResonatorModal;
    rs.model = model;

    // Driven means an input slot that is heard, or a sustained exciter. An input that cannot be
    // heard (-2) counts only if setupExciter marked it sustained.
    const bool driven = c.inputSlot >= 0 || rs.sustained;
    // rs.bowed was just renewed by setupExciter, so a change of bowing is caught through
    // cachedBowed. A cachedModel of -1 never equals 0 or 1, so the first call always builds the
    // set.
    if (c.structure == rs.cachedStructure && c.brightness == rs.cachedBrightness && c.damping == rs.cachedDamping &&
        c.strike == rs.cachedStrike && c.sampleRate == rs.cachedSampleRate && driven == (rs.cachedDriven != 0) &&
        model == rs.cachedModel && c.bbd == (rs.bbd != 0) && c.invert == (rs.invert != 0) && rs.bowed == rs.cachedBowed)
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
    // Voices compare this against their tunedCount in retuneResonator; it must change after the
    // partial set is rebuilt, or the voices keep their old tuning.
    ++rs.changeCount;

    // t falls geometrically with damping. Damping 0 gives 20, 0.5 about 0.447 and 1 gives 0.01.
    const float t = 20 * std::pow(0.0005f, c.damping);
    rs.baseDecay = t * c.sampleRate;
    // A strike of 0 gives 0.02 and a strike of 1 gives 0.5.
    rs.strikePos = 0.02f + 0.48f * c.strike;
    // A driven resonator with a long decay would pile its input up to a roar;
    // its level comes down with the square root of the decay time.
    rs.drivenGain = driven && t > 0.1f ? std::sqrt(0.1f / t) : 1.0f;
    // Runs last, after strikePos and the cached values are in place, because it is handed the
    // decay time, the strike position and the driven flag.
    setupModalBank(rs, c, t, rs.strikePos, driven);
}

// A fresh start clears the bank, the string and the exciter's filters. A start that is not fresh
// keeps everything ringing and only restarts the exciter, so the new strike sounds on top.
void startResonatorVoice(ResonatorVoice& r, bool fresh) {
    if (fresh) {
        r.exLevel = r.exFiltered = r.particleSmooth = 0;
        r.bowFeedback = 0;
        clearModalBank(r);
        clearStringLoop(r);
        clearStringLines(r);
    }
    restartExciter(r);
    // Clearing the flag lets rendering resume; it is set again only by settleResonatorSilence.
    r.silent = 0;
}

// The cheap tests come first: an already silent voice, then an exciter still active, then the
// bank's measure from addModalBankEnergy.
void settleResonatorSilence(ResonatorVoice& r, const ResonatorSettings& rs) {
    if (r.silent) return;
    if (!exciterFinished(r, rs)) return;
    // Written as a negation, so a NaN result also keeps the voice ringing.
    if (!(addModalBankEnergy(r, r.energy) < 1e-7f)) return;

    // Everything is cleared, so a later start that is not fresh still begins from rest.
    silenceExciter(r);
    clearModalBank(r);
    clearStringLines(r);
    clearStringLoop(r);
    r.silent = 1;
}

// Retunes only when the settings have changed (changeCount moved) or the increment drifted by more
// than 0.06 % of the last tuned one. For a tunedIncrement of 0.01 the bound is 0.000006, so
// 0.010005 keeps the old tuning. With tunedIncrement at 0, any nonzero increment retunes.
void retuneResonator(ResonatorVoice& r, const ResonatorSettings& rs, float increment) {
    // Glide, vibrato and bend retune continuously; smaller moves than 0.06 %
    // are not heard.
    if (rs.changeCount == r.tunedCount && !(std::fabs(increment - r.tunedIncrement) > 0.0006f * r.tunedIncrement))
        return;
    r.tunedCount = rs.changeCount;
    r.tunedIncrement = increment;
    // The string is also told whether it is bowed, since a bowed string's length differs.
    if (rs.model == kResonatorString)
        tuneStringLoop(r, rs, rs.bowed, increment);
    else
        tuneModalBank(r, rs, increment);
}

// A silent voice returns 0 without stepping its envelope. The envelope is stepped before the
// exciter or the bow reads exLevel.
float resonatorSample(ResonatorVoice& r, const ResonatorSettings& rs, bool gate, float input, float increment) {
    if (r.silent) return 0;
    stepExciterEnvelope(r, rs, gate);
    if (rs.bowed) {
        const float v = bowVelocity(r);
        if (rs.model == kResonatorString) return bowStringLoop(r, v, rs.friction);
        return bowModalBank(r, v, rs.friction);
    }
    const float a = exciterSample(r, rs, input, increment);
    if (rs.model == kResonatorString) return tickStringLoop(r, rs, a, exciterStringGain(rs));
    return runModalBank<false>(r, a, nullptr);
}

namespace {

// A run of the internal exciter kExciter, its choice made once for the run.
// It runs on a copy of the state whose address is never taken: through the
// reference every field would go to memory and back at each sample (drive
// might alias it), and the noise's and the breath's filters would wait on
// the store every time.
template <int kExciter>
void exciterRun(ExciterState& state, const ResonatorSettings& rs, bool gate, float increment, float* drive, int n) {
    // The level array holds kResonatorRun entries, so n must not exceed it. The envelope run
    // leaves state at its final level before the copy, and each sample then sets the copy's level
    // from the array.
    float level[kResonatorRun];
    stepExciterEnvelopeRun(state, rs, gate, level, n);
    ExciterState exciter = state;
    for (int t = 0; t < n; ++t) {
        exciter.exLevel = level[t];
        drive[t] = internalExciterSample<kExciter>(exciter, rs, increment);
    }
    // Writes back every exciter field the template may have changed: its rng, filters, counts and
    // breath.
    state = exciter;
}

}  // namespace

// The reference form: each sample goes through resonatorSample, so the silence test and the
// per-sample branches run every time.
void renderResonatorBlockPlain(ResonatorVoice& r, const ResonatorSettings& rs, bool gate, const float* input,
                               float increment, float* out, int n) {
    // A null input is heard as 0 at every sample.
    for (int t = 0; t < n; ++t) out[t] = resonatorSample(r, rs, gate, input ? input[t] : 0.0f, increment);
}

namespace {

// The excitation of a run of m samples: the bow's velocity or the exciter's
// drive. The exciter hears nothing of what it drives, so the whole run of it
// can come before the body takes it. It is inlined where it is used: a call
// per run, the exciter's state copied in and out, added 7 % to the exciter
// of a noise-struck bank.
inline __attribute__((always_inline)) void exciterDrive(ResonatorVoice& r, const ResonatorSettings& rs, bool gate,
                                                        const float* input, float increment, float* drive, int m) {
    // The bow needs only its envelope, so the level run is stepped on a copy and turned into
    // velocities with the same kBowSpeed product as bowVelocity.
    if (rs.bowed) {
        float level[kResonatorRun];
        ExciterState exciter = r;
        stepExciterEnvelopeRun(exciter, rs, gate, level, m);
        for (int t = 0; t < m; ++t) {
            exciter.exLevel = level[t];
            drive[t] = bowVelocity(exciter);
        }
        // Only the ExciterState part of the voice is overwritten; the string and bank state are
        // untouched.
        static_cast<ExciterState&>(r) = exciter;
    } else if (rs.inputSlot == kResonatorInternal) {
        switch (internalExciter(rs)) {
            case kExciterImpulse: exciterRun<kExciterImpulse>(r, rs, gate, increment, drive, m); break;
            case kExciterNoise: exciterRun<kExciterNoise>(r, rs, gate, increment, drive, m); break;
            case kExciterMallet: exciterRun<kExciterMallet>(r, rs, gate, increment, drive, m); break;
            case kExciterPluck: exciterRun<kExciterPluck>(r, rs, gate, increment, drive, m); break;
            case kExciterBlow: exciterRun<kExciterBlow>(r, rs, gate, increment, drive, m); break;
            case kExciterParticle: exciterRun<kExciterParticle>(r, rs, gate, increment, drive, m); break;
            default: exciterRun<kExciterBow>(r, rs, gate, increment, drive, m); break;
        }
    } else {
        ExciterState exciter = r;
        for (int t = 0; t < m; ++t) {
            stepExciterEnvelope(exciter, rs, gate);
            drive[t] = exciterSample(exciter, rs, input ? input[t] : 0.0f, increment);
        }
        static_cast<ExciterState&>(r) = exciter;
    }
}

}  // namespace

// Silence is tested once per block. Nothing in this function clears or sets the flag, so the
// answer holds for every run.
void renderResonatorBlock(ResonatorVoice& r, const ResonatorSettings& rs, bool gate, const float* input,
                          float increment, float* out, int n) {
    if (r.silent) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    // The exciter's run first (on a copy of its state, kept in registers),
    // then the body takes the run as a whole.
    float drive[kResonatorRun];
    for (int start = 0; start < n; start += kResonatorRun) {
        // For n = 40 the runs are 16, 16 and 8 samples.
        const int m = std::min(kResonatorRun, n - start);
        exciterDrive(r, rs, gate, input ? input + start : nullptr, increment, drive, m);
        float* o = out + start;
        if (rs.model == kResonatorString) {
            if (rs.bowed)
                bowStringBlock(r, drive, rs.friction, o, m);
            else
                tickStringBlock(r, rs, drive, exciterStringGain(rs), o, m);
        } else {
            if (rs.bowed)
                bowModalBankBlock(r, drive, rs.friction, o, m);
            else
                runModalBankBlock(r, drive, o, m);
        }
    }
}

// The increment is passed as 0; the bowed path of resonatorSample does not read it.
void renderBowedStringsPlain(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate,
                             float* const* out, int count, int n) {
    for (int l = 0; l < count; ++l)
        renderResonatorBlockPlain(*resonators[l], *settings[l], gate, nullptr, 0, out[l], n);
}

namespace {

// Whether every exciter's envelope is in its decay/sustain stage with the
// key held, where a run cannot change its stage.
bool heldSteady(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate, int count) {
    // A released key may move an envelope to its release stage mid-run, so it rules out the shared
    // path. One lane that is not sustained or not in stage 1 sends the whole group to the per-lane
    // path.
    if (!gate) return false;
    for (int l = 0; l < count; ++l)
        if (!settings[l]->sustained || resonators[l]->exStage != 1) return false;
    return true;
}

// The bows of every string over a run (the strings do not touch them), then
// the strings side by side.
__attribute__((target("avx2"))) void bowedStringsLanes(ResonatorVoice* const* resonators,
                                                       const ResonatorSettings* const* settings, bool gate,
                                                       float* const* out, int count, int n) {
    // count is at most kStringLanes here; lanes from count on are never filled or read back.
    StringLoopState* strings[kStringLanes];
    float friction[kStringLanes];
    float* runOut[kStringLanes];
    for (int l = 0; l < count; ++l) {
        strings[l] = resonators[l];
        friction[l] = settings[l]->friction;
    }
    for (int start = 0; start < n; start += kStringRun) {
        const int m = std::min(kStringRun, n - start);
        // Zeroed so lanes beyond count carry zero velocity into bowStringLanes.
        alignas(32) float velocity[kStringRun][kStringLanes] = {};
        for (int l = 0; l < count; ++l) runOut[l] = out[l] + start;
        if (heldSteady(resonators, settings, gate, count)) {
            // Every bow in its decay/sustain stage with the key held: the
            // envelopes step side by side, each lane as stepExciterEnvelope.
            alignas(32) float sustains[kStringLanes] = {}, coefs[kStringLanes] = {}, levels[kStringLanes] = {};
            for (int l = 0; l < count; ++l) {
                sustains[l] = settings[l]->exSustain;
                coefs[l] = settings[l]->exDecayCoef;
                levels[l] = resonators[l]->exLevel;
            }
            const __m256 sustain = _mm256_load_ps(sustains);
            const __m256 coef = _mm256_load_ps(coefs);
            __m256 level = _mm256_load_ps(levels);
            for (int t = 0; t < m; ++t) {
                // The same operations as stepExciterEnvelope's stage-1 step, in the same order
                // (subtract, multiply, add), one lane per string.
                level = _mm256_add_ps(sustain, _mm256_mul_ps(_mm256_sub_ps(level, sustain), coef));
                _mm256_store_ps(velocity[t], _mm256_mul_ps(_mm256_set1_ps(kBowSpeed), level));
            }
            _mm256_store_ps(levels, level);
            // Only the levels change in this path; each stage stays at 1, which heldSteady
            // required.
            for (int l = 0; l < count; ++l) resonators[l]->exLevel = levels[l];
        } else {
            // The scalar envelope run, as in exciterDrive. It updates the voice's level, and the
            // copy only feeds bowVelocity.
            for (int l = 0; l < count; ++l) {
                float level[kStringRun];
                stepExciterEnvelopeRun(*resonators[l], *settings[l], gate, level, m);
                ExciterState exciter = *resonators[l];
                for (int t = 0; t < m; ++t) {
                    exciter.exLevel = level[t];
                    velocity[t][l] = bowVelocity(exciter);
                }
            }
        }
        bowStringLanes(strings, friction, velocity, runOut, count, m);
    }
}

}  // namespace

namespace bowed_strings_detail {

// Picked at run time when the processor lacks AVX2: every string renders alone, through
// renderResonatorBlock.
__attribute__((target("default"))) void bowedStrings(ResonatorVoice* const* resonators,
                                                     const ResonatorSettings* const* settings, bool gate,
                                                     float* const* out, int count, int n) {
    for (int l = 0; l < count; ++l) renderResonatorBlock(*resonators[l], *settings[l], gate, nullptr, 0, out[l], n);
}
__attribute__((target("avx2"))) void bowedStrings(ResonatorVoice* const* resonators,
                                                  const ResonatorSettings* const* settings, bool gate,
                                                  float* const* out, int count, int n) {
    // Below kStringLanesFrom strings (4), too many lanes would sit idle, so the strings render one
    // by one.
    if (count < kStringLanesFrom) {
        for (int l = 0; l < count; ++l) renderResonatorBlock(*resonators[l], *settings[l], gate, nullptr, 0, out[l], n);
        return;
    }
    // Groups of eight. With 11 strings the groups hold 8 and 3, and the group of 3 still goes
    // through the lanes.
    for (int at = 0; at < count; at += kStringLanes)
        bowedStringsLanes(resonators + at, settings + at, gate, out + at, std::min(kStringLanes, count - at), n);
}

}  // namespace bowed_strings_detail

void renderBowedStrings(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate,
                        float* const* out, int count, int n) {
    bowed_strings_detail::bowedStrings(resonators, settings, gate, out, count, n);
}

void renderDrivenStringsPlain(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate,
                              const float* increments, float* const* out, int count, int n) {
    for (int l = 0; l < count; ++l)
        renderResonatorBlockPlain(*resonators[l], *settings[l], gate, nullptr, increments[l], out[l], n);
}

namespace {

// The breaths of blown strings held in their decay/sustain stage over a run,
// side by side, into excitation[t][l]: each lane does the envelope's step and
// internalExciterSample<kExciterBlow>'s operations in their order, a new
// target drawn where the lane's countdown runs out.
__attribute__((target("avx2"))) void heldBreathLanes(ResonatorVoice* const* resonators,
                                                     const ResonatorSettings* const* settings, int count,
                                                     float (*excitation)[kStringLanes], int m) {
    // Zeroed so unused lanes compute on zeros; their results are never copied back.
    alignas(32) float sustains[kStringLanes] = {}, decays[kStringLanes] = {}, levels[kStringLanes] = {},
                      filterCoefs[kStringLanes] = {}, targets[kStringLanes] = {}, pressures[kStringLanes] = {},
                      filtered[kStringLanes] = {};
    alignas(32) int32_t rngs[kStringLanes] = {}, countdowns[kStringLanes] = {}, counts[kStringLanes] = {};
    for (int l = 0; l < count; ++l) {
        const ResonatorVoice& r = *resonators[l];
        sustains[l] = settings[l]->exSustain;
        decays[l] = settings[l]->exDecayCoef;
        filterCoefs[l] = settings[l]->exciterCoef;
        levels[l] = r.exLevel;
        targets[l] = r.blowTarget;
        pressures[l] = r.blowPressure;
        filtered[l] = r.exFiltered;
        // The unsigned state is carried as a signed integer so it fits the 32-bit integer lanes;
        // the bits are unchanged.
        rngs[l] = static_cast<int32_t>(r.rng);
        countdowns[l] = r.blowCountdown;
        counts[l] = r.sampleCount;
    }
    const __m256 sustain = _mm256_load_ps(sustains), decay = _mm256_load_ps(decays);
    const __m256 filterCoef = _mm256_load_ps(filterCoefs);
    __m256 level = _mm256_load_ps(levels), target = _mm256_load_ps(targets), pressure = _mm256_load_ps(pressures),
           filter = _mm256_load_ps(filtered);
    __m256i rng = _mm256_load_si256(reinterpret_cast<const __m256i*>(rngs));
    __m256i countdown = _mm256_load_si256(reinterpret_cast<const __m256i*>(countdowns));
    __m256i sampleCount = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts));
    // Each lane's generator steps as x * 1664525 + 1013904223, modulo 2^32 through the low 32 bits
    // of the product.
    const __m256i multiplier = _mm256_set1_epi32(1664525), increment = _mm256_set1_epi32(1013904223);
    const __m256i one = _mm256_set1_epi32(1);
    // The state read as a signed integer times 2^-31 lies in [-1, 1); times 0.5 plus 0.5 it lies
    // in [0, 1).
    const __m256 unitScale = _mm256_set1_ps(1.0f / 2147483648.0f), half = _mm256_set1_ps(0.5f);
    for (int t = 0; t < m; ++t) {
        level = _mm256_add_ps(sustain, _mm256_mul_ps(_mm256_sub_ps(level, sustain), decay));
        const __m256i before = countdown;
        countdown = _mm256_sub_epi32(countdown, one);
        // A lane draws where its countdown stood below 2 before the decrement, the scalar test
        // `before < 2`.
        const __m256i draw = _mm256_cmpgt_epi32(_mm256_set1_epi32(2), before);
        // Only drawing lanes advance their generator here; the others keep their state for the
        // noise step below.
        rng = _mm256_blendv_epi8(rng, _mm256_add_epi32(_mm256_mullo_epi32(rng, multiplier), increment), draw);
        const __m256 drawn =
            _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(rng), unitScale), half), half);
        target = _mm256_blendv_ps(target, drawn, _mm256_castsi256_ps(draw));
        // A logical shift by 22 leaves 0 to 1023, so a new countdown lies between 2000 and 3023
        // samples.
        countdown = _mm256_blendv_epi8(
            countdown, _mm256_add_epi32(_mm256_srli_epi32(rng, 22), _mm256_set1_epi32(2000)), draw);
        pressure = _mm256_add_ps(pressure, _mm256_mul_ps(_mm256_sub_ps(target, pressure), _mm256_set1_ps(0.0008f)));
        // Every lane advances again for the breath noise, as the scalar code does after any draw.
        rng = _mm256_add_epi32(_mm256_mullo_epi32(rng, multiplier), increment);
        filter = _mm256_add_ps(
            filter, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(rng), unitScale), filter), filterCoef));
        const __m256 a = _mm256_mul_ps(
            _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.6f), pressure), _mm256_set1_ps(0.6f)), filter),
            level);
        // The comparison gives -1 where the count is below kCountLimit, and subtracting -1 adds
        // one, so each count stops at the limit.
        sampleCount = _mm256_sub_epi32(
            sampleCount, _mm256_cmpgt_epi32(_mm256_set1_epi32(exciter_detail::kCountLimit), sampleCount));
        // The blow exciter's modal-bank level, as internalExciterSample returns it.
        _mm256_store_ps(excitation[t],
                        _mm256_mul_ps(a, _mm256_set1_ps(exciter_detail::kModalGain[kExciterBlow])));
    }
    _mm256_store_ps(levels, level);
    _mm256_store_ps(targets, target);
    _mm256_store_ps(pressures, pressure);
    _mm256_store_ps(filtered, filter);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rngs), rng);
    _mm256_store_si256(reinterpret_cast<__m256i*>(countdowns), countdown);
    _mm256_store_si256(reinterpret_cast<__m256i*>(counts), sampleCount);
    // All seven fields the lanes changed go back to their voices, so a later scalar run continues
    // from the same state.
    for (int l = 0; l < count; ++l) {
        ResonatorVoice& r = *resonators[l];
        r.exLevel = levels[l];
        r.blowTarget = targets[l];
        r.blowPressure = pressures[l];
        r.exFiltered = filtered[l];
        r.rng = static_cast<uint32_t>(rngs[l]);
        r.blowCountdown = countdowns[l];
        r.sampleCount = counts[l];
    }
}

// Every string's exciter over a run (the strings do not touch them), then
// the strings side by side.
__attribute__((target("avx2"))) void drivenStringsLanes(ResonatorVoice* const* resonators,
                                                        const ResonatorSettings* const* settings, bool gate,
                                                        const float* increments, float* const* out, int count, int n) {
    StringLoopState* strings[kStringLanes];
    float drivenGain[kStringLanes], gain[kStringLanes];
    float* runOut[kStringLanes];
    for (int l = 0; l < count; ++l) {
        strings[l] = resonators[l];
        drivenGain[l] = settings[l]->drivenGain;
        gain[l] = exciterStringGain(*settings[l]);
    }
    // The breath lanes are used only if every string in the group is blown; one struck string
    // sends the whole group through exciterDrive.
    bool blown = true;
    for (int l = 0; l < count; ++l) blown = blown && internalExciter(*settings[l]) == kExciterBlow;
    // The per-lane drive buffers hold kResonatorRun samples, so a string run must be no longer.
    static_assert(kStringRun == kResonatorRun);
    for (int start = 0; start < n; start += kStringRun) {
        const int m = std::min(kStringRun, n - start);
        alignas(32) float excitation[kStringRun][kStringLanes] = {};
        for (int l = 0; l < count; ++l) runOut[l] = out[l] + start;
        // heldSteady is asked again on every run, so a release partway through a block changes the
        // path from the next run on.
        if (blown && heldSteady(resonators, settings, gate, count)) {
            heldBreathLanes(resonators, settings, count, excitation, m);
        } else {
            for (int l = 0; l < count; ++l) {
                float drive[kResonatorRun];
                // Each string drives with its own increment, which a pluck's length follows; the
                // input is null because these strings play their internal exciter.
                exciterDrive(*resonators[l], *settings[l], gate, nullptr, increments[l], drive, m);
                for (int t = 0; t < m; ++t) excitation[t][l] = drive[t];
            }
        }
        // Each lane gets its driven gain and its string gain from the settings.
        tickStringLanes(strings, drivenGain, gain, excitation, runOut, count, m);
    }
}

}  // namespace

namespace driven_strings_detail {

// The version for processors without AVX2: every string renders alone.
__attribute__((target("default"))) void drivenStrings(ResonatorVoice* const* resonators,
                                                      const ResonatorSettings* const* settings, bool gate,
                                                      const float* increments, float* const* out, int count, int n) {
    for (int l = 0; l < count; ++l)
        renderResonatorBlock(*resonators[l], *settings[l], gate, nullptr, increments[l], out[l], n);
}
__attribute__((target("avx2"))) void drivenStrings(ResonatorVoice* const* resonators,
                                                   const ResonatorSettings* const* settings, bool gate,
                                                   const float* increments, float* const* out, int count, int n) {
    // Below kStringLanesFrom strings, rendering one by one is faster than lanes left mostly idle.
    if (count < kStringLanesFrom) {
        for (int l = 0; l < count; ++l)
            renderResonatorBlock(*resonators[l], *settings[l], gate, nullptr, increments[l], out[l], n);
        return;
    }
    // For 11 strings the groups hold 8 and 3.
    for (int at = 0; at < count; at += kStringLanes)
        drivenStringsLanes(resonators + at, settings + at, gate, increments + at, out + at,
                           std::min(kStringLanes, count - at), n);
}

}  // namespace driven_strings_detail

void renderDrivenStrings(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate,
                         const float* increments, float* const* out, int count, int n) {
    driven_strings_detail::drivenStrings(resonators, settings, gate, increments, out, count, n);
}

}  // namespace corvalune
