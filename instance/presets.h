#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The user's preset files: "<name>.corvalune" directly in the "Presets" folder
// or one level down in a pack folder. The page owns what a preset means; these
// only store, find and list the files and check their envelope. Saves and
// deletes of all instances on the machine take their turns (see FolderLock).

namespace corvalune {

// Exactly the extension ".corvalune", case-sensitive.
bool isPresetFile(const std::filesystem::path& path);

// Drops every one of " # @ , ; : < > * ^ | ? \ / wherever it stands, then the
// spaces (U+0020 only) at the end and then at the start.
std::string sanitizeName(const std::string& name);

// Every preset-file path directly in `presets` or in one of its folders (one
// level only; a folder is a pack whatever its name), in path order. A folder
// that cannot be walked ends its own walk.
std::vector<std::filesystem::path> listPresetFiles(const std::filesystem::path& presets);

// The first path of listPresetFiles whose file name without extension is
// exactly `name`; empty when none.
std::filesystem::path findPresetFile(const std::filesystem::path& presets, const std::string& name);

// The "listPresets" answer: a compact JSON array of the files that parse as a
// preset, each as the page reads it back.
std::string presetListJson(const std::string& presetsFolder);

// "savePreset": writes the preset under its cleaned name, into its cleaned pack,
// and removes the file the name had elsewhere in the tree. False when refused or
// not written; the previous file then stays as it was. Refused as well when the
// save would replace, or remove, a file listed under another name, or when a
// listed name that is not clean ("A#1") would land on a different listed
// preset under its cleaned name ("A1").
bool savePresetFile(const std::string& presetsFolder, const nlohmann::json& preset);

// "deletePreset": removes the first file listed under exactly that name (or,
// when none is, the file of the cleaned name listed under it), and its pack
// folder when that is left empty. False for a name nothing is listed under or
// a file that could not be removed.
bool deletePresetFile(const std::string& presetsFolder, const std::string& name);

}  // namespace corvalune
