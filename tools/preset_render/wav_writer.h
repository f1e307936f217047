#pragma once

// Writes a stereo render as a 32-bit float WAV file, so that a level above
// full scale stays visible in the file instead of being clipped by it.

#include <string>
#include <vector>

namespace corvalune {

bool writeFloatWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                   int rate);

}  // namespace corvalune
