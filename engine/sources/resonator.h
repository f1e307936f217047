#pragma once

#include <cstdint>

#include "engine/sources/modal_bank.h"
#include "engine/sources/resonator_controls.h"
#include "engine/sources/resonator_exciter.h"
#include "engine/sources/string_loop.h"

// The Resonator source: an exciter (or another source of the voice) driving a
// modal bank or a waveguide string. The partial set is built per source when
// its controls move; each voice retunes only when that set or its pitch
// really changes, and a resonator that has died away costs nothing until its
// voice starts again.

namespace corvalune {

// The Resonator set-up of one source, renewed at every control tick and shared
// by all voices: the string's, the exciter's and the bank's parts (the
// string's first, so a call into the string loop passes the object as it
// is). The partial set is recomputed only when one of its inputs moves;
// `changeCount` tells the voices to retune.
struct ResonatorSettings : StringLoopSettings, ExciterSettings, ModalBankSettings {
    int32_t model = 0;  // a ResonatorModel
    int32_t changeCount = 0;
    // The inputs of the last partial set; a model of -1 forces the first one.
    float cachedStructure = 0;
    float cachedBrightness = 0;
    float cachedDamping = 0;
    float cachedStrike = 0;
    float cachedSampleRate = 0;
    uint8_t cachedDriven = 0;
    int32_t cachedModel = -1;
    // A string's length depends on whether it is bowed, so a change of that
    // must retune the voices as well.
    uint8_t cachedBowed = 0;
};

// Resonator state of one source in one voice: its string (first, as in the
// settings), its exciter and its bank, and what it was last tuned to.
struct ResonatorVoice : StringLoopState, ExciterState, ModalBankState {
    float tunedIncrement = 0;
    int32_t tunedCount = 0;
    uint8_t silent = 0;
};

// The settings of one source from its controls.
void setupResonatorSettings(ResonatorSettings& settings, const ResonatorControls& controls);

// A voice start (fresh: the voice was idle and starts from rest, its lines
// already resolved); a resonator still ringing is struck again on top.
void startResonatorVoice(ResonatorVoice& resonator, bool fresh);

// The silence test: once the excitation has ended and nothing is left
// ringing, the resonator is cleared and marked silent.
void settleResonatorSilence(ResonatorVoice& resonator, const ResonatorSettings& settings);

// The bank or the string retuned when the settings changed or the note moved
// by more than can be heard.
void retuneResonator(ResonatorVoice& resonator, const ResonatorSettings& settings, float increment);

// One sample of a resonator (gate false once the voice is released; input:
// the heard slot's sample; increment: the note's cycles per sample).
float resonatorSample(ResonatorVoice& resonator, const ResonatorSettings& settings, bool gate, float input,
                      float increment);

// The samples a block render prepares its excitation for at once.
inline constexpr int kResonatorRun = 16;

// n samples of resonatorSample into `out` (input: the heard slot's n
// samples, or null for none). The exciter runs ahead over a run of samples
// and the body then takes them in one go, its state held in registers; the
// output is the plain form's to the bit.
void renderResonatorBlock(ResonatorVoice& resonator, const ResonatorSettings& settings, bool gate, const float* input,
                          float increment, float* out, int n);

// The same one resonatorSample at a time: the form the block is checked
// against.
void renderResonatorBlockPlain(ResonatorVoice& resonator, const ResonatorSettings& settings, bool gate,
                               const float* input, float increment, float* out, int n);

// Bowed strings (each string-model, bowed by its own exciter, not silent and
// with both its lines) rendered together for n samples: resonator l with
// settings[l] into out[l]. Where the processor has AVX2 and the group holds
// kStringLanesFrom strings or more, eight strings run side by side; the
// output is renderResonatorBlock's to the bit, which the plain form gives
// string by string.
// Fewer strings leave too many of a register's eight lanes idle: one by one
// they are faster.
inline constexpr int kStringLanesFrom = 4;
void renderBowedStrings(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate,
                        float* const* out, int count, int n);
void renderBowedStringsPlain(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate,
                             float* const* out, int count, int n);

// Struck or blown strings (each string-model, driven by its own internal
// exciter, not silent and with its first line), increments[l] the note of
// string l, rendered together for n samples. As the bowed strings, eight run
// side by side where they may; the output is renderResonatorBlock's to the
// bit, which the plain form gives string by string.
void renderDrivenStrings(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate,
                         const float* increments, float* const* out, int count, int n);
void renderDrivenStringsPlain(ResonatorVoice* const* resonators, const ResonatorSettings* const* settings, bool gate,
                              const float* increments, float* const* out, int count, int n);

// Whether renderDrivenStrings may take a resonator.
inline bool isDrivenString(const ResonatorVoice& resonator, const ResonatorSettings& settings) {
    return !resonator.silent && !settings.bowed && settings.model == kResonatorString &&
           settings.inputSlot == kResonatorInternal && resonator.line1;
}

// Whether renderBowedStrings may take a resonator.
inline bool isBowedString(const ResonatorVoice& resonator, const ResonatorSettings& settings) {
    return !resonator.silent && settings.bowed && settings.model == kResonatorString && resonator.line1 &&
           resonator.line2;
}

}  // namespace corvalune
