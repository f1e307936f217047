#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whole-file reading and writing for the data folder and the files the user
// picks in a panel. None of these throws; a failure is an empty result or false.

namespace corvalune {

// The file's bytes, read in binary mode to its end; empty when it cannot be
// opened or read.
std::vector<uint8_t> readFileBytes(const std::string& path);

// The same as a string of bytes (no decoding, no line-end conversion).
std::string readTextFile(const std::string& path);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`,
// so a write that fails half way leaves the previous file as it was. False when
// anything failed; the temporary file is then gone as well.
bool writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace corvalune
