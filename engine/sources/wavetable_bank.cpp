/*
 * Builds the read-only bank of 33 eight-frame wavetables, each frame cut to ten band-limit levels,
 * plus a shared sine table. A frame's harmonics come either from a time-domain cycle taken apart
 * by the 2048-point transform or straight from a per-table spectrum recipe. The constructor then
 * resynthesises every level from that spectrum with the same transform and scales all ten levels
 * by one gain. bandLimit reuses the transform for cycles supplied from outside and applies no
 * gain.
 */
#include "engine/sources/wavetable_bank.h"

#include "engine/core/dsp_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvalune {

namespace {

// No level keeps more than 512 harmonics, which stays well below bin 1024, the highest a
// 2048-point cycle can hold.
constexpr int kN = WavetableBank::kCycleLength;
constexpr int kMaxHarmonic = 512;

// In-place forward DFT of 2048 points, X[k] = sum x[n] e^(-2 pi i k n / 2048),
// unscaled. The twiddle advances by recurrence, not from a table: the stored
// waves are defined by this exact arithmetic, down to the last float bit.
void fft2048(double* re, double* im) {
    // Bit-reversal permutation over 11 bits: i = 1 pairs with j = 1024, and i = 3 with 1536.
    // Swapping only when j > i moves each pair once, because a second swap would undo the first.
    for (int i = 1; i < kN; ++i) {
        int j = 0;
        for (int bit = 0; bit < 11; ++bit)
            j |= ((i >> bit) & 1) << (10 - bit);
        if (j > i) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // Radix-2 butterflies on blocks of b = 2, 4, up to 2048. The twiddle w restarts at 1 in each
    // block and is multiplied by e^(-2 pi i / b) after each pair, so pair k uses e^(-2 pi i k /
    // b).
    for (int b = 2; b <= kN; b <<= 1) {
        const int half = b / 2;
        const double stepRe = std::cos(2.0 * kPiD / b);
        const double stepIm = -std::sin(2.0 * kPiD / b);
        for (int start = 0; start < kN; start += b) {
            double wRe = 1.0, wIm = 0.0;
            for (int k = 0; k < half; ++k) {
                const int p = start + k;
                const int q = p + half;
                const double tRe = wRe * re[q] - wIm * im[q];
                const double tIm = wRe * im[q] + wIm * re[q];
                re[q] = re[p] - tRe;
                im[q] = im[p] - tIm;
                re[p] += tRe;
                im[p] += tIm;
                const double nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double frac(double v) { return v - std::floor(v); }

double saw(double v) { return 2.0 * frac(v) - 1.0; }

double gauss(double x) { return std::exp(-x * x); }

// Tables whose frames are computed as one cycle in the time domain and then
// taken apart; everything else is given directly as a harmonic spectrum.
bool isCycleRecipe(int t) {
    // These ten cases and spectrumRecipe's cases together cover each table 0..32 exactly once.
    switch (t) {
        case 6: case 21: case 22: case 23: case 24: case 25: case 27: case 29: case 30: case 32:
            return true;
        default:
            return false;
    }
}

// Sample u (0 <= u < 1) of table t's cycle at morph q = f / 7. Sync and Square Sync run a slave r
// = 1 to 4.5 times faster and reset it at the cycle's end. Bitstep quantises the sine to n = 32
// steps at q = 0 and 2 at q = 1. Drive divides by tanh(a) so the driven sine still peaks at 1.
double cycleSample(int t, double q, double u) {
    switch (t) {
        case 6: {  // Sync
            const double r = 1.0 + 3.5 * q;
            return 2.0 * frac(u * r) - 1.0;
        }
        case 21: {  // Fold
            const double a = 1.0 + 6.0 * q;
            return std::sin((kPiD / 2.0) * a * std::sin(2.0 * kPiD * u));
        }
        case 22: {  // Phase Dist
            const double k = 0.5 - 0.47 * q;
            // The phase reaches 0.5 at u = k rather than at u = 0.5, with k moving from 0.5 (a
            // plain inverted cosine) down to 0.03.
            const double phase = u < k ? 0.5 * u / k : 0.5 + 0.5 * (u - k) / (1.0 - k);
            return -std::cos(2.0 * kPiD * phase);
        }
        case 23:  // Reso PD
            return std::sin(2.0 * kPiD * (15.0 * q + 1.0) * u) * (1.0 - u);
        case 24: {  // Bitstep
            const double n = std::round(32.0 * std::pow(2.0, -4.0 * q));
            return std::round(n * std::sin(2.0 * kPiD * u)) / n;
        }
        case 25: {  // Drive
            const double a = 20.0 * q * q + 1.0;
            return std::tanh(a * std::sin(2.0 * kPiD * u)) / std::tanh(a);
        }
        case 27: {  // Square Sync
            const double r = 1.0 + 3.5 * q;
            return frac(u * r) < 0.5 ? 1.0 : -1.0;
        }
        case 29:  // Ring
            return std::sin(2.0 * kPiD * u) * (0.5 + 0.5 * std::sin(2.0 * kPiD * (7.0 * q + 1.0) * u));
        case 30:  // Rectify
            // The mean of 2|sin(pi u)| over a cycle is 4 / pi, so subtracting it leaves the
            // rectified part without DC.
            return (1.0 - q) * std::sin(2.0 * kPiD * u) +
                   q * (2.0 * std::abs(std::sin(kPiD * u)) - 4.0 / kPiD);
        case 32:  // Saw Stack
            return saw(u) + 0.7 * q * saw(2.0 * u) + 0.5 * q * q * saw(3.0 * u);
        default:
            return 0.0;
    }
}

// Fills the sine (s) and cosine (c) amplitudes of harmonics 1..512, indexed by
// harmonic number; both arrive cleared.
void spectrumRecipe(int t, double q, double* c, double* s) {
    switch (t) {
        // Cutoff f runs from harmonic 2 at q = 0 to harmonic 128 at q = 1, with a fourth-order
        // roll-off on top of the 1/n saw slope.
        case 0: {  // Filter Sweep
            const double f = 2.0 * std::pow(2.0, 6.0 * q);
            for (int n = 1; n <= kMaxHarmonic; ++n)
                s[n] = (1.0 / n) / (1.0 + std::pow(n / f, 4.0));
            break;
        }
        case 1: {  // PWM
            // sin(pi n d) / n is the cosine series of a pulse of width d, where d narrows from 0.5
            // (a square) to 0.05.
            const double d = 0.5 - 0.45 * q;
            for (int n = 1; n <= kMaxHarmonic; ++n)
                c[n] = std::sin(kPiD * n * d) / n;
            break;
        }
        case 2: {  // Formant
            const double f = 22.0 * q + 2.0;
            const double w = 0.25 * f + 1.5;
            for (int n = 1; n <= kMaxHarmonic; ++n)
                s[n] = (gauss((n - f) / w) + 0.15) / n;
            break;
        }
        case 3: {  // Choir
            static constexpr double a[5] = {300, 450, 750, 500, 300};
            static constexpr double b[5] = {800, 900, 1200, 1800, 2300};
            const double p = 4.0 * q;
            // Formants are interpolated between neighbouring rows. k stops at 3, so q = 1 (p = 4)
            // reads row 4 with r = 1. At q = 0.5, p = 2, k = 2 and r = 0, which gives f1 = 750 and
            // f2 = 1200 against harmonic n placed at 200 n.
            const int k = std::min(3, int(std::floor(p)));
            const double r = p - k;
            const double f1 = a[k] + (a[k + 1] - a[k]) * r;
            const double f2 = b[k] + (b[k + 1] - b[k]) * r;
            for (int n = 1; n <= kMaxHarmonic; ++n) {
                const double h = 200.0 * n;
                s[n] = (gauss((h - f1) / 180.0) + 0.04 + 0.6 * gauss((h - f2) / 260.0)) / std::sqrt(double(n));
            }
            break;
        }
        case 4: {  // Glass
            const double e = -(2.2 - 1.6 * q);
            for (int n = 1; n <= 511; n += 2)
                s[n] = std::pow(double(n), e) * (n % 7 == 0 ? 3.0 : 1.0);
            break;
        }
        case 5: {  // Organ
            static constexpr int bars[8] = {2, 3, 4, 6, 8, 10, 12, 16};
            s[1] = 1.0;
            for (int i = 0; i < 8; ++i)
                s[bars[i]] = clamp01(9.0 * q - i);
            break;
        }
        case 7: {  // Comb
            const double period = 9.0 * q + 3.0;
            for (int n = 1; n <= kMaxHarmonic; ++n)
                s[n] = (0.5 + 0.5 * std::cos(2.0 * kPiD * n / period)) / n;
            break;
        }
        case 8:  // Saw Square
            for (int n = 1; n <= kMaxHarmonic; ++n)
                s[n] = (n % 2 == 1 ? 1.0 : 1.0 - q) / n;
            break;
        case 9: {  // Octaves
            static constexpr int harmonics[6] = {2, 4, 8, 16, 32, 64};
            static constexpr double divisors[6] = {1.3, 1.6, 1.9, 2.2, 2.5, 2.8};
            s[1] = 1.0;
            for (int i = 0; i < 6; ++i)
                s[harmonics[i]] = clamp01(7.0 * q - i) / divisors[i];
            break;
        }
        case 10: {  // Fifths
            static constexpr int harmonics[7] = {3, 2, 6, 4, 12, 8, 24};
            static constexpr double divisors[7] = {1.35, 1.7, 2.05, 2.4, 2.75, 3.1, 3.45};
            s[1] = 1.0;
            for (int i = 0; i < 7; ++i)
                s[harmonics[i]] = clamp01(8.0 * q - i) / divisors[i];
            break;
        }
        case 11: {  // Overtone
            const double centre = 14.0 * q + 2.0;
            s[1] = 1.0;
            // A Gaussian bump 0.8 harmonics wide, confined to harmonics 2..32, with its centre
            // moving from 2 at q = 0 to 16 at q = 1.
            for (int n = 2; n <= 32; ++n)
                s[n] = 0.8 * gauss((n - centre) / 0.8);
            break;
        }
        case 12:  // Odd Even
            s[1] = 1.0;
            for (int n = 2; n <= kMaxHarmonic; ++n)
                s[n] = (n % 2 == 0 ? q : 1.0 - q) / n;
            break;
        case 13: {  // Bell
            static constexpr int partials[7] = {3, 5, 9, 13, 19, 27, 35};
            const double e = 1.5 - 1.2 * q;
            s[1] = 1.0;
            for (int i = 0; i < 7; ++i)
                s[partials[i]] = std::pow(1.0 / (i + 2), e);
            break;
        }
        case 14: {  // Metal
            static constexpr int primes[15] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47};
            const double e = -(1.2 - 0.9 * q);
            s[1] = 1.0;
            for (int p : primes)
                s[p] = std::pow(double(p), e);
            break;
        }
        case 15: {  // Reso Sweep
            const double f = 1.5 * std::pow(2.0, 5.0 * q);
            const double w = 0.1 * f + 0.6;
            for (int n = 1; n <= kMaxHarmonic; ++n)
                s[n] = (3.0 * gauss((n - f) / w) + 1.0 / (1.0 + std::pow(n / f, 4.0))) / n;
            break;
        }
        case 16: {  // Strings
            const double e = -(1.2 - 0.5 * q);
            for (int n = 1; n <= kMaxHarmonic; ++n) {
                const double h = 220.0 * n;
                s[n] = std::pow(double(n), e) *
                       (0.25 + gauss((h - 500.0) / 300.0) + 0.7 * gauss((h - 1300.0) / 500.0) +
                        0.5 * gauss((h - 3200.0) / 900.0));
            }
            break;
        }
        case 17: {  // Shimmer
            // Restarted for every frame: all frames share the same random
            // offsets and differ only by the sweep term.
            uint32_t x = 0xD6A83368u;
            s[1] = 1.0;
            for (int n = 2; n <= 48; ++n) {
                x = nextRandom(x);
                // The top 24 bits scaled by 2^-24 give an offset v in [0, 1).
                const double v = double(x >> 8) * 0x1p-24;
                s[n] = std::pow(double(n), -0.7) * (0.5 + 0.5 * std::sin(2.0 * kPiD * (1.5 * q + v)));
            }
            break;
        }
        case 18: {  // Wood
            for (int n = 1; n <= 64; ++n)
                s[n] = 0.04 / (double(n) * n);
            const double a = 1.2 * q + 0.3;
            s[1] = 1.0;
            s[2] = 0.12;
            s[3] = 0.08 * a;
            s[4] = 0.5 * a;
            s[10] = 0.22 * a;
            s[19] = 0.07 * a * q;
            s[20] = 0.05 * a * q;
            break;
        }
        case 19: {  // Stone
            const double b = 0.9 * q + 0.4;
            s[1] = 1.0 - 0.3 * q;
            s[3] = 0.6 * b;
            s[6] = 0.45 * b;
            s[11] = 0.35 * b;
            s[17] = 0.25 * b;
            s[24] = 0.18 * b;
            const double g = 0.07 * q;
            // A cosine cluster on harmonics 28..37 in a g, g, -0.6 g pattern; it is silent at q =
            // 0, where g = 0.
            c[28] = c[29] = g;
            c[30] = -0.6 * g;
            c[31] = c[32] = g;
            c[33] = -0.6 * g;
            c[34] = c[35] = g;
            c[36] = -0.6 * g;
            c[37] = g;
            break;
        }
        case 20: {  // Harmonic Ladder
            const double r = 15.0 * q + 1.0;
            // Harmonic n enters as r passes n - 1, so q = 0 (r = 1) gives the fundamental alone
            // and q = 1 (r = 16) gives all 16.
            for (int n = 1; n <= 16; ++n)
                s[n] = clamp01(r - (n - 1)) / std::sqrt(double(n));
            break;
        }
        case 26: {  // Tilt
            const double e = -(2.5 - 1.8 * q);
            for (int n = 1; n <= kMaxHarmonic; ++n)
                s[n] = std::pow(double(n), e);
            break;
        }
        case 28: {  // Notch Sweep
            const double m = 1.0 + 4.0 * q;
            for (int n = 1; n <= kMaxHarmonic; ++n)
                s[n] = (1.0 - 0.97 * gauss((std::log2(double(n)) - m) / 0.35)) / n;
            break;
        }
        case 31: {  // Square Build
            const double r = 15.0 * q + 1.0;
            // Odd harmonic n reaches full weight once r >= (n + 1) / 2, so q = 1 (r = 16)
            // completes all of them up to 31.
            for (int n = 1; n <= 31; n += 2)
                s[n] = clamp01(r - (n - 1) / 2.0) / n;
            break;
        }
        default:
            break;
    }
}

}  // namespace

const WavetableBank* WavetableBank::get() {
    static const WavetableBank bank;
    return &bank;
}

void WavetableBank::bandLimit(const double* cycle, float* out) {
    double xRe[kN], xIm[kN];
    for (int i = 0; i < kN; ++i) {
        xRe[i] = cycle[i];
        xIm[i] = 0.0;
    }
    fft2048(xRe, xIm);

    // Transforming the conjugated spectrum forward gives the conjugate of the
    // inverse transform, whose real part is the band-limited cycle.
    double yRe[kN], yIm[kN];
    // Each level keeps bins 1..k and their mirrors N - k..N - 1, while bin 0 (DC) stays zero.
    // Level 0 keeps k = 512 and level 9 only the fundamental.
    for (int level = 0; level < kLevelCount; ++level) {
        const int k = kMaxHarmonic >> level;
        std::fill(yRe, yRe + kN, 0.0);
        std::fill(yIm, yIm + kN, 0.0);
        for (int n = 1; n <= k; ++n) {
            yRe[n] = xRe[n];
            yIm[n] = -xIm[n];
            yRe[kN - n] = xRe[kN - n];
            yIm[kN - n] = -xIm[kN - n];
        }
        fft2048(yRe, yIm);
        float* dst = out + level * kLevelStride;
        for (int i = 0; i < kN; ++i)
            dst[i] = float(yRe[i] / kN);
        dst[kN] = dst[0];
    }
}

WavetableBank::WavetableBank() : tables(kTablesSize) {
    // The loop runs 2049 times, so entry 2048, computed as sin(2 pi), serves as the guard.
    for (int i = 0; i < kLevelStride; ++i)
        sine[i] = float(std::sin(2.0 * kPiD * i / kN));

    double c[kMaxHarmonic + 1], s[kMaxHarmonic + 1];
    double re[kN], im[kN];
    for (int t = 0; t < kTableCount; ++t) {
        for (int f = 0; f < kFrameCount; ++f) {
            // Frame 0 is q = 0 and frame 7 is q = 1.
            const double q = f / 7.0;
            std::fill(c, c + kMaxHarmonic + 1, 0.0);
            std::fill(s, s + kMaxHarmonic + 1, 0.0);

            if (isCycleRecipe(t)) {
                for (int i = 0; i < kN; ++i) {
                    re[i] = cycleSample(t, q, double(i) / kN);
                    im[i] = 0.0;
                }
                fft2048(re, im);
                // For a cycle c cos + s sin, bin n holds N/2 (c - i s), so c = 2 Re / N and s = -2
                // Im / N. DC and the bins above 512 are dropped here.
                for (int n = 1; n <= kMaxHarmonic; ++n) {
                    c[n] = 2.0 * re[n] / kN;
                    s[n] = -2.0 * im[n] / kN;
                }
            } else {
                spectrumRecipe(t, q, c, s);
            }

            double gain = 1.0;
            for (int level = 0; level < kLevelCount; ++level) {
                const int k = kMaxHarmonic >> level;
                std::fill(re, re + kN, 0.0);
                std::fill(im, im + kN, 0.0);
                // Harmonic n goes in as (c + i s) / 2 at bin n and its conjugate at N - n. The
                // forward transform of this layout is the real sum of c cos + s sin with no 1/N to
                // apply.
                for (int n = 1; n <= k; ++n) {
                    re[n] = c[n] / 2.0;
                    im[n] = s[n] / 2.0;
                    re[kN - n] = c[n] / 2.0;
                    im[kN - n] = -s[n] / 2.0;
                }
                fft2048(re, im);
                // Only level 0, the full band, sets the gain, and levels 1..9 reuse it, so a
                // narrower level need not peak at exactly 1. The 1e-9 floor stops an all-zero
                // frame from dividing by zero.
                if (level == 0) {
                    double peak = 0.0;
                    for (int i = 0; i < kN; ++i)
                        peak = std::max(peak, std::abs(re[i]));
                    gain = 1.0 / std::max(1e-9, peak);
                }
                float* dst = tables.data() + (std::size_t(t * kFrameCount + f) * kLevelCount + level) * kLevelStride;
                for (int i = 0; i < kN; ++i)
                    dst[i] = float(gain * re[i]);
                dst[kN] = dst[0];
            }
        }
    }
}

}  // namespace corvalune
