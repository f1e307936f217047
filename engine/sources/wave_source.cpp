#include "engine/sources/wave_source.h"

#include "engine/sources/user_wavetable.h"
#include "engine/sources/wavetable_bank.h"

namespace corvalune {

int bandLevelFor(float increment) {
    // increment x (512 >> L) < 1/2 is increment < 2^(L - 10): scaling by a
    // power of two is exact, so comparing with the bound alone picks the same
    // level for every float (NaN and the infinities included) without a
    // multiply and a divide per level at every control tick of every slot.
    float bound = 1.0f / 1024;
    for (int level = 0; level <= 8; ++level, bound *= 2)
        if (increment < bound) return level;
    return 9;
}

WaveFrames otherWaveFrames(const WavetableBank& bank, int wave, int frame, int level, const UserWavetable* user) {
    if (wave == kWaveUser && user) {
        // frame() holds the index inside the table, so a one-frame table
        // reads its frame twice.
        const float* a = user->frame(frame, level);
        const float* b = user->frame(frame + 1, level);
        if (a && b) return {a, b};
    }
    // Without a user table the slot sounds as a sine.
    return {bank.sine.data(), bank.sine.data()};
}

void userFrame(const UserWavetable* user, float position, int& frame, float& fraction) {
    if (!user) return;
    const int frames = user->frameCount;
    if (frames < 2) {
        frame = 0;
        fraction = 0;
        return;
    }
    const float x = position / 7 * static_cast<float>(frames - 1);
    frame = x >= static_cast<float>(frames - 1) ? frames - 2 : static_cast<int>(x);
    if (frame < 0) frame = 0;
    fraction = x - static_cast<float>(frame);
}

}  // namespace corvalune
