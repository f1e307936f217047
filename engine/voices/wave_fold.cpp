#include "engine/core/synth.h"
#include "engine/sources/wave_source.h"
#include "engine/sources/wavetable_bank.h"

// The wavefolder curve as the engine offers it, on its own bank's sine table;
// the voice render folds with foldWave on the same table.

namespace corvalune {

float Synth::foldSine(float x) const { return foldCurve(bank->sine.data(), x); }

}  // namespace corvalune
