/*
 * Builds each Resonator source's settings from its parameters, including which slot's same-sample
 * output it hears. It points each voice's two string delay lines into the engine's shared
 * stringLines storage and starts, retunes and renders resonator voices. To render a voice, its
 * Resonator slots are sorted into bowed strings, driven strings and the rest. The rest render one
 * at a time, then each string group in a single call, every result written into the heard row of
 * its slot. tuneResonators and both render paths re-derive the line pointers from lineA, lineB and
 * mask before using them.
 */
#include <algorithm>
#include <string_view>

#include "engine/core/synth.h"
#include "engine/sources/resonator.h"

// The engine's Resonator slots: each source's settings from its parameters and
// the slot it hears, the voices' string lines in the shared storage, their
// starts and retuning at the control tick, and one slot rendered for a voice.

namespace corvalune {
namespace {

// Offsets inside one source's parameter block; the assert checks them for the last source.
constexpr int kExciter = sourceOffset("osc1Exciter");
constexpr int kInput = sourceOffset("osc1Input");
constexpr int kGate = sourceOffset("osc1Gate");
constexpr int kExAttack = sourceOffset("osc1ExAttack");
constexpr int kExDecay = sourceOffset("osc1ExDecay");
constexpr int kExSustain = sourceOffset("osc1ExSustain");
constexpr int kColour = sourceOffset("osc1Colour");
constexpr int kModel = sourceOffset("osc1Model");
constexpr int kStructure = sourceOffset("osc1Structure");
constexpr int kBright = sourceOffset("osc1Bright");
constexpr int kDamping = sourceOffset("osc1Damping");
constexpr int kStrike = sourceOffset("osc1Strike");
constexpr int kBbd = sourceOffset("osc1Bbd");
constexpr int kInvert = sourceOffset("osc1Invert");
static_assert(param("osc8Invert") == sourceParam(7, kInvert));

}  // namespace

void Synth::setupResonator(ResonatorSettings& rs, const ResonatorControls& c) { setupResonatorSettings(rs, c); }

void Synth::setupResonatorSource(int slot) {
    const int s = setup.slotSource[slot];
    const float* p = &params[sourceParam(s, 0)];
    // The input is another source's output of the same sample: one that is not
    // in play, or another Resonator (rendered after the rest), cannot be heard.
    int inputSlot = kResonatorInternal;
    // Input k names source k-1. A value outside 1..kSourceCount, or the source itself, keeps the
    // internal setting.
    const int input = static_cast<int>(p[kInput]);
    if (input >= 1 && input <= kSourceCount && input - 1 != s) {
        const int j = setup.sourceSlot[input - 1];
        // -2 marks a chosen source that cannot be heard: it has no slot, its slot is past the
        // active ones, or it is a Resonator. Example: input 3 picks source 2, and if sourceSlot[2]
        // is 1 and slot 1 is an active non-Resonator, inputSlot becomes 1.
        inputSlot = j < 0 || j >= setup.activeSlotCount || setup.slotIsResonator[j] ? -2 : j;
    }
    setupResonator(resonatorSettings[s], {.exciter = static_cast<int>(p[kExciter]),
                                          .inputSlot = inputSlot,
                                          .gated = isOn(p[kGate]),
                                          .model = static_cast<int>(p[kModel]),
                                          .bbd = isOn(p[kBbd]),
                                          .exAttack = p[kExAttack],
                                          .exDecay = p[kExDecay],
                                          .exSustain = p[kExSustain],
                                          .colour = p[kColour],
                                          .structure = p[kStructure],
                                          .brightness = p[kBright],
                                          .damping = p[kDamping],
                                          .strike = p[kStrike],
                                          .sampleRate = sampleRate,
                                          .invert = isOn(p[kInvert])});
}

void Synth::attachStringLines(ResonatorVoice& r) {
    // Both lines are mask + 1 samples long and must fit wholly inside stringLines, or both
    // pointers become null; a mask of 0 also nulls them. Example: mask 1023 with lineA 0 and lineB
    // 1024 needs at least 2048 samples of storage.
    const size_t n = static_cast<size_t>(r.mask) + 1;
    if (r.mask > 0 && r.lineA >= 0 && r.lineB >= 0 &&
        static_cast<size_t>(std::max(r.lineA, r.lineB)) + n <= stringLines.size()) {
        r.line1 = stringLines.data() + r.lineA;
        r.line2 = stringLines.data() + r.lineB;
    } else {
        r.line1 = r.line2 = nullptr;
    }
}

void Synth::startResonator(ResonatorVoice& r, bool fresh) {
    // Only a fresh start re-attaches the lines before the voice starts; other starts keep the
    // pointers they have.
    if (fresh) attachStringLines(r);
    startResonatorVoice(r, fresh);
}

void Synth::resonatorQuiet(ResonatorVoice& r, const ResonatorSettings& rs) { settleResonatorSilence(r, rs); }

void Synth::tuneModal(ResonatorVoice& r, const ResonatorSettings& rs, float increment) {
    tuneModalBank(r, rs, increment);
}

void Synth::tuneString(ResonatorVoice& r, const ResonatorSettings& rs, float increment) {
    tuneStringLoop(r, rs, rs.bowed, increment);
}

void Synth::tuneResonators(Voice& voice) {
    for (int i = 0; i < setup.activeSlotCount; ++i) {
        if (!setup.slotIsResonator[i]) continue;
        const int s = setup.slotSource[i];
        ResonatorVoice& r = voice.resonator[s];
        const ResonatorSettings& rs = resonatorSettings[s];
        // Re-attaches first and then lets settleResonatorSilence update silent; a voice that is
        // silent after that is not retuned this tick.
        attachStringLines(r);
        resonatorQuiet(r, rs);
        if (r.silent) continue;
        retuneResonator(r, rs, voice.increment[i]);
    }
}

float Synth::tickString(ResonatorVoice& r, const ResonatorSettings& rs, float excitation) {
    return tickStringLoop(r, rs, excitation, exciterStringGain(rs));
}

float Synth::bowString(ResonatorVoice& r, const ResonatorSettings& rs, float bowVelocity) {
    return bowStringLoop(r, bowVelocity, rs.friction);
}

float Synth::renderResonator(ResonatorVoice& r, const ResonatorSettings& rs, bool gate, float input, float increment) {
    return resonatorSample(r, rs, gate, input, increment);
}

void Synth::renderResonatorSlot(Voice& voice, int slot, const float (*heard)[kControlInterval], float* out, int n) {
    // Capped at kControlInterval because each heard row holds that many samples.
    n = std::min(n, kControlInterval);
    const int s = setup.slotSource[slot];
    ResonatorVoice& r = voice.resonator[s];
    if (r.silent) {
        // A silent resonator writes zeros and does no work.
        std::fill(out, out + n, 0.0f);
        return;
    }
    const ResonatorSettings& rs = resonatorSettings[s];
    attachStringLines(r);
    const int in = rs.inputSlot;
    // The input is read only from an active slot other than this one that is not a Resonator. An
    // inputSlot of -2, the internal value or a stale index all give a null input.
    const float* input =
        in >= 0 && in < setup.activeSlotCount && in != slot && !setup.slotIsResonator[in] ? heard[in] : nullptr;
    const bool gate = voice.state != VoiceState::kReleased;
    const float increment = voice.increment[slot];
    renderResonatorBlock(r, rs, gate, input, increment, out, n);
    // The bow holds the string bent to one side while it draws.
    if (rs.bowed && rs.model == kResonatorString) blockDc(voice.dcBlock[s], dcPole, out, n);
}

void Synth::renderResonatorSlots(Voice& voice, float (*heard)[kControlInterval], int slots, int n) {
    n = std::min(n, kControlInterval);
    // The bowed strings render together, and the struck or blown ones, every
    // other resonator on its own.
    ResonatorVoice* strings[kSlotCount] = {};
    const ResonatorSettings* stringSettings[kSlotCount] = {};
    float* stringOut[kSlotCount] = {};
    int stringSource[kSlotCount];
    int count = 0;
    ResonatorVoice* driven[kSlotCount];
    const ResonatorSettings* drivenSettings[kSlotCount];
    float* drivenOut[kSlotCount];
    float drivenIncrement[kSlotCount];
    int drivenCount = 0;
    // The sources in either group.
    int grouped[kSlotCount];
    int groupedCount = 0;
    for (int i = 0; i < slots; ++i) {
        if (!setup.slotIsResonator[i]) continue;
        const int s = setup.slotSource[i];
        ResonatorVoice& r = voice.resonator[s];
        attachStringLines(r);
        // Resonator state is kept per source, so two slots fed by the same source share one
        // ResonatorVoice. Only the first of them joins a group; the later one takes the
        // single-slot path below.
        const bool taken = std::find(grouped, grouped + groupedCount, s) != grouped + groupedCount;
        if (!taken && isBowedString(r, resonatorSettings[s])) {
            strings[count] = &r;
            stringSettings[count] = &resonatorSettings[s];
            stringOut[count] = heard[i];
            stringSource[count++] = s;
            grouped[groupedCount++] = s;
        } else if (!taken && isDrivenString(r, resonatorSettings[s])) {
            driven[drivenCount] = &r;
            drivenSettings[drivenCount] = &resonatorSettings[s];
            drivenOut[drivenCount] = heard[i];
            drivenIncrement[drivenCount++] = voice.increment[i];
            grouped[groupedCount++] = s;
        } else {
            // Slots that are neither bowed nor driven render here, one at a time and before either
            // string group, straight into their own heard row.
            renderResonatorSlot(voice, i, heard, heard[i], n);
        }
    }
    // The gate stays open until the voice is released.
    const bool gate = voice.state != VoiceState::kReleased;
    if (drivenCount > 0)
        renderDrivenStrings(driven, drivenSettings, gate, drivenIncrement, drivenOut, drivenCount, n);
    // Bowed strings then get the same per-source DC blocking as the single-slot path.
    renderBowedStrings(strings, stringSettings, gate, stringOut, count, n);
    // The bow holds the string bent to one side while it draws.
    for (int k = 0; k < count; ++k) blockDc(voice.dcBlock[stringSource[k]], dcPole, stringOut[k], n);
}

}  // namespace corvalune
