/*
 * Turns WAV bytes or raw samples into an immutable multi-frame wavetable. fromWav decodes through
 * readWav and hands the samples to fromCycles. fromCycles picks cycles evenly across the file and
 * resamples each to the bank's cycle length. It band-limits each one into the bank's levels,
 * normalises the whole table to its loudest level-0 sample and samples previews from one level.
 * previewWav draws the raw cycles without building a table, and frame returns clamped pointers
 * into the finished data.
 */
#include "engine/sources/user_wavetable.h"

#include <algorithm>
#include <cmath>

#include "engine/sources/wavetable_bank.h"

namespace corvalune {

namespace {

constexpr int kN = WavetableBank::kCycleLength;
constexpr int kLevels = WavetableBank::kLevelCount;
constexpr int kStride = WavetableBank::kLevelStride;
// Floats per frame across all its levels, so frame f starts at f * kFrameSize in data.
constexpr size_t kFrameSize = size_t(kLevels) * kStride;
constexpr int kPreviewLevel = 4;

// round(i * span / steps) with halves away from zero, in integers so that
// exact halves are never lost to floating point.
int64_t spread(int64_t i, int64_t span, int64_t steps) { return (2 * i * span + steps) / (2 * steps); }

// A float file may hold finite values near the top of the float range; their
// band-limited sums would overflow to infinity and the normalisation would
// turn the whole table into NaN. Such cycles are scaled down first, which the
// final normalisation undoes; no real recording comes near this level, so
// every other file is built exactly as before.
constexpr double kOverflowGuard = 1e30;

}  // namespace

std::shared_ptr<UserWavetable> UserWavetable::fromWav(const uint8_t* bytes, size_t size, std::string& error) {
    std::vector<float> samples;
    int32_t length = 0;
    if (!readWav(bytes, size, samples, length, error)) return nullptr;
    return fromCycles(samples, length);
}

std::shared_ptr<UserWavetable> UserWavetable::fromCycles(const std::vector<float>& samples, int32_t cycleLength) {
    if (cycleLength < 1) return nullptr;
    const int64_t length = cycleLength;
    // Samples after the last whole cycle are ignored.
    const int64_t cycles = int64_t(samples.size()) / length;
    if (cycles < 1) return nullptr;

    auto table = std::make_shared<UserWavetable>();
    const int frames = int(std::min<int64_t>(cycles, kMaxFrames));
    table->frameCount = frames;
    table->data.assign(size_t(frames) * kFrameSize, 0.0f);

    double rawPeak = 0;
    for (float value : samples) rawPeak = std::max(rawPeak, double(std::fabs(value)));
    const double prescale = rawPeak > kOverflowGuard ? 1.0 / rawPeak : 1.0;

    double x[kN];
    for (int f = 0; f < frames; ++f) {
        // Spreads frames over the cycles so the first and last frames are the first and last
        // cycles: with 100 cycles and 32 frames, f = 1 gives (198 + 31) / 62 = 3 and f = 31 gives
        // 6169 / 62 = 99.
        const int64_t cycle = frames == 1 ? 0 : spread(f, cycles - 1, frames - 1);
        const float* v = samples.data() + cycle * length;
        for (int j = 0; j < kN; ++j) {
            // Linear resampling of one cycle to kN points: halfway through x, p is length / 2
            // whatever the source length.
            const double p = double(j) * double(length) / kN;
            const int64_t k = int64_t(p);
            const double a = v[k];
            // Wraps to the cycle's first sample, so the last points interpolate toward the start
            // as in a loop.
            const double b = v[(k + 1) % length];
            x[j] = a + (b - a) * (p - double(k));
        }
        if (prescale != 1.0)
            for (double& value : x) value *= prescale;
        WavetableBank::bandLimit(x, table->data.data() + size_t(f) * kFrameSize);
    }

    // The floor keeps a silent file from dividing by zero.
    float peak = 1e-6f;
    for (int f = 0; f < frames; ++f) {
        const float* level0 = table->data.data() + size_t(f) * kFrameSize;
        for (int i = 0; i < kN; ++i) peak = std::max(peak, std::fabs(level0[i]));
    }
    // Scales every level by the peak of level 0 alone, so higher levels keep their size relative
    // to it.
    for (float& value : table->data) value /= peak;

    const int previews = std::min(frames, kMaxPreviews);
    table->previews.resize(size_t(previews));
    for (int i = 0; i < previews; ++i) {
        // The same even spread as the frames, from the first frame to the last.
        const int f = std::clamp(frames == 1 ? 0 : int(spread(i, frames - 1, previews - 1)), 0, frames - 1);
        const float* level = table->frame(f, kPreviewLevel);
        auto& points = table->previews[size_t(i)];
        points.resize(kPreviewPoints);
        // Takes every (kN / kPreviewPoints)-th sample of the level, as a rounded percentage of the
        // table peak.
        for (int j = 0; j < kPreviewPoints; ++j)
            points[size_t(j)] = int32_t(std::lround(double(level[j * (kN / kPreviewPoints)]) * 100.0));
    }
    return table;
}

bool UserWavetable::previewWav(const uint8_t* bytes, size_t size, std::vector<std::vector<int32_t>>& out,
                               std::string& error) {
    std::vector<float> v;
    int32_t length = 0;
    if (!readWav(bytes, size, v, length, error)) return false;

    // readWav succeeds only with a cycle length of at least 1, so this division is defined.
    const int64_t cycles = int64_t(v.size()) / length;
    const int64_t count = std::min<int64_t>(cycles, kMaxPreviews);
    double peak = 1e-6;
    for (float s : v) peak = std::max(peak, double(std::fabs(s)));

    out.clear();
    out.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        const int64_t cycle = count == 1 ? 0 : spread(i, cycles - 1, count - 1);
        auto& points = out[size_t(i)];
        points.resize(kPreviewPoints);
        for (int64_t j = 0; j < kPreviewPoints; ++j) {
            // Steps through one raw cycle: with a length of 2048, point j reads sample 32 * j.
            const double s = v[size_t(cycle * length + j * length / kPreviewPoints)];
            points[size_t(j)] = int32_t(std::lround(s / peak * 100.0));
        }
    }
    return true;
}

const float* UserWavetable::frame(int index, int level) const {
    // An empty table has no frame to clamp to, so null is returned.
    if (frameCount < 1 || data.empty()) return nullptr;
    index = std::clamp(index, 0, frameCount - 1);
    level = std::clamp(level, 0, kLevels - 1);
    return data.data() + size_t(index) * kFrameSize + size_t(level) * kStride;
}

}  // namespace corvalune
