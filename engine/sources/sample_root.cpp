// How a sample's root pitch is found: from a note name in its file name, or by
// pitch detection on the recording.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/sources/sample.h"

namespace corvalune {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int semitoneOf(char c) {
    switch (c) {
        case 'A': case 'a': return 9;
        case 'B': case 'b': return 11;
        case 'C': case 'c': return 0;
        case 'D': case 'd': return 2;
        case 'E': case 'e': return 4;
        case 'F': case 'f': return 5;
        case 'G': case 'g': return 7;
        default: return -1;
    }
}

// The note of a note name starting at `i`, or -1 when none starts there or it
// lies outside 0..127.
int noteAt(const std::string& s, size_t i) {
    const size_t n = s.size();
    int semitone = semitoneOf(s[i]);
    if (semitone < 0) return -1;
    ++i;
    if (i < n && s[i] == 'b') {
        --semitone;
        ++i;
    } else if (i < n && s[i] == '#') {
        ++semitone;
        ++i;
    }
    int sign = 1;
    if (i < n && s[i] == '-') {
        sign = -1;
        ++i;
    }
    if (i >= n || !isDigit(s[i])) return -1;
    const int octave = s[i] - '0';
    ++i;
    // "C10" is not C1 followed by something else.
    if (i < n && (isLetter(s[i]) || isDigit(s[i]))) return -1;
    const int note = sign * octave * 12 + semitone + 12;
    return note >= 0 && note <= 127 ? note : -1;
}

}  // namespace

int Sample::noteInName(const std::string& name) {
    std::string s = name;
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot > 0 && s.size() - dot <= 5) s.resize(dot);

    int found = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && isLetter(s[i - 1])) continue;
        const int note = noteAt(s, i);
        if (note >= 0) found = note;
    }
    return found;
}

float Sample::detectPitch(const float* x, int64_t n, float rate) {
    const double r = rate;
    if (!x || n <= 0 || !(r > 0) || !std::isfinite(r)) return 0.0f;
    // Compared in double before any conversion, so an absurd rate cannot
    // overflow the lag arithmetic.
    if (double(n) - std::floor(r / 40) < 256) return 0.0f;
    const int64_t maxLag = int64_t(r / 40);
    const int64_t minLag = int64_t(r / 2000);
    const int64_t window = std::min<int64_t>(2048, n - maxLag);
    if (window < 256 || minLag >= maxLag) return 0.0f;

    std::vector<double> d(size_t(maxLag + 1), 0.0);
    for (int64_t t = 1; t <= maxLag; ++t) {
        double sum = 0;
        for (int64_t j = 0; j < window; ++j) {
            const double diff = double(x[j]) - double(x[j + t]);
            sum += diff * diff;
        }
        d[size_t(t)] = sum;
    }

    // Cumulative mean normalised difference, in place.
    double running = 0;
    d[0] = 1;
    for (int64_t t = 1; t <= maxLag; ++t) {
        running += d[size_t(t)];
        d[size_t(t)] = running > 0 ? d[size_t(t)] * double(t) / running : 1.0;
    }

    for (int64_t t = std::max<int64_t>(2, minLag); t < maxLag; ++t) {
        if (d[size_t(t)] >= 0.15) continue;
        while (t + 1 < maxLag && d[size_t(t + 1)] < d[size_t(t)]) ++t;
        const double a = d[size_t(t - 1)], b = d[size_t(t)], c = d[size_t(t + 1)];
        const double h = a - 2 * b + c;
        const double offset = std::fabs(h) > 1e-12 ? (a - c) * 0.5 / h : 0.0;
        return float(r / (double(t) + offset));
    }
    return 0.0f;
}

}  // namespace corvalune
