#include "engine/sources/pd_tables.h"

#include "engine/core/dsp_math.h"

#include <algorithm>
#include <cmath>

namespace corvalune {
namespace {


static_assert(sizeof(PdTables) == 27571 * sizeof(float), "the tables are plain floats, nothing else");

// Windowed ideal half-band taps for n = -half..half, scaled to unit gain at 0 Hz.
template <int N>
void halfBand(float (&taps)[N], double beta) {
    constexpr int half = (N - 1) / 2;
    double h[N];
    double sum = 0;
    for (int j = 0; j < N; ++j) {
        const int n = j - half;
        // Every even tap but the centre is zero in the ideal filter; keeping
        // it exactly zero lets the render skip it.
        const double ideal = n == 0 ? 0.5 : n % 2 == 0 ? 0.0 : std::sin(kPiD * n / 2) / (kPiD * n);
        const double ratio = static_cast<double>(n) / half;
        const double window = besselI0(beta * std::sqrt(1 - ratio * ratio)) / besselI0(beta);
        h[j] = ideal * window;
        sum += h[j];
    }
    for (int j = 0; j < N; ++j) taps[j] = static_cast<float>(h[j] / sum);
}

// Mean and mean square of each half-cycle of one shape, from the 256
// midpoints of each half; the render weighs the halves by its knee.
void halfCycleStats(const float* sine, int shape, const PdShapeContext& context, float* out) {
    double sum1 = 0, sum2 = 0, squares1 = 0, squares2 = 0;
    for (int k = 0; k < 256; ++k) {
        const float x = (static_cast<float>(k) + 0.5f) / 512;
        const double a = PdTables::shape(sine, shape, context, x);
        const double b = PdTables::shape(sine, shape, context, x + 0.5f);
        sum1 += a;
        squares1 += a * a;
        sum2 += b;
        squares2 += b * b;
    }
    out[0] = static_cast<float>(sum1 / 256);
    out[1] = static_cast<float>(sum2 / 256);
    out[2] = static_cast<float>(squares1 / 256);
    out[3] = static_cast<float>(squares2 / 256);
}

}  // namespace

double besselI0(double x) {
    double term = 1;  // (x/2)^k / k!
    double sum = 0;
    for (int k = 0; k < 40; ++k) {
        if (k > 0) term *= x / 2 / k;
        sum += term * term;
    }
    return sum;
}

const PdTables* PdTables::get() {
    // A function-local static is built once, under the language's own guard.
    static const PdTables tables;
    return &tables;
}

PdTables::PdTables() {
    for (int k = 0; k <= 2048; ++k) sine[k] = static_cast<float>(std::sin(2 * kPiD * k / 2048));

    for (int i = 0; i <= 64; ++i) {
        const float m = static_cast<float>(i) / 64;
        for (int s = 0; s < 5; ++s) halfCycleStats(sine, s, pdShapeContext(m, 1, 0.5f), shapeStats[s][i]);
        for (int s = 0; s < 3; ++s)
            for (int k = 0; k <= 30; ++k) {
                const float r = 1 + static_cast<float>(k) / 2;
                halfCycleStats(sine, 5 + s, pdShapeContext(m, r, 0.5f), resoStats[s][i][k]);
            }
    }

    halfBand(halfBand1, 5);
    halfBand(halfBand2, 8);
}

}  // namespace corvalune
