#include "engine/sources/sample_loop.h"

#include <bit>

#include "engine/sources/sample_reader.h"

// The loop's set-up: its bounds within the sample, its level slope and how
// alike the stretches on either side of its seam are.

namespace corvalune {
namespace {

// About -54 dB: quieter stretches carry too little of the note to level by.
constexpr float kQuietLevel = -6.2077556f;

}  // namespace

void setupLoop(SampleSettings& st, const Sample& sample) {
    const double last = static_cast<double>(sample.frames) - 1;
    const double rate = sample.rate;
    // The start stays at least 10 ms before the end when the sample is that long.
    st.loopStart = std::min(static_cast<double>(st.position) * last, std::max(last - 0.01 * rate, 0.0));
    double length = std::max(0.01 * rate, static_cast<double>(st.length) * (last - st.loopStart));
    if (st.loopStart + length > last) length = last - st.loopStart;
    st.loopEnd = st.loopStart + length;
    st.crossfade = std::min(0.1 * rate, 0.25 * length);
    st.slope = 0;
    st.correlation = 0;
    if (st.mode != kModeLoop || st.crossfade <= 1) return;

    // Level compensation: raise the loop's end to the level of its start.
    const double window = std::min(0.25 * rate, 0.25 * length);
    const float a = sample.level(st.loopStart, st.loopStart + window);
    const float b = sample.level(st.loopEnd - window, st.loopEnd);
    if (a > kQuietLevel && b > kQuietLevel)
        st.slope = static_cast<float>(std::clamp(static_cast<double>(a - b), -kMaxLoopSlope, kMaxLoopSlope) /
                                      (length - window));

    // How alike the stretches on either side of the seam are decides how the
    // crossfade keeps its loudness; at most 1024 frames per channel are read.
    const int64_t n = static_cast<int64_t>(st.crossfade);
    const int64_t d = n / 1024 + 1;
    const int64_t tail = static_cast<int64_t>(st.loopEnd - st.crossfade);
    const int64_t head = static_cast<int64_t>(st.loopStart);
    double xy = 0, xx = 0, yy = 0;
    for (int ch = 0; ch < sample.channels && ch < 2; ++ch) {
        const int64_t frames = copyFrames(sample, 0, ch);
        if (tail + n > frames || head + n > frames) continue;
        const float* data = sample.levels[0][ch].data() + Sample::kLead;
        for (int64_t k = 0; k < n; k += d) {
            const double x = data[tail + k], y = data[head + k];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
    }
    if (xx > 0 && yy > 0) st.correlation = static_cast<float>(std::max(0.0, xy / std::sqrt(xx * yy)));
}

void setupLoop(SampleSettings& st, const Sample& sample, SampleLoopCache& cache) {
    const uint32_t positionBits = std::bit_cast<uint32_t>(st.position);
    const uint32_t lengthBits = std::bit_cast<uint32_t>(st.length);
    if (cache.sampleSerial == sample.serial && cache.positionBits == positionBits && cache.lengthBits == lengthBits &&
        cache.mode == st.mode) {
        st.loopStart = cache.loopStart;
        st.loopEnd = cache.loopEnd;
        st.crossfade = cache.crossfade;
        st.slope = cache.slope;
        st.correlation = cache.correlation;
        return;
    }
    setupLoop(st, sample);
    cache.sampleSerial = sample.serial;
    cache.positionBits = positionBits;
    cache.lengthBits = lengthBits;
    cache.mode = st.mode;
    cache.loopStart = st.loopStart;
    cache.loopEnd = st.loopEnd;
    cache.crossfade = st.crossfade;
    cache.slope = st.slope;
    cache.correlation = st.correlation;
}

}  // namespace corvalune
