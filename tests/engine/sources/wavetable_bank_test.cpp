/*
 * Checks the process-wide wavetable bank from several angles. It tests that the instance is shared
 * across threads, the memory layout, the sine table, per-level band-limiting and the spectra of
 * several wave recipes. It also covers which wave numbers own a table and which frame pointers
 * waveFrames hands out. seriesOf runs its own radix-2 transform over one stored cycle and turns it
 * into cosine and sine amplitudes per harmonic, so most tests compare spectra rather than samples.
 * Every test reads the bank through bank(), except the bandLimit test, which fills its own buffer.
 */
#include "engine/core/dsp_math.h"
#include "engine/sources/wave_source.h"
#include "engine/sources/wavetable_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvalune {
namespace {

// The expectations assume this is 2048: the sine index 512 is a quarter cycle, harmonics run to kN
// / 2 = 1024, and the radix-2 transform needs a power of two.
constexpr int kN = WavetableBank::kCycleLength;

const WavetableBank& bank() { return *WavetableBank::get(); }

// Fourier series of one stored cycle: x(u) = dc + sum c[n] cos(2 pi n u) +
// s[n] sin(2 pi n u), n = 1..1024. Measured with an independent transform so
// the bank is not checked against its own arithmetic.
struct Series {
    double dc = 0.0;
    // Indexed directly by harmonic number, so slot 0 is unused (DC lives in dc) and the size kN /
    // 2 + 1 lets index kN / 2 fit.
    std::vector<double> c = std::vector<double>(kN / 2 + 1, 0.0);
    std::vector<double> s = std::vector<double>(kN / 2 + 1, 0.0);

    // Magnitude independent of phase, e.g. c = 0.6, s = 0.8 gives 1.0.
    double amplitude(int n) const { return std::hypot(c[n], s[n]); }
};

Series seriesOf(const float* x) {
    // Built once on first call and reused by every later transform: w[k] = e^(-2 pi i k / kN) for
    // the first half turn, which covers every butterfly stage.
    static const std::vector<std::complex<double>> twiddle = [] {
        std::vector<std::complex<double>> w(kN / 2);
        for (int k = 0; k < kN / 2; ++k)
            w[k] = std::polar(1.0, -2.0 * kPiD * k / kN);
        return w;
    }();
    std::vector<std::complex<double>> a(kN);
    // Scatters the input into bit-reversed order. The empty-bodied loop adds one to j counting
    // from the top bit. With kN = 8 it steps 0 -> 4 -> 2 -> 6, so x[1] lands in a[4] and x[2] in
    // a[2].
    for (int i = 0, j = 0; i < kN; ++i) {
        a[j] = x[i];
        for (int bit = kN >> 1; (j ^= bit) < bit; bit >>= 1) {
        }
    }
    // Iterative butterflies with len doubling from 2 to kN. The stride kN / len picks e^(-2 pi i k
    // / len) from the shared table; with len = 4 and k = 1 that is twiddle[512] = -i.
    for (int len = 2; len <= kN; len <<= 1)
        for (int start = 0; start < kN; start += len)
            for (int k = 0; k < len / 2; ++k) {
                // t must come from the upper element's old value, and the upper slot is written
                // before the lower one because it still needs a[start + k] unchanged.
                const auto t = twiddle[k * (kN / len)] * a[start + k + len / 2];
                a[start + k + len / 2] = a[start + k] - t;
                a[start + k] += t;
            }
    Series out;
    // For a real cycle and 0 < n < kN / 2, the bin is kN / 2 * (c - i s), which is why the cosine
    // uses +2 Re / kN and the sine uses -2 Im / kN.
    out.dc = a[0].real() / kN;
    for (int n = 1; n <= kN / 2; ++n) {
        out.c[n] = 2.0 * a[n].real() / kN;
        out.s[n] = -2.0 * a[n].imag() / kN;
    }
    return out;
}

// Largest absolute sample over the kN samples of the cycle, with the guard excluded; an all-zero
// cycle gives 0.
float peakOf(const float* x) {
    float peak = 0.0f;
    for (int i = 0; i < kN; ++i)
        peak = std::max(peak, std::abs(x[i]));
    return peak;
}

TEST(WavetableBank, IsOneSharedObjectOfTheDocumentedSize) {
    const WavetableBank* first = WavetableBank::get();
    const WavetableBank* fromOtherThread = nullptr;
    // join() completes before the comparisons below, so fromOtherThread is already written when it
    // is read.
    std::thread([&] { fromOtherThread = WavetableBank::get(); }).join();
    EXPECT_EQ(first, WavetableBank::get());
    EXPECT_EQ(first, fromOtherThread);
    // 33 tables x 8 frames x 10 levels x 2049 floats (kN plus one guard) = 5,409,360.
    EXPECT_EQ(first->tables.size(), 5'409'360u);
    EXPECT_EQ(first->sine.size(), 2049u);
    // The last level of the last frame of the last table ends exactly at the end of storage. That
    // only holds if the layout runs table, then frame, then level, with no padding.
    EXPECT_EQ(first->frame(32, 7, 9) + 2049, first->tables.data() + first->tables.size());
}

TEST(WavetableBank, SineTableIsOneCycleWithGuard) {
    struct Case { int index; float value; float tolerance; };
    // The quarter points must be exact. Entries 1024 and 2048 get a tolerance because sin(pi) and
    // sin(2 pi) computed in floating point are not exactly zero.
    const Case cases[] = {
        {0, 0.0f, 0.0f},       {256, float(std::sqrt(0.5)), 0.0f}, {512, 1.0f, 0.0f},
        {1024, 0.0f, 1e-7f},   {1536, -1.0f, 0.0f},                {2048, 0.0f, 1e-6f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(bank().sine[c.index], c.value, c.tolerance) << "entry " << c.index;
    double worst = 0.0;
    for (int i = 0; i < 2049; ++i)
        worst = std::max(worst, std::abs(bank().sine[i] - std::sin(2.0 * kPiD * i / kN)));
    // An absolute bound on the order of one float rounding step near 1.0.
    EXPECT_LT(worst, 6e-8);
}

// Every frame of every table: guard equal to sample 0, level 0 peaking at 1,
// level L carrying exactly harmonics 1..512 >> L at the amplitudes of level 0
// (one gain per frame), no DC, and frames that actually move across the table.
TEST(WavetableBank, EveryLevelIsBandLimitedAndSharesTheFrameGain) {
    // Only the worst value and its location are kept, so a broken table reports one place instead
    // of thousands of failures.
    int guardMismatches = 0;
    double worstPeakError = 0.0, worstDc = 0.0, worstAboveLimit = 0.0, worstBelowLimit = 0.0;
    std::string worstAboveWhere, worstBelowWhere;
    double leastMorph = 1e9;
    for (int t = 0; t < WavetableBank::kTableCount; ++t) {
        for (int f = 0; f < WavetableBank::kFrameCount; ++f) {
            // The level 0 spectrum is the reference that every level of this frame must reproduce.
            const Series full = seriesOf(bank().frame(t, f, 0));
            worstPeakError = std::max(worstPeakError, std::abs(peakOf(bank().frame(t, f, 0)) - 1.0));
            for (int level = 0; level < WavetableBank::kLevelCount; ++level) {
                const float* x = bank().frame(t, f, level);
                if (x[kN] != x[0]) ++guardMismatches;
                const Series got = level == 0 ? full : seriesOf(x);
                worstDc = std::max(worstDc, std::abs(got.dc));
                // The kept band halves per level: level 0 keeps 512 harmonics, level 9 keeps only
                // the fundamental.
                const int limit = 512 >> level;
                const std::string where = "table " + std::to_string(t) + " frame " + std::to_string(f) +
                                          " level " + std::to_string(level);
                for (int n = 1; n <= kN / 2; ++n) {
                    if (n > limit) {
                        if (got.amplitude(n) > worstAboveLimit) {
                            worstAboveLimit = got.amplitude(n);
                            worstAboveWhere = where + " harmonic " + std::to_string(n);
                        }
                    } else {
                        // Cosine and sine are compared separately, so each lower level must match
                        // level 0 in phase as well as amplitude, with no rescaling of its own.
                        const double error = std::hypot(got.c[n] - full.c[n], got.s[n] - full.s[n]);
                        if (error > worstBelowLimit) {
                            worstBelowLimit = error;
                            worstBelowWhere = where + " harmonic " + std::to_string(n);
                        }
                    }
                }
            }
        }
        // The largest sample difference between the first and last frame at level 0. Every table
        // must exceed 0.05, so none stays still across its frames.
        double morph = 0.0;
        for (int i = 0; i < kN; ++i)
            morph = std::max(morph, double(std::abs(bank().frame(t, 0, 0)[i] - bank().frame(t, 7, 0)[i])));
        leastMorph = std::min(leastMorph, morph);
    }
    EXPECT_EQ(guardMismatches, 0);
    EXPECT_LT(worstPeakError, 1e-7);
    EXPECT_LT(worstDc, 1e-6);
    EXPECT_LT(worstAboveLimit, 1e-6) << worstAboveWhere;
    EXPECT_LT(worstBelowLimit, 1e-6) << worstBelowWhere;
    EXPECT_GT(leastMorph, 0.05);
}

// Known spectra, up to the frame's positive gain: a wrong constant, order,
// sign or cosine/sine swap in a recipe shows up as a spectral mismatch.
TEST(WavetableBank, RecipesProduceTheirSpectra) {
    using Spectrum = std::function<std::pair<double, double>(int n)>;  // (cos, sin) of harmonic n
    // Builds a spectrum of pure sine partials from (harmonic, amplitude) pairs; every cosine is
    // zero.
    auto only = [](std::vector<std::pair<int, double>> sines) -> Spectrum {
        return [sines](int n) {
            for (auto [h, a] : sines)
                if (h == n) return std::pair{0.0, a};
            return std::pair{0.0, 0.0};
        };
    };
    struct Case { const char* name; int wave; int frame; int maxHarmonic; Spectrum expected; };
    const Case cases[] = {
        {"Saw Square is a saw", 12, 0, 512, [](int n) { return std::pair{0.0, 1.0 / n}; }},
        {"Saw Square ends odd-only", 12, 7, 512,
         [](int n) { return std::pair{0.0, n % 2 ? 1.0 / n : 0.0}; }},
        {"PWM starts square", 4, 0, 512, [](int n) { return std::pair{std::sin(kPiD * n / 2) / n, 0.0}; }},
        {"PWM ends narrow", 4, 7, 512, [](int n) { return std::pair{std::sin(kPiD * n * 0.05) / n, 0.0}; }},
        {"Organ starts as a sine", 8, 0, 512, only({{1, 1.0}})},
        {"Organ ends with all drawbars", 8, 7, 512,
         only({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}, {12, 1}, {16, 1}})},
        {"Octaves ends with all octaves", 13, 7, 512,
         only({{1, 1}, {2, 1 / 1.3}, {4, 1 / 1.6}, {8, 1 / 1.9}, {16, 1 / 2.2}, {32, 1 / 2.5}, {64, 1 / 2.8}})},
        {"Harmonic Ladder ends with 16 rungs", 24, 7, 512,
         [](int n) { return std::pair{0.0, n <= 16 ? 1.0 / std::sqrt(n) : 0.0}; }},
        {"Stone ends with its cosine cluster", 23, 7, 512,
         [](int n) {
             const double b = 1.3, q = 0.07;
             const std::pair<int, double> sines[] = {{1, 0.7},       {3, 0.6 * b},   {6, 0.45 * b},
                                                     {11, 0.35 * b}, {17, 0.25 * b}, {24, 0.18 * b}};
             for (auto [h, a] : sines)
                 if (h == n) return std::pair{0.0, a};
             // Cosine partials at 28 to 37 of size q, negated and scaled by 0.6 on multiples of 3:
             // n = 29 gives 0.07, n = 30 gives -0.042.
             if (n >= 28 && n <= 37) return std::pair{n % 3 == 0 ? -0.6 * q : q, 0.0};
             return std::pair{0.0, 0.0};
         }},
        // sin(z sin x) = 2 sum over odd n of J_n(z) sin(n x)
        {"Fold starts as a Bessel series", 25, 0, 64,
         [](int n) { return std::pair{0.0, n % 2 ? std::cyl_bessel_j(double(n), kPiD / 2) : 0.0}; }},
        // 2|sin(pi u)| - 4/pi = -(8/pi) sum cos(2 pi k u) / (4k^2 - 1)
        {"Rectify ends full-wave", 36, 7, 32,
         [](int n) { return std::pair{-1.0 / (4.0 * n * n - 1.0), 0.0}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int t = WavetableBank::tableForWave(c.wave);
        ASSERT_GE(t, 0);
        const Series got = seriesOf(bank().frame(t, c.frame, 0));
        // Least-squares gain between expectation and measurement.
        double dot = 0.0, norm = 0.0;
        for (int n = 1; n <= c.maxHarmonic; ++n) {
            auto [ec, es] = c.expected(n);
            dot += ec * got.c[n] + es * got.s[n];
            norm += ec * ec + es * es;
        }
        // The scale minimising the squared distance between measurement and expectation. If the
        // frame is exactly twice the recipe, dot = 2 * norm and the gain is 2.
        const double gain = dot / norm;
        // A recipe with a flipped sign would fit with a negative gain, so this rejects it even
        // when the shape matches.
        EXPECT_GT(gain, 0.0);
        double worst = 0.0, largest = 0.0;
        for (int n = 1; n <= c.maxHarmonic; ++n) {
            auto [ec, es] = c.expected(n);
            worst = std::max(worst, std::hypot(got.c[n] - gain * ec, got.s[n] - gain * es));
            largest = std::max(largest, gain * std::hypot(ec, es));
        }
        // The tolerance scales with the fitted amplitude, so the check does not depend on how the
        // frame was normalised.
        EXPECT_LT(worst, 1e-6 * largest);
    }
}

TEST(WavetableBank, BandLimitCutsEachLevelWithoutNormalising) {
    struct Component { int harmonic; double cosine; double sine; };
    struct Case { const char* name; double dc; std::vector<Component> parts; };
    const Case cases[] = {
        {"cosine above the top level vanishes", 0.0, {{600, 1.0, 0.0}}},
        {"third harmonic survives down to level 7", 0.0, {{3, 1.0, 0.0}}},
        {"mixture loses its DC and keeps its amplitudes", 0.25,
         {{1, 0.0, 3.0}, {5, 0.0, 0.3}, {300, 0.2, -0.1}, {1024, 0.5, 0.0}}},
    };
    std::vector<double> cycle(kN);
    // Room for every level, each starting at level * kLevelStride.
    std::vector<float> out(WavetableBank::kLevelCount * WavetableBank::kLevelStride);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < kN; ++i) {
            cycle[i] = c.dc;
            for (const Component& p : c.parts) {
                const double angle = 2.0 * kPiD * p.harmonic * i / kN;
                cycle[i] += p.cosine * std::cos(angle) + p.sine * std::sin(angle);
            }
        }
        WavetableBank::bandLimit(cycle.data(), out.data());
        for (int level = 0; level < WavetableBank::kLevelCount; ++level) {
            const float* x = out.data() + level * WavetableBank::kLevelStride;
            double worst = 0.0;
            for (int i = 0; i < kN; ++i) {
                double expected = 0.0;
                for (const Component& p : c.parts) {
                    // Drops components above this level's band. In the mixture, harmonic 300
                    // survives only at level 0, harmonic 5 lasts through level 6 (limit 8) and
                    // goes at level 7 (limit 4), and 1024 never survives.
                    if (p.harmonic > (512 >> level)) continue;
                    const double angle = 2.0 * kPiD * p.harmonic * i / kN;
                    expected += p.cosine * std::cos(angle) + p.sine * std::sin(angle);
                }
                worst = std::max(worst, std::abs(x[i] - expected));
            }
            // An absolute bound against the unscaled amplitudes, so the 3.0 fundamental must come
            // out as 3.0 rather than rescaled to a peak of 1.
            EXPECT_LT(worst, 1e-6) << "level " << level;
            // Each level's guard sample must repeat its sample 0.
            EXPECT_EQ(x[kN], x[0]) << "level " << level;
        }
    }
}

TEST(WavetableBank, WaveChoicesMapOntoTablesInOrder) {
    std::vector<int> withoutTable, tables;
    for (int wave = 0; wave <= 40; ++wave) {
        const int t = WavetableBank::tableForWave(wave);
        (t < 0 ? withoutTable : tables).push_back(t < 0 ? wave : t);
    }
    // Eight wave numbers own no table.
    EXPECT_EQ(withoutTable, (std::vector<int>{0, 1, 2, 11, 27, 28, 39, 40}));
    ASSERT_EQ(tables.size(), 33u);
    // The remaining 33 take tables 0 to 32 in increasing wave order, matching the table count in
    // the size check.
    for (int t = 0; t < 33; ++t)
        EXPECT_EQ(tables[t], t);
}

// Every built-in wave reads its own table's frame j and j + 1 at the level
// asked for; the computed shapes, noises and a User wave without a table read
// the sine.
TEST(WaveFrames, PickTheTableFramesAndLevel) {
    for (int wave = 0; wave <= kWaveSample; ++wave) {
        const int table = WavetableBank::tableForWave(wave);
        // Stops one short of the last frame so frame + 1 stays in range.
        for (int frame = 0; frame + 1 < WavetableBank::kFrameCount; ++frame)
            for (int level = 0; level < WavetableBank::kLevelCount; ++level) {
                const WaveFrames got = waveFrames(bank(), wave, frame, level, nullptr);
                // Waves without a table get the sine for both pointers, whatever the frame or
                // level.
                const float* wantA = table >= 0 ? bank().frame(table, frame, level) : bank().sine.data();
                const float* wantB = table >= 0 ? bank().frame(table, frame + 1, level) : bank().sine.data();
                ASSERT_EQ(got.a, wantA) << wave << " " << frame << " " << level;
                ASSERT_EQ(got.b, wantB) << wave << " " << frame << " " << level;
            }
    }
}

}  // namespace
}  // namespace corvalune
