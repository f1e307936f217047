/*
 * Turns the flat parameter array into each effect's control struct, so the effects never index the
 * table themselves. Toggles are read through isOn, and several switches are folded into amounts
 * rather than passed as flags: an off wow, flutter, crush or tape section hands its effect an
 * amount of 0. Choices such as the tape machine, delay note, reverb type and shift, and slicer
 * length and rate are truncated from their float, so 3.9 becomes 3. Synth::slicerControl is the
 * one caller shown, pushing the slicer's controls every control tick.
 */
#include "engine/core/effect_controls.h"

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"

namespace corvalune {
namespace {

// The slicer's sixteen step parameters must sit one after another, because slicerControls copies
// the pattern by offset from step 1; the assert fails the build if step 16 is not 15 places on.
constexpr int kSlicerStep1 = param("slicerStep1");
static_assert(param("slicerStep16") == kSlicerStep1 + 15);

}  // namespace

LofiControls lofiControls(const float* params, int n) {
    // Read once because it gates both drive and hiss: a tapeOn of 0.3 gives both 0 whatever their
    // own values.
    const bool tapeOn = isOn(params[param("tapeOn")]);
    return {
        .randomWow = isOn(params[param("wowShape")]),
        .hissAlways = isOn(params[param("tapeHissMode")]),
        .n = n,
        .wowDepth = isOn(params[param("wowOn")]) ? params[param("wowDepth")] : 0.0f,
        .wowRate = params[param("wowRate")],
        .flutterDepth = isOn(params[param("flutterOn")]) ? params[param("flutterDepth")] : 0.0f,
        .flutterRate = params[param("flutterRate")],
        .crushBits = params[param("crushBits")],
        .crushRate = params[param("crushRate")],
        .crushMix = isOn(params[param("crushOn")]) ? params[param("crushMix")] : 0.0f,
        .tapeDrive = tapeOn ? params[param("tapeDrive")] : 0.0f,
        .tapeHiss = tapeOn ? params[param("tapeHiss")] : 0.0f,
    };
}

// Only dropouts follow the tape switch here; crackle, noise and wear pass through whatever the
// vinyl mode.
LofiMediaControls lofiMediaControls(const float* params) {
    return {
        .machine = static_cast<int>(params[param("tapeMachine")]),
        .vinylAlways = isOn(params[param("vinylMode")]),
        .dropouts = isOn(params[param("tapeOn")]) ? params[param("tapeDropouts")] : 0.0f,
        .crackle = params[param("vinylCrackle")],
        .noise = params[param("vinylNoise")],
        .wear = params[param("vinylWear")],
    };
}

ChorusControls chorusControls(const float* params) {
    return {
        .bbd = isOn(params[param("fxBbd")]),
        .rate = params[param("fxRate")],
        .depth = params[param("fxDepth")],
    };
}

// The stage toggle picks 8 stages above 0.5 and 4 otherwise.
PhaserControls phaserControls(const float* params, int n) {
    return {
        .stages = isOn(params[param("phaserStages")]) ? 8 : 4,
        .n = n,
        .rate = params[param("phaserRate")],
        .depth = params[param("phaserDepth")],
        .width = params[param("phaserWidth")],
    };
}

DelayControls delayControls(const float* params, double tempo) {
    return {
        .sync = isOn(params[param("delaySync")]),
        .note = static_cast<int>(params[param("delayNote")]),
        .time = params[param("delayTime")],
        .tempo = tempo,
        .feedback = params[param("delayFeedback")],
        .pingPong = isOn(params[param("delayMode")]),
        .bbd = isOn(params[param("delayBbd")]),
        .loCut = params[param("delayLoCut")],
        .hiCut = params[param("delayHiCut")],
    };
}

ReverbTypeControls reverbTypeControls(const float* params) {
    return {
        .type = static_cast<int>(params[param("reverbType")]),
        .freeze = isOn(params[param("reverbFreeze")]),
        .shimmer = params[param("reverbShimmer")],
        .shift = static_cast<int>(params[param("reverbShift")]),
    };
}

ReverbControls reverbControls(const float* params, int n) {
    return {
        .n = n,
        .size = params[param("reverbSize")],
        .decay = params[param("reverbDecay")],
        .predelay = params[param("reverbPredelay")],
        .damping = params[param("reverbDamp")],
        .loCut = params[param("reverbLoCut")],
        .mod = params[param("reverbMod")],
    };
}

SlicerControls slicerControls(const float* params, double tempo) {
    SlicerControls c{
        .on = isOn(params[param("slicerOn")]),
        .length = static_cast<int>(params[param("slicerLength")]),
        .rate = static_cast<int>(params[param("slicerRate")]),
        .depth = params[param("slicerDepth")],
        .gate = params[param("slicerGate")],
        .tempo = tempo,
    };
    // Copies params[kSlicerStep1 + j] for j from 0 to 15, relying on the assert above.
    for (int j = 0; j < 16; ++j) c.pattern[j] = params[kSlicerStep1 + j];
    return c;
}

// Every control tick, and when the transport moves the pattern.
void Synth::slicerControl() { slicer.update(slicerControls(params, tempo())); }

}  // namespace corvalune
