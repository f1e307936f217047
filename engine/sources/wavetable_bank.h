#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace corvalune {

// The 33 built-in wavetables and the shared sine table. Built once on first
// use and never written again, so any thread (the audio thread included) may
// read it without a lock.
class WavetableBank {
public:
    static constexpr int kTableCount = 33;
    static constexpr int kFrameCount = 8;
    static constexpr int kLevelCount = 10;
    static constexpr int kCycleLength = 2048;
    // One cycle plus a guard sample equal to sample 0, so a reader can
    // interpolate between i and i + 1 for any i < 2048 without wrapping.
    static constexpr int kLevelStride = kCycleLength + 1;
    static constexpr std::size_t kTablesSize =
        std::size_t(kTableCount) * kFrameCount * kLevelCount * kLevelStride;

    // Table t, frame f, level L, sample i stands at
    // ((t * 8 + f) * 10 + L) * 2049 + i. Level L holds harmonics 1 .. 512 >> L
    // and no DC; the ten levels of a frame share the gain that makes level 0
    // peak at 1.
    std::vector<float> tables;
    // sin(2 pi i / 2048) for i = 0..2048.
    std::array<float, kLevelStride> sine;

    // The one bank, built on the first call (thread-safe); lives until exit.
    static const WavetableBank* get();

    // Cuts a 2048-sample cycle to the ten levels of the layout above, each
    // followed by its guard sample: `out` receives 10 x 2049 floats. Removes
    // DC, keeps amplitudes unchanged and does not normalise.
    static void bandLimit(const double* cycle, float* out);

    // Start of the 2049 floats of table t, frame f, level L.
    const float* frame(int t, int f, int level) const {
        return tables.data() + (std::size_t(t * kFrameCount + f) * kLevelCount + level) * kLevelStride;
    }

    // Built-in table played by a "Wave" choice, or -1 for the computed
    // shapes and noises, "User" and "Sample".
    static constexpr int tableForWave(int wave) {
        if (wave >= 3 && wave <= 10) return wave - 3;
        if (wave >= 12 && wave <= 26) return wave - 4;
        if (wave >= 29 && wave <= 38) return wave - 6;
        return -1;
    }

    WavetableBank(const WavetableBank&) = delete;
    WavetableBank& operator=(const WavetableBank&) = delete;

private:
    WavetableBank();
};

}  // namespace corvalune
