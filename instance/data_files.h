#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whole-file reading and writing for the data folder and the files the user
// picks in a panel. None of these throws; a failure is an empty result or false.

namespace corvalune {

// The file's bytes, read to its end; empty when it is not a regular file (see
// UserFile), cannot be read, or is larger than `maxBytes` (one of the bounds
// per kind in user_file.h).
std::vector<uint8_t> readFileBytes(const std::string& path, uint64_t maxBytes);

// The same as a string of bytes (no decoding, no line-end conversion).
std::string readTextFile(const std::string& path, uint64_t maxBytes);

// Writes `bytes` to a fresh temporary file beside `path` and renames it over
// `path`, so a write that fails half way leaves the previous file as it was.
// False when anything failed; the temporary file is then gone as well. More
// than `maxBytes` (the bound its kind is read back with) is refused before
// anything is written: a file that could not be read back is no save.
bool writeFileReplacing(const std::string& path, std::string_view bytes, uint64_t maxBytes);

}  // namespace corvalune
