#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The page's own settings, "Settings.json" in the data folder: whatever JSON
// value the page last saved, kept without looking inside.

namespace corvalune {

// The "loadSettings" answer: the stored object as compact JSON, or "null" when
// there is no file, it does not parse or it holds something else than an object.
std::string loadPageSettings(const std::string& dataFolder);

// "saveSettings": stores `value` indented by 2, replacing the file only once the
// new text is written in full. False when it could not be written.
bool savePageSettings(const std::string& dataFolder, const nlohmann::json& value);

}  // namespace corvalune
