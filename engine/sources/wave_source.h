#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/sine_lookup.h"
#include "engine/sources/wavetable_bank.h"

namespace corvalune {

struct UserWavetable;

// "Wave" choices that are not built-in tables.
inline constexpr int kWaveSaw = 0;
inline constexpr int kWaveSquare = 1;
inline constexpr int kWaveTriangle = 2;
inline constexpr int kWaveSine = 11;
inline constexpr int kWaveNoise = 27;
inline constexpr int kWavePinkNoise = 28;
inline constexpr int kWaveUser = 39;
inline constexpr int kWaveSample = 40;

// Level weights that make the computed shapes sit level with the tables:
// Saw, Square, Triangle, everything else.
inline constexpr float kWaveLevel[4] = {1.0f, 0.7f, 1.5f, 1.0f};

// The weight of a slot's wave; phase distortion always takes the last one.
inline float waveLevel(int wave, bool isPd) { return kWaveLevel[!isPd && wave >= 0 && wave <= 2 ? wave : 3]; }

// Band-limit level for a phase increment: the lowest level whose top harmonic
// (512 >> L) stays below half the sample rate.
int bandLevelFor(float increment);

// The two frames a table read crossfades, each 2049 floats.
struct WaveFrames {
    const float* a;
    const float* b;
};

// The frames of a wave that is not a built-in table: a loaded User table's,
// else the sine table.
WaveFrames otherWaveFrames(const WavetableBank& bank, int wave, int frame, int level, const UserWavetable* user);

// Frames j and j + 1 at one band-limit level for a table wave, the sine table
// for Sine and for a User wave without a loaded table. Inline: every Wave slot
// of every voice asks at every sub-block.
inline WaveFrames waveFrames(const WavetableBank& bank, int wave, int frame, int level, const UserWavetable* user) {
    const int table = WavetableBank::tableForWave(wave);
    if (table < 0) return otherWaveFrames(bank, wave, frame, level, user);
    const float* a = bank.frame(table, frame, level);
    // The next frame's same level lies one frame's levels further on.
    return {a, a + WavetableBank::kLevelCount * WavetableBank::kLevelStride};
}

// A user table spreads its own number of frames over the position (0..7):
// the frame index and crossfade for it. Without a table both are left alone
// (the sine plays); a table of one frame gives frame 0 and no crossfade.
void userFrame(const UserWavetable* user, float position, int& frame, float& fraction);

// Polynomial band-limited step of height 2 around the wrap of a phase p that
// advances by d per sample.
inline float blep(float p, float d) {
    if (p < d) {
        const float u = p / d;
        return 2 * u - u * u - 1;
    }
    if (p > 1 - d) {
        const float u = (p - 1) / d;
        return u * u + 2 * u + 1;
    }
    return 0.0f;
}

inline float sawWave(float p, float d) { return 2 * p - 1 - blep(p, d); }

// A pulse of width pw with its mean removed, so it stays centred at every width.
inline float squareWave(float p, float d, float pw) {
    float q = p - pw;
    if (p < pw) q += 1;
    return (p < pw ? 1.0f : -1.0f) + blep(p, d) - blep(q, d) - (2 * pw - 1);
}

inline float triangleWave(float p) {
    const float x = p - 0.5f;
    return 4 * (x < 0 ? -x : x) - 1;
}

// Two frames read at phase p (0 <= p < 1) and crossfaded by `fraction`.
inline float tableWave(const float* a, const float* b, float p, float fraction) {
    const float x = p * 2048.0f;
    const int32_t k = static_cast<int32_t>(x);
    const float u = x - static_cast<float>(k);
    const float ya = a[k] + u * (a[k + 1] - a[k]);
    const float yb = b[k] + u * (b[k + 1] - b[k]);
    return ya + (yb - ya) * fraction;
}

// The wavefolder curve sin(pi x / 2), from the bank's sine table.
inline float foldCurve(const float* sine, float x) { return sineLookup(sine, x * 0.25f); }

// The folder's drive and its share of the output for a "Wavefold" amount
// 0..1: the folded signal takes over by a quarter, the drive rises on to 8.
inline float foldDrive(float fold) { return 7 * fold + 1; }
inline float foldMix(float fold) { return std::min(1.0f, 4 * fold); }

// Folded y. `zero` is foldCurve(sym * drive): subtracting it keeps silence
// silent at any symmetry.
inline float foldWave(const float* sine, float y, float drive, float mix, float sym, float zero) {
    return y + mix * (foldCurve(sine, (y + sym) * drive) - zero - y);
}

}  // namespace corvalune
