#include "engine/sources/string_loop.h"

// The string's tuning to a note and its return to rest.

namespace corvalune {
namespace {

constexpr float kLn1000 = 6.9078f;

// Delay in samples of the first-order all-pass (a + z^-1) / (1 + a z^-1) at
// e radians per sample.
double allpassDelay(double a, double e) {
    double phi = std::atan2(-std::sin(e), std::cos(e) + a) - std::atan2(-a * std::sin(e), a * std::cos(e) + 1);
    if (phi > 0) phi -= 2 * kPiD;
    return -phi / e;
}

}  // namespace

void clearStringLoop(StringLoopState& r) {
    r.bbdLp1 = r.bbdLp2 = r.bbdNoise = 0;
    r.dcIn = r.dcOut = 0;
    r.tuneIn = r.tuneOut = 0;
    r.lossState = 0;
    r.energy = 0;
    std::fill(std::begin(r.dispIn), std::end(r.dispIn), 0.0f);
    std::fill(std::begin(r.dispOut), std::end(r.dispOut), 0.0f);
}

void clearStringLines(StringLoopState& r) {
    if (r.lineUsed && r.line1 && r.line2) {
        const int n = r.mask + 1;
        std::fill(r.line1, r.line1 + n, 0.0f);
        std::fill(r.line2, r.line2 + n, 0.0f);
    }
    r.lineUsed = 0;
}

void tuneStringLoop(StringLoopState& r, const StringLoopSettings& rs, bool bowed, float increment) {
    double x = increment;
    if (!(x > 1e-6)) x = 1e-6;
    const bool inverted = rs.invert && !bowed;
    r.sign = inverted ? -1.0f : 1.0f;
    // An inverted reflection sounds the period from a line half as long.
    double period = 1 / x;
    if (inverted) period *= 0.5;
    const double e = 2 * kPiD * x;
    const double cosE = std::cos(e), sinE = std::sin(e);

    // Loss: a one-pole low-pass at c harmonics of the note.
    const double c = std::exp2(5.5 * rs.brightness + 0.6);
    r.lossCoef = c * x >= 0.4 ? 1.0f : static_cast<float>(1 - std::exp(-2 * kPiD * c * x));
    const double q = 1 - static_cast<double>(r.lossCoef);
    const double lossDelay = std::atan2(q * sinE, 1 - q * cosE) / e;
    const double lossMagnitude = r.lossCoef / std::sqrt(q * q - 2 * q * cosE + 1);

    // The bucket-brigade as 512 stages clocked to hold one period: its
    // two-pole low-pass and DC blocker sit inside the loop.
    r.bbdOn = rs.bbd;
    const double sr = rs.sampleRate;
    const double clock = 512 / (2 * std::max(1.0, period) / sr);
    const double cutoff = std::min(std::clamp(clock / 3, 800.0, 9000.0), 0.45 * sr);
    r.bbdCoef = static_cast<float>(1 - std::exp(-2 * kPiD * cutoff / sr));
    r.dcCoef = static_cast<float>(std::exp(-2 * kPiD * x / 64));
    r.dcGain = (1 + r.dcCoef) / 2;
    double bbdMagnitude = 1, bbdDelay = 0;
    if (rs.bbd) {
        const double u = r.dcCoef, t = 1 - static_cast<double>(r.bbdCoef);
        const double dcMagnitude = r.dcGain * 2 * std::sin(e / 2) / std::sqrt(u * u - 2 * u * cosE + 1);
        const double lowMagnitude = static_cast<double>(r.bbdCoef) * r.bbdCoef / (t * t - 2 * t * cosE + 1);
        bbdMagnitude = dcMagnitude * lowMagnitude;
        bbdDelay = 2 * std::atan2(t * sinE, 1 - t * cosE) / e -
                   ((kPiD - e) / 2 - std::atan2(u * sinE, 1 - u * cosE)) / e;
    }

    // Dispersion: four all-passes that hold the low partials back. A period
    // too short for them takes some of their delay away first.
    float o = -0.85f * rs.structure;
    const double fixedDelay = period - lossDelay - bbdDelay;
    double rest = fixedDelay - 4 * allpassDelay(o, e);
    while (o <= -0.001f && rest < 2) {
        o *= 0.7f;
        rest = fixedDelay - 4 * allpassDelay(o, e);
    }
    r.dispersion = o;

    rest = rest < 2 ? 2.0 : std::min(rest, static_cast<double>(r.mask - 4));
    if (bowed) {
        const double toBow = std::floor((1 - static_cast<double>(rs.strikePos)) * rest);
        int bowOffset = static_cast<int>(std::min(toBow, std::trunc(rest - 1.5)));
        if (bowOffset < 2) bowOffset = 1;
        r.bowOffset = bowOffset;
        rest -= bowOffset;
    }

    // A whole delay of at least one sample: with none the read would meet the
    // slot about to be written, a whole line behind.
    r.delay = std::max(1, static_cast<int>(std::floor(rest - 0.5)));
    const double fraction = rest - r.delay;
    double lo = -0.999, hi = 0.999;
    for (int i = 0; i < 24; ++i) {
        const double a = (lo + hi) / 2;
        if (fraction < allpassDelay(a, e))
            lo = a;
        else
            hi = a;
    }
    r.tuneCoef = static_cast<float>((lo + hi) / 2);

    const double w = std::exp(-kLn1000 * period / rs.baseDecay) / (lossMagnitude * bbdMagnitude);
    r.loopGain = static_cast<float>(std::min(w, rs.bbd ? 1.05 : 0.99995));

    const int pick = static_cast<int>(std::trunc(period * rs.strikePos + 0.5));
    r.pickOffset = pick < 1 ? 1 : std::min(r.mask - 4, pick);
}

}  // namespace corvalune
