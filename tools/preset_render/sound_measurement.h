#pragma once

// What the renderer reports about one render: the figures a sound designer
// checks a preset against its name (level, attack, brightness, length, pitch).

#include <string>
#include <vector>

namespace corvalune {

struct SoundMeasurement {
    double peakDb = -200;      // highest sample of either channel, dBFS
    double loudnessDb = -200;  // loudest 300 ms RMS of the two channels' mean, dBFS
    double attack = 0;         // seconds from the first note until the envelope is within 3 dB of its peak
    double centroid = 0;       // spectral centroid in Hz, power weighted over the sounding part
    double decay = 0;          // seconds from the peak until the envelope stays 40 dB below it
    bool decayOpen = false;    // still sounding at the end of the render
    double heldDb = 0;         // level just before the key is released, relative to the peak
    double pitchHz = 0;        // fundamental of a pitched sound, 0 when none is found
    bool finite = true;        // no NaN or infinity anywhere
};

// `releaseAt` is the time of the first key release in seconds (for heldDb).
SoundMeasurement measureSound(const std::vector<float>& left, const std::vector<float>& right, double rate,
                              double releaseAt);

// "C4" style name of the nearest equal-tempered note (A4 = 440 Hz).
std::string noteName(double hz);

}  // namespace corvalune
