#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvalune {

// A wavetable imported from a WAV file: up to 32 single cycles spread over the
// table as frames, each band-limited into the same ten levels as the built-in
// bank and the whole table normalised to a peak of 1. Built on the main thread
// and never changed afterwards, so the audio thread reads it without a lock.
struct UserWavetable {
    static constexpr int kMaxFrames = 32;
    static constexpr int kMaxPreviews = 8;
    static constexpr int kPreviewPoints = 64;

    // 1..32.
    int32_t frameCount = 0;
    // Frame f, level L, sample i at (f * 10 + L) * 2049 + i: the per-frame
    // layout of the built-in bank, guard sample included.
    std::vector<float> data;
    // At most 8 frames of 64 points each, in percent of the table's peak, as
    // the page draws them.
    std::vector<std::vector<int32_t>> previews;

    // Reads the file and builds its table; null on failure, with one complete
    // sentence in `error`.
    static std::shared_ptr<UserWavetable> fromWav(const uint8_t* bytes, size_t size, std::string& error);

    // Decodes channel 0 of a RIFF/WAVE file (8/16/24/32-bit PCM or 32-bit
    // float, other chunks skipped) into `samples` and decides its cycle length.
    // Any byte sequence is safe input: the reader never reads past `size` and
    // allocates no more than one float per input byte. On failure `samples`
    // and `cycleLength` are left as they were.
    static bool readWav(const uint8_t* bytes, size_t size, std::vector<float>& samples, int32_t& cycleLength,
                        std::string& error);

    // Builds a table from whole cycles of `cycleLength` samples; null when the
    // samples do not hold one cycle.
    static std::shared_ptr<UserWavetable> fromCycles(const std::vector<float>& samples, int32_t cycleLength);

    // The raw cycles of a file scaled to its peak, without building a table.
    // On failure `out` is left untouched.
    static bool previewWav(const uint8_t* bytes, size_t size, std::vector<std::vector<int32_t>>& out,
                           std::string& error);

    // The 2049 samples of one frame at one band-limit level; the frame index is
    // clamped to the frames present, the level to 0..9.
    const float* frame(int index, int level) const;
};

}  // namespace corvalune
