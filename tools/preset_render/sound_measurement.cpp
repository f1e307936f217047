/*
 * Turns a stereo render into the figures of SoundMeasurement. One pass builds the mean of the two
 * channels and the peak, and flags samples that are not finite. A per-millisecond envelope then
 * gives attack, decay and held level, and a sliding 300 ms energy sum gives loudness.
 * SpectrumAnalyser frames over the sounding part give the centroid, and a YIN search on a short
 * stretch gives the pitch. A silent render returns right after peakDb, leaving the other fields at
 * their defaults.
 */
#include "tools/preset_render/sound_measurement.h"

#include <algorithm>
#include <cmath>

#include "instance/spectrum_analyser.h"

namespace corvalune {

namespace {

// Amplitudes at or below 1e-10, zero included, map to -200 dB, the same floor the header's
// defaults use.
double toDb(double amplitude) { return amplitude > 1e-10 ? 20.0 * std::log10(amplitude) : -200.0; }

// Fundamental by the cumulative mean normalised difference (the YIN method)
// over one stretch of the signal; 0 when no period stands out.
double findPitch(const std::vector<double>& x, double rate) {
    // Lags span 2 kHz down to 25 Hz; at 48 kHz that is 24 to 1920 samples.
    const int minLag = static_cast<int>(rate / 2000), maxLag = static_cast<int>(rate / 25);
    // The difference sums reach index window + maxLag, so a stretch shorter than about twice
    // maxLag reports no pitch.
    const int window = static_cast<int>(x.size()) - maxLag - 2;
    if (window < maxLag) return 0;
    std::vector<double> d(maxLag + 2, 0.0);
    for (int lag = 1; lag <= maxLag + 1; ++lag) {
        double sum = 0;
        for (int i = 0; i < window; ++i) {
            const double diff = x[i] - x[i + lag];
            sum += diff * diff;
        }
        d[lag] = sum;
    }
    std::vector<double> cmnd(maxLag + 2, 1.0);
    double running = 0;
    for (int lag = 1; lag <= maxLag + 1; ++lag) {
        running += d[lag];
        // Each difference is divided by the mean of itself and all shorter lags, so the dip at the
        // true period falls well below 1; cmnd[0] stays 1.
        cmnd[lag] = running > 0 ? d[lag] * lag / running : 1.0;
    }
    for (int lag = std::max(2, minLag); lag <= maxLag; ++lag) {
        // The first lag under 0.2 that is no longer falling is taken, which favours the shortest
        // period over its multiples.
        if (cmnd[lag] < 0.2 && cmnd[lag] <= cmnd[lag + 1]) {
            // Parabolic refinement of the dip.
            const double a = cmnd[lag - 1], b = cmnd[lag], c = cmnd[lag + 1];
            const double denom = a - 2 * b + c;
            // The vertex of the parabola through the three neighbours gives a fractional lag; e.g.
            // a=0.3, b=0.1, c=0.2 gives denom 0.3 and shift 0.167.
            const double shift = denom != 0 ? 0.5 * (a - c) / denom : 0;
            return rate / (lag + shift);
        }
    }
    return 0;
}

}  // namespace

SoundMeasurement measureSound(const std::vector<float>& left, const std::vector<float>& right, double rate,
                              double releaseAt) {
    SoundMeasurement m;
    // Only the frames both channels have are measured.
    const size_t n = std::min(left.size(), right.size());
    std::vector<double> mid(n);
    double peak = 0;
    for (size_t i = 0; i < n; ++i) {
        // A non-finite sample clears finite and is left out of peak and mid.
        if (!std::isfinite(left[i]) || !std::isfinite(right[i])) {
            m.finite = false;
            mid[i] = 0;
            continue;
        }
        peak = std::max({peak, std::fabs(static_cast<double>(left[i])), std::fabs(static_cast<double>(right[i]))});
        mid[i] = 0.5 * (static_cast<double>(left[i]) + right[i]);
    }
    m.peakDb = toDb(peak);
    if (peak <= 1e-10) return m;

    // Envelope: the highest magnitude of each millisecond.
    const size_t block = std::max<size_t>(1, static_cast<size_t>(rate / 1000));
    std::vector<double> env;
    for (size_t i = 0; i < n; i += block) {
        double e = 0;
        for (size_t j = i; j < std::min(n, i + block); ++j)
            e = std::max({e, std::fabs(static_cast<double>(left[j])), std::fabs(static_cast<double>(right[j]))});
        env.push_back(e);
    }
    const size_t top = static_cast<size_t>(std::max_element(env.begin(), env.end()) - env.begin());
    const double blockSeconds = static_cast<double>(block) / rate;
    size_t first = 0;
    while (first < env.size() && env[first] < peak * 0.7079) ++first;
    m.attack = static_cast<double>(first) * blockSeconds;
    size_t last = env.size();
    while (last > top && env[last - 1] < peak * 0.01) --last;
    m.decay = static_cast<double>(last - top) * blockSeconds;
    m.decayOpen = last == env.size();
    // heldDb takes the loudest of the 20 blocks before the release time, which is clamped to the
    // render; a release at zero leaves heldDb at 0.
    const size_t release = std::min(env.size(), static_cast<size_t>(releaseAt / blockSeconds));
    if (release > 0) {
        double held = 0;
        for (size_t k = release > 20 ? release - 20 : 0; k < release; ++k) held = std::max(held, env[k]);
        m.heldDb = toDb(held) - m.peakDb;
    }

    // Loudness: the loudest 300 ms stretch.
    const size_t span = static_cast<size_t>(0.3 * rate);
    double sum = 0, best = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += mid[i] * mid[i];
        // Running sum of squares over the last span samples; best keeps the energy of the loudest
        // window.
        if (i >= span) sum -= mid[i - span] * mid[i - span];
        best = std::max(best, sum);
    }
    // Dividing by min(span, n) averages a render shorter than 300 ms over its own length.
    m.loudnessDb = toDb(std::sqrt(std::max(0.0, best) / static_cast<double>(std::min(span, n))));

    // Centroid over the sounding part (until 40 dB down), in the display's
    // Hann-windowed frames, half overlapping.
    SpectrumAnalyser analyser;
    const size_t frame = SpectrumAnalyser::kSize;
    // Frames stop at the trimmed end, last * block, but span at least one frame where n allows; a
    // render shorter than one frame leaves centroid at 0.
    const size_t end = std::min(n, std::max(frame, last * block));
    double weighted = 0, total = 0;
    for (size_t start = 0; start + frame <= end; start += frame / 2) {
        for (size_t k = 0; k < frame; ++k) {
            analyser.re[k] = static_cast<float>(mid[start + k]) * analyser.window[k];
            analyser.im[k] = 0;
        }
        analyser.fft();
        // The DC bin is skipped; bin k stands for k * rate / frame Hz.
        for (size_t k = 1; k < frame / 2; ++k) {
            const double power = static_cast<double>(analyser.re[k]) * analyser.re[k] +
                                 static_cast<double>(analyser.im[k]) * analyser.im[k];
            weighted += power * static_cast<double>(k) * rate / frame;
            total += power;
        }
    }
    m.centroid = total > 0 ? weighted / total : 0;

    // Pitch from a stretch after the attack, where a tone has settled.
    const size_t from = std::min(n, first * block + static_cast<size_t>(0.03 * rate));
    const size_t length = std::min(n - from, static_cast<size_t>(0.12 * rate));
    std::vector<double> stretch(mid.begin() + static_cast<long>(from), mid.begin() + static_cast<long>(from + length));
    m.pitchHz = findPitch(stretch, rate);
    return m;
}

std::string noteName(double hz) {
    // Also catches NaN.
    if (!(hz > 0)) return "-";
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // MIDI numbering with A4 = 69; e.g. 261.6 Hz rounds to 60, named C4.
    const long note = std::lround(69.0 + 12.0 * std::log2(hz / 440.0));
    // Numbers outside 0 to 135 (C-1 to D#10) give "-".
    if (note < 0 || note > 135) return "-";
    return std::string(names[note % 12]) + std::to_string(note / 12 - 1);
}

}  // namespace corvalune
