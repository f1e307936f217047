#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace iplug {

// Standard alphabet with "=" padding: ceil(size / 3) * 4 characters.
std::string Base64Encode(const void* data, size_t size);

// Decodes the standard alphabet up to the first "=" or the first character
// outside it, so that any text, well-formed or not, decodes to something.
std::vector<uint8_t> Base64Decode(std::string_view text);

}  // namespace iplug
