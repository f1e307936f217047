#pragma once

#include <string>
#include <vector>

namespace corvalune {

// Decodes an audio file for a sample: ".wav" files (any case) through the
// instance's own RIFF/WAVE reader, everything else, and every WAV file that
// reader refuses, through the platform's decoder (at most 60 s). Delivers one
// or two channels of equal length at the file's own rate. On failure returns
// false with the platform decoder's sentence in `error`; `channels` and `rate`
// are then left as they were.
bool decodeAudioFile(const std::string& path, std::vector<std::vector<float>>& channels, float& rate,
                     std::string& error);

}  // namespace corvalune
