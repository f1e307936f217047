#pragma once

#include "engine/effects/chorus_controls.h"
#include "engine/effects/delay.h"
#include "engine/effects/lofi.h"
#include "engine/effects/phaser.h"
#include "engine/effects/reverb.h"
#include "engine/effects/slicer.h"

namespace corvalune {

// The effects' controls as the parameter table (catalogue order) sets them:
// the effects know nothing of the table, the control tick hands them these.
// `n` is the samples per control tick, `tempo` in beats per minute.
LofiControls lofiControls(const float* params, int n);
LofiMediaControls lofiMediaControls(const float* params);
ChorusControls chorusControls(const float* params);
PhaserControls phaserControls(const float* params, int n);
DelayControls delayControls(const float* params, double tempo);
ReverbTypeControls reverbTypeControls(const float* params);
ReverbControls reverbControls(const float* params, int n);
SlicerControls slicerControls(const float* params, double tempo);

}  // namespace corvalune
