/*
 * Turns each phase-distortion source's parameters into that source's shared settings at the
 * control tick, with the mod wheel nudging amount or resonance when modDest points there. It then
 * renders every sounding voice's phase-distortion slots in batches of up to kPdLaneCount voices.
 * setupPd has to run for a source before renderPdSlots reads pdSettings for it in the same tick.
 * Each lane gets pointers to the voice's own PD state and slot phase, and each lane's output goes
 * to pdRendered for that voice and slot.
 */
#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/core/synth.h"
#include "engine/voices/velocity_choice.h"
#include "engine/sources/pd_lanes.h"

// The engine's phase-distortion slots: each source's settings from its
// parameters and the mod wheel at every control tick, and every sounding
// voice's slots rendered together, eight voices to a run of lanes.

namespace corvalune {
namespace {

// Offsets inside one source's parameter block: sourceParam(s, 0) plus an offset reaches source s's
// copy, and the assert below checks this for the last source.
constexpr int kPdShape = sourceOffset("osc1PdShape");
constexpr int kPdShape2 = sourceOffset("osc1PdShape2");
constexpr int kPdAmount = sourceOffset("osc1PdAmount");
constexpr int kPdResonance = sourceOffset("osc1PdResonance");
constexpr int kPdSkew = sourceOffset("osc1PdSkew");
constexpr int kPdEnv = sourceOffset("osc1PdEnv");
constexpr int kPdAttack = sourceOffset("osc1PdAttack");
constexpr int kPdDecay = sourceOffset("osc1PdDecay");
constexpr int kPdSustain = sourceOffset("osc1PdSustain");
constexpr int kPdResEnv = sourceOffset("osc1PdResEnv");
constexpr int kPdVelocity = sourceOffset("osc1PdVelocity");
constexpr int kAmpRelease = sourceOffset("osc1AmpRelease");
static_assert(param("osc8PdVelocity") == sourceParam(7, kPdVelocity));

constexpr int kModDest = param("modDest");
// The modDest values that send the wheel to PD amount or resonance; any other value leaves both as
// set.
constexpr int kWheelPdAmount = 12;
constexpr int kWheelPdResonance = 13;

}  // namespace

void Synth::setupPd(int slot) {
    const int s = setup.slotSource[slot];
    const float* p = &params[sourceParam(s, 0)];
    const int wheelDest = static_cast<int>(params[kModDest]);
    const float wheel = modWheelSmoothed;
    // The wheel adds straight onto amount but scales resonance by 2^(4·wheel): a wheel of 0 leaves
    // it alone, 0.5 multiplies it by 4 and 1 by 16. The release comes from the source's amp
    // release.
    setupPdSettings(
        pdSettings[s],
        PdControls{
            .shape = static_cast<int>(p[kPdShape]),
            .shape2 = static_cast<int>(p[kPdShape2]),
            .amount = p[kPdAmount] + (wheelDest == kWheelPdAmount ? wheel : 0.0f),
            .resonance = p[kPdResonance] * (wheelDest == kWheelPdResonance ? std::exp2(4 * wheel) : 1.0f),
            .skew = p[kPdSkew],
            .envAmount = p[kPdEnv],
            .resEnv = p[kPdResEnv],
            .velocitySens = velocitySensitivity(p[kPdVelocity]),
            .attack = p[kPdAttack],
            .decay = p[kPdDecay],
            .sustain = p[kPdSustain],
            .release = p[kAmpRelease],
        },
        sampleRate);
}

void Synth::renderPdSlots(int n) {
    // The clamp keeps the slot loop inside the per-slot arrays whatever activeSlotCount holds.
    const int slots = std::clamp(setup.activeSlotCount, 0, kSlotCount);
    for (int i = 0; i < slots; ++i) {
        // The voice render plays a slot as phase distortion only where it is
        // neither a Resonator nor FM.
        if (!setup.slotIsPd[i] || setup.slotIsResonator[i] || setup.slotIsFm[i]) continue;
        const int s = setup.slotSource[i];
        PdLane lanes[kPdLaneCount];
        int count = 0;
        // Voices go into lanes in voice order. A full batch renders at once and the count starts
        // over, so 20 sounding voices with eight lanes render as 8, 8, then 4.
        for (int k = 0; k < kVoiceCount; ++k) {
            Voice& v = voices[k];
            if (v.state == VoiceState::kIdle) continue;
            // Idle voices are already skipped, so the gate is open for every voice that has not
            // been released.
            lanes[count++] = PdLane{
                &v.pd[s], &v.phase[i], v.increment[i], v.velocity, v.state != VoiceState::kReleased, pdRendered[k][i]};
            if (count == kPdLaneCount) {
                renderPdLanes(pdSettings[s], *pdTables, lanes, count, n);
                count = 0;
            }
        }
        // Renders whatever voices are left over after the last full batch.
        if (count > 0) renderPdLanes(pdSettings[s], *pdTables, lanes, count, n);
    }
}

// Renders one sample for one voice by handing off to renderPdSample.
float Synth::renderPd(PdVoice& pd, const PdSettings& settings, const PdTables& tables, bool gate, float phase,
                      float increment, float velocity) {
    return renderPdSample(pd, settings, tables, gate, phase, increment, velocity);
}

}  // namespace corvalune
