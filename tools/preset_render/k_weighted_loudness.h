#pragma once

// Loudness as a listener compares sounds: both channels through the
// K-weighting of broadcast loudness meters (a high shelf for the head's
// presence boost, a high-pass under the lowest bass a speaker gives), mean
// power over the loudest 400 ms stretch, in dB on the meters' LUFS scale.

#include <vector>

namespace corvalune {

// The loudest 400 ms of a stereo render; -200 for silence or a render
// shorter than 400 ms with nothing in it.
double loudestMomentaryLoudness(const std::vector<float>& left, const std::vector<float>& right, double rate);

// The same for the part of the sound above `hz` (a 24 dB/octave high-pass):
// how bright a sound is, on the scale of its loudness.
double loudestMomentaryLoudnessAbove(const std::vector<float>& left, const std::vector<float>& right, double rate,
                                     double hz);

}  // namespace corvalune
