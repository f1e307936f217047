#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/aligned_allocator.h"

namespace corvalune {

// A recording prepared for a "Sample" wave: at most 60 s of one or two
// channels normalised to a peak of 1, kept at the full, half and quarter rate
// so that transposing upwards does not alias, with a loudness table per 10 ms
// and a root pitch. Built on the main thread and never changed afterwards, so
// the audio thread reads it without a lock.
struct Sample {
    static constexpr int kCopies = 3;
    // Zero samples before and after each copy, so an interpolating reader can
    // look two back and four ahead without testing the ends.
    static constexpr int kLead = 2;
    static constexpr int kTail = 4;
    static constexpr float kDefaultRootHz = 261.63f;

    // Unique to this sample in the process, from 1 up: what is worked out from
    // a sample is kept under it, because a new sample may be made where a
    // freed one was and so carry its address.
    uint64_t serial = nextSerial();
    int32_t frames = 0;
    int32_t channels = 0;
    float rate = 0;
    float rootHz = kDefaultRootHz;
    bool rootFromName = false;
    // [copy][channel]: copy c has ceil(frames / 2^c) samples starting at index
    // kLead. The channel-1 arrays of a mono sample stay empty.
    std::vector<float> levels[kCopies][2];
    // [copy]: each frame's Catmull-Rom coefficients (cubicRow) for the grains'
    // lanes, which then read one row per frame instead of four frames and the
    // arithmetic: frame i's row of the left channel at 8 i, of the right at
    // 8 i + 4 (a mono sample: 4 i, left only). Four times the copies' memory,
    // so kept only for samples of up to kMostRowFrames frames (about 11 s at
    // 48 kHz, 29 MB in stereo); empty for longer ones, whose frames the lanes
    // read instead.
    // Rows start on 32 bytes: a stereo frame's two rows are read as one.
    static constexpr int32_t kMostRowFrames = 1 << 19;
    std::vector<float, AlignedAllocator<float, 32>> cubicRows[kCopies];
    // Full-rate frames per loudness entry.
    int32_t hop = 1;
    // Prefix sums of the natural-log RMS of each hop, entry 0 being 0.
    std::vector<double> levelSums;

    // Null when there is nothing to play: no channels, fewer than 4 frames, a
    // rate below 1000 Hz, or silence. `channelData` needs one pointer per
    // channel that is kept (the first two).
    static std::shared_ptr<Sample> fromPcm(const float* const* channelData, int32_t channelCount, int64_t frameCount,
                                           float rate, const std::string& fileName);

    // The MIDI note named in a file name such as "Grand Piano C4.wav" (C4 =
    // 60), the last one when there are several; -1 when there is none.
    static int noteInName(const std::string& name);

    // The fundamental frequency of x (40..2000 Hz, YIN), or 0 when the signal
    // is too short or has no clear period.
    static float detectPitch(const float* x, int64_t n, float rate);

    // Mean natural-log RMS level between two full-rate frame positions, one hop
    // at least. Constant time and allocation-free, for the audio thread.
    float level(double start, double end) const;

private:
    static uint64_t nextSerial() {
        static std::atomic<uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
};

}  // namespace corvalune
