#include <cmath>

#include "engine/synth.h"

namespace corvalune {
namespace {

constexpr float kTwoPi = 6.2831853f;

}  // namespace

// The control-rate update, every 16 rendered samples. Modulation, sources,
// voices, filters and the other effects join it in their own steps.
void Synth::updateControl() {
    for (int k = 0; k < movedCount; ++k) {
        const int i = movedList[k];
        params[i] = baseParams[i];
        movedByMod[i] = 0;
    }
    movedCount = 0;
    anyPerVoiceTarget = false;

    // Step 7: controller smoothing, a 20 ms time constant at the tick rate.
    const float smoothing = 1 - std::exp(-16.0f / (0.02f * sampleRate));
    smoothedTune += smoothing * (params[kTuneIndex] - smoothedTune);
    smoothedSpread += smoothing * (params[kSpreadIndex] - smoothedSpread);
    modWheelSmoothed += smoothing * (modWheel - modWheelSmoothed);

    // Step 8: the mod wheel's part for its destination; the FM and PD choices
    // act inside their own set-up.
    const int wheelDest = static_cast<int>(params[param("modDest")]);
    const float wheelVibratoCents = wheelDest == 0 ? 60 * modWheelSmoothed : 0.0f;
    [[maybe_unused]] const float wheelCutoffOctaves = wheelDest == 1 ? 4 * modWheelSmoothed : 0.0f;
    const float wheelPosition = wheelDest == 2 ? modWheelSmoothed : 0.0f;
    [[maybe_unused]] const float wheelVowel = wheelDest == 3 ? modWheelSmoothed : 0.0f;

    arpControl();

    // Step 10: vibrato, one phase shared by all voices.
    vibratoPhase += params[param("vibRate")] * kControlInterval / sampleRate;
    vibratoPhase -= std::floor(vibratoPhase);
    const float vibratoOctaves =
        (wheelVibratoCents + params[param("vibDepth")]) * std::sin(kTwoPi * vibratoPhase) / 1200;

    computeTargets();

    // Step 13: voice-wide pitch factors. 73.6 = 4.6 x 16: a glide covers 99 %
    // of its distance in the glide time.
    const float glide = params[param("glide")];
    const float glideFactor = glide > 0 ? std::exp(-73.6f / (glide * sampleRate)) : 0.0f;
    const float sweepFactor = std::exp(-4.6f * 16 / (sampleRate * params[param("sweepTime")]));
    const float driftStep = params[param("driftRate")] * kControlInterval / sampleRate;
    const float driftDepth = params[param("driftOn")] > 0.5f ? params[param("driftDepth")] : 0.0f;
    const bool driftSteps = params[param("driftShape")] > 0.5f;

    // Step 16: the sources in play and their per-slot set-up.
    setupSources(wheelPosition);

    // Step 17: source-type set-up, then the spread and pitch ratio of every slot.
    anyFm = 0;
    anyResonator = 0;
    for (int i = 0; i < activeSlotCount; ++i) {
        // The FM, phase-distortion and Resonator set-up of the slot run here
        // with their sources.
        if (slotIsFm[i]) anyFm = 1;
        if (slotIsResonator[i]) anyResonator = 1;
    }
    setupSlotRatios();

    // Step 18: the voices.
    for (Voice& v : voices) {
        if (v.state == 0) continue;

        // 18.1 Glide.
        const float note = static_cast<float>(v.note);
        v.pitch = glideFactor > 0 ? note + (v.pitch - note) * glideFactor : note;

        // 18.2-18.6, Envelopes 1 and 2, per-voice modulation, the display list
        // and the ramp snap, join here with modulation.

        // 18.7 Drift: each voice wanders on its own random sequence.
        float driftOctaves = 0;
        if (driftDepth > 0) {
            v.driftPhase += driftStep;
            if (v.driftPhase >= 1) {
                v.driftPhase -= std::floor(v.driftPhase);
                v.driftPrevious = v.driftNext;
                v.driftState = v.driftState * 1664525u + 1013904223u;
                v.driftNext = static_cast<float>(static_cast<int32_t>(v.driftState)) * (1.0f / 2147483648.0f);
            }
            const float p = v.driftPhase;
            const float value =
                driftSteps ? v.driftNext : v.driftPrevious + (v.driftNext - v.driftPrevious) * (3 - 2 * p) * p * p;
            driftOctaves = value * driftDepth / 1200;
        }

        // 18.8 Pitch, with the sweep level before this tick's decay.
        const float frequency =
            440.0f * std::exp2((v.pitch - 69 + smoothedTune + pitchBend + params[param("sweep")] * v.sweep) / 12 +
                               vibratoOctaves + driftOctaves);
        v.sweep *= sweepFactor;
        setupVoicePitch(v, frequency);
        // The FM voice tuning and the Resonator voice update run here with their sources.

        // 18.9 Per slot: the source's filters settle here with the filters; then
        // an Air slot's coefficients.
        for (int i = 0; i < activeSlotCount; ++i)
            if (slotIsAir[i]) setupAir(v, i);

        // 18.10 The sum filters settle here with the filters.
    }

    slicerControl();

    phaser.update(params[param("phaserStages")] > 0.5f ? 8 : 4, kControlInterval,
                  params[param("phaserRate")], params[param("phaserDepth")],
                  params[param("phaserWidth")]);
}

}  // namespace corvalune
