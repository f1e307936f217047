#include "engine/wave_source.h"

#include "engine/synth.h"
#include "engine/wavetable_bank.h"

namespace corvalune {

int bandLevelFor(float increment) {
    for (int level = 0; level <= 8; ++level)
        if (increment * 512.0f / static_cast<float>(1 << level) < 0.5f) return level;
    return 9;
}

WaveFrames waveFrames(const WavetableBank& bank, int wave, int frame, int level, const UserWavetable* user) {
    const int table = WavetableBank::tableForWave(wave);
    if (table >= 0) return {bank.frame(table, frame, level), bank.frame(table, frame + 1, level)};
    // A loaded user table is read here once user wavetables exist; until then,
    // as without one, the slot sounds as a sine.
    (void)user;
    return {bank.sine.data(), bank.sine.data()};
}

float Synth::foldSine(float x) const { return foldCurve(bank->sine.data(), x); }

}  // namespace corvalune
