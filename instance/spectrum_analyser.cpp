#include "instance/spectrum_analyser.h"

#include "engine/core/dsp_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// The spectrum display's analysis, all in single precision: a Hann-windowed
// 2048-point transform read into 160 bands spaced evenly on a logarithmic scale
// from 20 Hz to 20 kHz.

namespace corvalune {
namespace {

constexpr int kBits = 11;  // 2048 = 2^11
constexpr int kHalf = SpectrumAnalyser::kSize / 2;

// Half a band spacing either side of a centre: 1000^(-1/318) and 1000^(1/318).
constexpr float kLowerEdge = 0.97851175f;
constexpr float kUpperEdge = 1.0219601f;

int reversed(int i) {
    int j = 0;
    for (int bit = 0; bit < kBits; ++bit) j |= ((i >> bit) & 1) << (kBits - 1 - bit);
    return j;
}

}  // namespace

void SpectrumAnalyser::fft() {
    for (int i = 0; i < kSize; ++i) {
        const int j = reversed(i);
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (int len = 2; len <= kSize; len <<= 1) {
        const float angle = -2.0f * kPi / static_cast<float>(len);
        const float wr = std::cos(angle);
        const float wi = std::sin(angle);
        const int half = len / 2;
        for (int start = 0; start < kSize; start += len) {
            float cr = 1.0f, ci = 0.0f;
            for (int k = start; k < start + half; ++k) {
                const int o = k + half;
                const float tr = cr * re[o] - ci * im[o];
                const float ti = cr * im[o] + ci * re[o];
                re[o] = re[k] - tr;
                im[o] = im[k] - ti;
                re[k] += tr;
                im[k] += ti;
                const float next = cr * wr - ci * wi;
                ci = cr * wi + ci * wr;
                cr = next;
            }
        }
    }
}

void SpectrumAnalyser::analyse(float sampleRate, float fall) {
    // Without a bin width the band edges would be divisions by zero.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate)) return;

    for (int i = 0; i < kSize; ++i) {
        re[i] = ring[(writePos + i) % kSize] * window[i];  // oldest sample first
        im[i] = 0.0f;
    }
    fft();

    // Divided by 512 (the window's gain times half the size), a full-scale sine
    // centred on a bin reads 1, that is 0 dB.
    float magnitude[kHalf];
    for (int k = 0; k < kHalf; ++k) magnitude[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]) / 512.0f;

    // An infinite sample would leave a band at +inf, which no fall brings down:
    // the loudest reading is what the largest float shows.
    static const float loudest = 20.0f * std::log10(std::numeric_limits<float>::max());

    const float bin = sampleRate / static_cast<float>(kSize);
    for (int b = 0; b < kBands; ++b) {
        const float centre = 20.0f * std::pow(1000.0f, static_cast<float>(b) / 159.0f);
        // Edges stay floats until they are known to lie inside the half
        // spectrum, so a tiny rate cannot overflow an integer.
        const float lo = std::ceil(centre * kLowerEdge / bin);
        const float hi = std::floor(centre * kUpperEdge / bin);
        float m = 0.0f;
        if (hi < lo) {
            // No bin inside the band: read between the two bins around its centre.
            const float pos = centre / bin;
            if (pos < static_cast<float>(kHalf - 1)) {
                const int k = static_cast<int>(pos);
                m = magnitude[k] + (pos - static_cast<float>(k)) * (magnitude[k + 1] - magnitude[k]);
            }
        } else {
            const float first = std::max(lo, 1.0f);  // the constant part is never a band's own
            const float last = std::min(hi, static_cast<float>(kHalf - 1));
            if (first <= last)
                for (int k = static_cast<int>(first); k <= static_cast<int>(last); ++k) m = std::max(m, magnitude[k]);
        }
        float level = 20.0f * std::log10(m + 1e-7f);
        if (!(level > -120.0f)) level = -120.0f;  // a NaN reads as silence
        level = std::min(level, loudest);
        bands[b] = std::max(level, bands[b] - fall);
    }
}

}  // namespace corvalune
