/*
 * Writes interleaved stereo 32-bit IEEE float frames behind a 44-byte RIFF/WAVE header. put32 and
 * put16 emit each header field byte by byte, and the result reports whether the stream stayed
 * good.
 */
#include "tools/preset_render/wav_writer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace corvalune {

namespace {

// Least significant byte first, as RIFF requires.
void put32(std::ofstream& out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    out.write(bytes, 4);
}

void put16(std::ofstream& out, uint16_t v) {
    const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(bytes, 2);
}

}  // namespace

bool writeFloatWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                   int rate) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // Only frames both channels have are written.
    const auto frames = static_cast<uint32_t>(std::min(left.size(), right.size()));
    // Two 4-byte channels make 8 bytes per frame.
    const uint32_t dataBytes = frames * 8;
    out.write("RIFF", 4);
    // 36 covers "WAVE", the fmt chunk and the data chunk header.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 3);  // IEEE float
    put16(out, 2);
    put32(out, static_cast<uint32_t>(rate));
    // Byte rate, then block align 8 and 32 bits per sample.
    put32(out, static_cast<uint32_t>(rate) * 8);
    put16(out, 8);
    put16(out, 32);
    out.write("data", 4);
    put32(out, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        out.write(reinterpret_cast<const char*>(&left[i]), 4);  // little-endian host
        out.write(reinterpret_cast<const char*>(&right[i]), 4);
    }
    // A failed open or write leaves the stream failed, so false can mean a partial file.
    return static_cast<bool>(out);
}

}  // namespace corvalune
