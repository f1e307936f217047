#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace corvalune {

// True when the path's extension, lower-cased, is one the platform decodes for
// samples ("wav", "aif", "aiff", "flac", "mp3", "m4a", "caf").
bool isAudioFile(const std::string& path);

// The page's description of a sample file under `name`: {"name", "overview"
// (512 pairs of lowest and highest value in percent of the peak), "seconds"
// (at most 60)}; null when the file cannot be decoded. Descriptions are kept
// for the whole run, keyed by path and modification time.
nlohmann::json describeSample(const std::string& name, const std::string& path);

}  // namespace corvalune
