#include "engine/sources/sample.h"

#include "engine/core/dsp_math.h"
#include "engine/sources/sample_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace corvalune {

namespace {

constexpr int kTaps = 47;
constexpr int kCentre = 23;
constexpr double kSilentLevel = -6.907755;  // ln 0.001
constexpr int64_t kWindow = 4096;
constexpr int64_t kWindowStep = 2048;
constexpr int64_t kDetectLength = 8192;

// Blackman-windowed sinc with its cutoff at 0.225 of the input rate (0.9 of
// the halved rate's Nyquist frequency), normalised to unity gain at DC.
const std::array<double, kTaps>& decimationTaps() {
    static const std::array<double, kTaps> taps = [] {
        std::array<double, kTaps> t{};
        double sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            const int m = k - kCentre;
            const double s = m == 0 ? 0.45 : std::sin(0.45 * kPiD * m) / (kPiD * m);
            const double w = 0.42 - 0.5 * std::cos(2 * kPiD * k / 46) + 0.08 * std::cos(4 * kPiD * k / 46);
            t[size_t(k)] = s * w;
            sum += t[size_t(k)];
        }
        for (double& v : t) v /= sum;
        return t;
    }();
    return taps;
}

// Low-passes the n samples at `in` and keeps every second one: ceil(n / 2)
// samples (at least 1) written into `out` after its lead of zeros.
void halve(const float* in, int64_t n, std::vector<float>& out) {
    const auto& taps = decimationTaps();
    const int64_t m = std::max<int64_t>(1, (n + 1) / 2);
    out.assign(size_t(Sample::kLead + m + Sample::kTail), 0.0f);
    for (int64_t K = 0; K < m; ++K) {
        // Taps that would read outside 0..n - 1 see zeros.
        const int64_t first = 2 * K - kCentre;
        const int64_t kLo = std::max<int64_t>(0, -first);
        const int64_t kHi = std::min<int64_t>(kTaps - 1, n - 1 - first);
        double acc = 0;
        for (int64_t k = kLo; k <= kHi; ++k) acc += taps[size_t(k)] * double(in[first + k]);
        out[size_t(Sample::kLead + K)] = float(acc);
    }
}

// Every copy's cubic rows (see Sample::cubicRows), for a sample short enough.
void buildCubicRows(Sample& sample) {
    if (sample.frames > Sample::kMostRowFrames) return;
    for (int c = 0; c < Sample::kCopies; ++c) {
        const int64_t frames = copyFrames(sample, c, 0);
        const int width = sample.channels >= 2 && copyFrames(sample, c, 1) == frames ? 2 : 1;
        auto& rows = sample.cubicRows[c];
        rows.assign(size_t(frames * 4 * width), 0.0f);
        for (int ch = 0; ch < width; ++ch) {
            const float* d = sample.levels[c][ch].data() + Sample::kLead;
            for (int64_t i = 0; i < frames; ++i) {
                const CubicRow k = cubicRow(d + i);
                float* row = rows.data() + (i * width + ch) * 4;
                row[0] = k.a;
                row[1] = k.b;
                row[2] = k.c;
                row[3] = k.y0;
            }
        }
    }
}

// Non-finite input counts as silence, so one bad decoded value cannot turn the
// whole recording into NaN through the normalisation.
float finite(float x) { return std::isfinite(x) ? x : 0.0f; }

}  // namespace

std::shared_ptr<Sample> Sample::fromPcm(const float* const* channelData, int32_t channelCount, int64_t frameCount,
                                        float rate, const std::string& fileName) {
    if (!channelData || channelCount < 1 || frameCount < 4 || !(rate >= 1000) || !std::isfinite(rate)) return nullptr;
    const int kept = std::min(channelCount, 2);
    for (int c = 0; c < kept; ++c)
        if (!channelData[c]) return nullptr;

    const double minuteFrames = std::floor(60.0 * double(rate));
    const int64_t limit = int64_t(std::min(minuteFrames, double(std::numeric_limits<int32_t>::max() - 16)));
    const int64_t frames = std::min(frameCount, limit);

    float peak = 0;
    for (int c = 0; c < kept; ++c)
        for (int64_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(finite(channelData[c][i])));
    if (peak < 1e-6f) return nullptr;

    auto sample = std::make_shared<Sample>();
    sample->frames = int32_t(frames);
    sample->channels = kept;
    sample->rate = rate;

    const double gain = 1.0 / double(peak);
    for (int c = 0; c < kept; ++c) {
        std::vector<float>& full = sample->levels[0][c];
        full.assign(size_t(kLead + frames + kTail), 0.0f);
        for (int64_t i = 0; i < frames; ++i) full[size_t(kLead + i)] = float(double(finite(channelData[c][i])) * gain);
        halve(full.data() + kLead, frames, sample->levels[1][c]);
        const int64_t halfCount = int64_t(sample->levels[1][c].size()) - kLead - kTail;
        halve(sample->levels[1][c].data() + kLead, halfCount, sample->levels[2][c]);
    }

    buildCubicRows(*sample);

    // Loudness per hop of 10 ms. 0.01 in double lies just above 0.01, so whole
    // rates such as 44100 give exactly 441.
    const double hopFrames = std::floor(0.01 * double(rate));
    const int64_t hop = int64_t(std::clamp(hopFrames, 1.0, double(std::numeric_limits<int32_t>::max())));
    sample->hop = int32_t(hop);
    const int64_t hops = (frames + hop - 1) / hop;
    sample->levelSums.assign(size_t(hops + 1), 0.0);
    for (int64_t k = 0; k < hops; ++k) {
        const int64_t from = k * hop;
        const int64_t to = std::min(from + hop, frames);
        double sum = 0;
        for (int c = 0; c < kept; ++c) {
            const float* x = sample->levels[0][c].data() + kLead;
            for (int64_t i = from; i < to; ++i) sum += double(x[i]) * double(x[i]);
        }
        const double mean = sum / double((to - from) * kept);
        const double level = mean > 1e-6 ? 0.5 * std::log(mean) : kSilentLevel;
        sample->levelSums[size_t(k + 1)] = sample->levelSums[size_t(k)] + level;
    }

    const int note = noteInName(fileName);
    if (note >= 0) {
        sample->rootHz = float(440.0 * std::pow(2.0, (note - 69) / 12.0));
        sample->rootFromName = true;
    } else {
        std::vector<float> mono(static_cast<size_t>(frames));
        const float* left = sample->levels[0][0].data() + kLead;
        const float* right = sample->levels[0][kept - 1].data() + kLead;
        for (int64_t i = 0; i < frames; ++i) mono[size_t(i)] = kept == 2 ? (left[i] + right[i]) * 0.5f : left[i];

        // The loudest stretch holds the clearest period; the windows overlap
        // by half so that a short note is not split.
        int64_t best = 0;
        double bestEnergy = -1;
        for (int64_t start = 0; start == 0 || start + kWindow <= frames; start += kWindowStep) {
            const int64_t stop = std::min(start + kWindow, frames);
            double energy = 0;
            for (int64_t i = start; i < stop; ++i) energy += double(mono[size_t(i)]) * double(mono[size_t(i)]);
            if (energy > bestEnergy) {
                bestEnergy = energy;
                best = start;
            }
        }
        const float hz = detectPitch(mono.data() + best, std::min(kDetectLength, frames - best), rate);
        sample->rootHz = hz > 0 ? hz : kDefaultRootHz;
    }
    return sample;
}

float Sample::level(double start, double end) const {
    const int64_t entries = int64_t(levelSums.size());
    if (entries < 2 || hop < 1) return 0.0f;
    // Clamped in double first: positions come from the player's arithmetic and
    // may be far outside the sample or not numbers at all.
    const double last = double(entries - 2);
    double a = std::trunc(start / hop);
    a = a >= 0 ? std::min(a, last) : 0.0;
    const int64_t i0 = int64_t(a);
    const double b = std::ceil(end / hop);
    int64_t i1;
    if (!(b > double(i0)))
        i1 = i0 + 1;
    else
        i1 = int64_t(std::min(b, double(entries - 1)));
    return float((levelSums[size_t(i1)] - levelSums[size_t(i0)]) / double(i1 - i0));
}

}  // namespace corvalune
