/*
 * Measures stereo loudness by filtering each channel through two biquads, squaring each sample,
 * and sliding a 400 ms window over the summed power of both channels. The largest window sum,
 * divided by the window length, becomes dB with the meters' offset. The brightness variant first
 * runs each channel through two cascaded high-passes, then measures the result the same way.
 * Non-finite samples count as zero, and both channels are cut to the shorter length.
 */
#include "tools/preset_render/k_weighted_loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvalune {

namespace {

constexpr double kWindowSeconds = 0.4;
// The meters' offset that puts a full-scale 997 Hz sine in one channel at -3.01.
constexpr double kLoudnessOffset = -0.691;

// The two K-weighting stages at any sample rate, from their analogue
// prototypes: the presence shelf (+4 dB above about 1.7 kHz) and the
// revised low-frequency B-curve high-pass at 38 Hz.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    // Transposed direct form with a0 already divided out: z1 and z2 carry state between calls, so
    // one Biquad must filter one channel in order from its first sample.
    double step(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

Biquad presenceShelf(double rate) {
    constexpr double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The bilinear transform with prewarping: k is the tangent of half the centre frequency's
    // angle at this rate, and every coefficient is divided by a0.
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

Biquad lowCut(double rate) {
    constexpr double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1 + k / q + k * k;
    return {1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

// A Butterworth high-pass of the second order.
Biquad highPass(double rate, double hz) {
    const double k = std::tan(std::numbers::pi * hz / rate), q = std::numbers::sqrt2 / 2;
    const double a0 = 1 + k / q + k * k;
    return {1 / a0, -2 / a0, 1 / a0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

// Two identical second-order sections give the 24 dB/octave slope, and each call builds fresh
// filters, so no state passes from one channel to the other.
std::vector<float> above(const std::vector<float>& channel, size_t n, double rate, double hz) {
    Biquad first = highPass(rate, hz), second = highPass(rate, hz);
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = std::isfinite(channel[i]) ? channel[i] : 0.0;
        out[i] = static_cast<float>(second.step(first.step(x)));
    }
    return out;
}

std::vector<double> weightedPower(const std::vector<float>& channel, size_t n, double rate) {
    Biquad shelf = presenceShelf(rate), cut = lowCut(rate);
    std::vector<double> power(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = std::isfinite(channel[i]) ? channel[i] : 0.0;
        const double y = cut.step(shelf.step(x));
        power[i] = y * y;
    }
    return power;
}

}  // namespace

double loudestMomentaryLoudness(const std::vector<float>& left, const std::vector<float>& right, double rate) {
    const size_t n = std::min(left.size(), right.size());
    const std::vector<double> l = weightedPower(left, n, rate), r = weightedPower(right, n, rate);
    // The window is 19200 samples at 48 kHz. Once i reaches span, the running sum drops the sample
    // span places back, so it always covers exactly the last span samples.
    const size_t span = static_cast<size_t>(kWindowSeconds * rate);
    double sum = 0, best = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += l[i] + r[i];
        if (i >= span) sum -= l[i - span] + r[i - span];
        best = std::max(best, sum);
    }
    // Dividing by span even when the render is shorter counts the missing part as silence: a 200
    // ms burst reads as 200 ms of sound plus 200 ms of nothing, about 3 dB under its own mean
    // power.
    const double meanPower = best / static_cast<double>(span);
    // A mean power of 1e-20 is -200 dB, so the floor returned for silence matches that threshold.
    return meanPower > 1e-20 ? kLoudnessOffset + 10 * std::log10(meanPower) : -200.0;
}

double loudestMomentaryLoudnessAbove(const std::vector<float>& left, const std::vector<float>& right, double rate,
                                     double hz) {
    const size_t n = std::min(left.size(), right.size());
    return loudestMomentaryLoudness(above(left, n, rate, hz), above(right, n, rate, hz), rate);
}

}  // namespace corvalune
