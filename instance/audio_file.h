#pragma once

#include <string>
#include <vector>

namespace corvalune {

// A sample keeps the first minute of its file; no decoder reads further.
inline constexpr double kKeptSeconds = 60.0;

// Decodes an audio file for a sample: ".wav" files (any case) through the
// instance's own RIFF/WAVE reader, everything else, and every WAV file that
// reader refuses, through the platform's decoder. Delivers one or two channels
// of equal length at the file's own rate, the first minute at most (a little
// more when the file's rate is no whole number). On failure returns
// false with the platform decoder's sentence in `error`; `channels` and `rate`
// are then left as they were.
bool decodeAudioFile(const std::string& path, std::vector<std::vector<float>>& channels, float& rate,
                     std::string& error);

}  // namespace corvalune
