/*
 * Checks and stores the modulation routing and works out what each slot gives. setModTarget and
 * setMacroLink bounds-check their indices, then store with relaxed atomics, where -1 means no
 * destination. modValue maps the 14 slots: 0 to 3 are the global LFOs times their depth, 4 and 5 a
 * voice's two envelopes times their amount, and 6 to 13 matrix rows that pick a source by number
 * and scale it by the row's amount.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/per_voice_target.h"
#include "engine/core/synth.h"

// The modulation sources and the routing the engine instance sets: what each
// of the 14 slots gives, and which destinations a slot or macro link may take.

namespace corvalune {
namespace {

constexpr int kLfoDepth = param("lfo1Depth");
constexpr int kLfoStride = param("lfo2Depth") - kLfoDepth;
constexpr int kEnvAmount = param("env1Amount");
constexpr int kEnvStride = param("env2Amount") - kEnvAmount;
constexpr int kMatrixSource = param("matrix1Source");
constexpr int kMatrixAmount = param("matrix1Amount");
constexpr int kMatrixStride = param("matrix2Source") - kMatrixSource;
constexpr int kMacroFirst = param("macro1");
static_assert(param("lfo4Depth") == kLfoDepth + 3 * kLfoStride);
static_assert(param("matrix8Amount") == kMatrixAmount + 7 * kMatrixStride);
// setMacroLink's loop test treats the macros as eight neighbouring indices from 1157; this keeps
// that true.
static_assert(kMacroFirst == 1157 && param("macro8") == kMacroFirst + kMacroCount - 1);

constexpr int kLfoSlots = 4;
constexpr int kEnvelopeSlots = 2;

}  // namespace

void Synth::setModTarget(int32_t slot, int32_t target) {
    // Casting to unsigned sends negative indices through the same test: -1 becomes 4294967295 and
    // is rejected.
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kModSlotCount)) return;
    // Only continuous parameters may be slot targets; anything else stores -1 and clears the slot.
    const bool accepted = static_cast<uint32_t>(target) < static_cast<uint32_t>(kParamCount) &&
                          paramTable[target].kind == kKindContinuous;
    modTarget[slot].store(accepted ? target : -1, std::memory_order_relaxed);
}

void Synth::setMacroLink(int32_t macro, int32_t link, int32_t target, float amount) {
    if (static_cast<uint32_t>(macro) >= static_cast<uint32_t>(kMacroCount) ||
        static_cast<uint32_t>(link) >= static_cast<uint32_t>(kMacroLinkCount))
        return;
    // A macro driving a macro could loop; the macros stay the roots of their links.
    const bool accepted = static_cast<uint32_t>(target) < static_cast<uint32_t>(kParamCount) &&
                          !(target >= kMacroFirst && target < kMacroFirst + kMacroCount);
    // An amount that is not a number would turn every parameter it reaches into NaN.
    const float a = std::isnan(amount) ? 0.0f : std::clamp(amount, -1.0f, 1.0f);
    // A rejected target is stored as -1, while the amount is still stored.
    macroLinks.destination[macro][link].store(accepted ? target : -1, std::memory_order_relaxed);
    macroLinks.amount[macro][link].store(a, std::memory_order_relaxed);
}

bool Synth::perVoice(int32_t param) { return perVoiceTarget(param).kind != PerVoiceTarget::kNone; }

float Synth::modValue(int32_t slot, const Voice* voice) const {
    if (static_cast<uint32_t>(slot) >= static_cast<uint32_t>(kModSlotCount)) return 0;
    if (slot < kLfoSlots) return lfoOut[slot] * params[kLfoDepth + kLfoStride * slot];
    if (slot < kLfoSlots + kEnvelopeSlots) {
        // Envelopes live in voices, so with no voice these slots give 0.
        if (!voice) return 0;
        const int n = slot - kLfoSlots;
        return (n == 0 ? voice->env1 : voice->env2).level * params[kEnvAmount + kEnvStride * n];
    }

    const int row = slot - kLfoSlots - kEnvelopeSlots;
    float value = 0;
    // The source number is truncated from its float parameter.
    switch (const int source = static_cast<int>(params[kMatrixSource + kMatrixStride * row])) {
        case 0: value = voice ? voice->velocity : lastVelocity; break;
        case 1: value = aftertouch; break;
        case 2: {
            const int note = voice ? voice->note : lastNote;
            // Key tracking over four octaves from middle C: note 84 gives 24 / 48 = 0.5, and note
            // 0 gives -1.25, clamped to -1.
            value = std::clamp(static_cast<float>(note - 60) / 48, -1.0f, 1.0f);
            break;
        }
        case 3: value = modWheelSmoothed; break;
        case 4:
        case 5:
        case 6:
        // Sources 4 to 7 give LFOs 0 to 3 raw, without the LFO's own depth; only the row amount
        // scales them.
        case 7: value = lfoOut[source - 4]; break;
        case 8: value = voice ? voice->env1.level : 0.0f; break;
        case 9: value = voice ? voice->env2.level : 0.0f; break;
        // Any other source number gives 0.
        default: break;
    }
    return value * params[kMatrixAmount + kMatrixStride * row];
}

}  // namespace corvalune
