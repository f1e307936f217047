#pragma once

// What the engine tests listen with: one copy of the measurements, so a test
// that compares two sources compares them by the same yardstick.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/dsp_math.h"
#include "engine/core/synth.h"

namespace corvalune::probe {

// Every engine test renders at this rate.
inline constexpr int kRate = 48000;
// About 2.9 Hz a bin at kRate.
inline constexpr int kFft = 16384;

inline double noteHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }
inline double cents(double f, double reference) { return 1200 * std::log2(f / reference); }
// Of a power (or energy) ratio.
inline double db(double powerRatio) { return 10 * std::log10(powerRatio); }
// Of an amplitude ratio.
inline double amplitudeDb(double ratio) { return 20 * std::log10(ratio); }

struct Stereo {
    std::vector<float> l, r;
};

// In place, radix 2; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPiD / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> z = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * z;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                z *= w;
            }
        }
    }
}

// Power of bins 0..n/2 of x[from..from+n) under a 4-term Blackman-Harris
// window: side lobes near -92 dB keep a loud tone from hiding a quiet alias,
// and the main lobe spans +-4 bins.
inline std::vector<double> spectrum(const std::vector<float>& x, int from, int n = kFft) {
    std::vector<std::complex<double>> a(n);
    for (int i = 0; i < n; ++i) {
        const double u = 2 * kPiD * i / n;
        const double w = 0.35875 - 0.48829 * std::cos(u) + 0.14128 * std::cos(2 * u) - 0.01168 * std::cos(3 * u);
        a[i] = w * x[from + i];
    }
    fft(a);
    std::vector<double> p(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k) p[k] = std::norm(a[k]);
    return p;
}

// Power of the tone near hz in a spectrum() of size n: its whole main lobe, so
// the figure does not depend on where the tone falls within a bin.
inline double toneNear(const std::vector<double>& p, double hz, int n = kFft) {
    const int k = static_cast<int>(std::lround(hz * n / kRate));
    double sum = 0;
    for (int j = std::max(1, k - 4); j <= std::min<int>(static_cast<int>(p.size()) - 1, k + 4); ++j) sum += p[j];
    return sum;
}

inline double rms(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline float peak(const std::vector<float>& x, size_t from, size_t to) {
    float m = 0;
    for (size_t i = from; i < to; ++i) m = std::max(m, std::fabs(x[i]));
    return m;
}
inline float peak(const std::vector<float>& x) { return peak(x, 0, x.size()); }

// The same float to the bit: a faster form against its plain one, where -0
// and +0 differ and a NaN equals itself.
using corvalune::sameBits;

// Frequency from the upward zero crossings of x[from..to), each placed by
// linear interpolation between its two samples: finer than a bin, for pitch
// checks in cents.
inline double measuredHz(const std::vector<float>& x, size_t from, size_t to) {
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    return count < 2 ? 0 : (count - 1) * static_cast<double>(kRate) / (last - first);
}
inline double measuredHz(const std::vector<float>& x, size_t from) { return measuredHz(x, from, x.size()); }

// A misspelt id fails the test that used it instead of setting nothing.
inline void setParam(Synth& synth, const std::string& id, float value) {
    const int index = paramIndex(id.c_str());
    ASSERT_GE(index, 0) << id;
    synth.setParam(index, value);
}

// An amplitude envelope on source 1 that opens within a millisecond and
// holds, and no filters, so what is heard is the source alone.
inline void hearSource1Alone(Synth& synth) {
    setParam(synth, "osc1AmpAttack", 0.001f);
    setParam(synth, "osc1AmpAttackCurve", 0);
    for (const char* id : {"osc1Filter1On", "osc1Filter2On", "filter1On", "filter2On"}) setParam(synth, id, 0);
}

// The voice sum alone, on the block loop's control grid: a tick before every
// kControlInterval samples, and before the first sample after a note starts.
inline Stereo renderVoices(Synth& synth, int frames) {
    Stereo out{std::vector<float>(frames), std::vector<float>(frames)};
    int pos = 0;
    while (pos < frames) {
        if (synth.controlCountdown <= 0) {
            synth.updateControl();
            synth.controlCountdown = kControlInterval;
        }
        const int n = std::min(frames - pos, static_cast<int>(synth.controlCountdown));
        synth.renderVoices(out.l.data() + pos, out.r.data() + pos, n);
        pos += n;
        synth.controlCountdown -= n;
    }
    return out;
}

// A note from the current settings (a tick first builds the slot list the note
// needs), its left channel rendered for `frames` samples.
inline std::vector<float> playNote(Synth& synth, int note, float velocity, int frames) {
    synth.updateControl();
    synth.noteOn(note, velocity);
    return renderVoices(synth, frames).l;
}

// A fixture whose engine plays source 1 alone, as source type kType.
template <int kType>
struct OneSource : ::testing::Test {
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();

    void SetUp() override {
        set("osc1Type", kType);
        hearSource1Alone(*synth);
        synth->prepare(kRate);
    }
    // A new engine with the settings above, for the next case of a table.
    void restart() {
        synth = std::make_unique<Synth>();
        SetUp();
    }
    void set(const std::string& id, float value) { setParam(*synth, id, value); }
    // The left channel of the voice sum.
    std::vector<float> render(int frames) { return renderVoices(*synth, frames).l; }
};

}  // namespace corvalune::probe
