#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

// RIFF/WAVE files built byte by byte, so a test controls every field, sizes
// and order of chunks included.
namespace wav {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// One chunk: its id, its body, and the size its header declares (the body's
// own size unless a test lies about it). Odd bodies get their pad byte.
inline Bytes chunk(const char* id, const Bytes& body, int64_t declared = -1) {
    Bytes b(id, id + 4);
    put32(b, declared < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(declared));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

inline Bytes fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, int subFormat = -1) {
    Bytes b;
    put16(b, format);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * ((bits + 7u) / 8u));
    put16(b, channels * ((bits + 7u) / 8u));
    put16(b, bits);
    if (subFormat >= 0) {
        put16(b, 22);
        put16(b, bits);
        put32(b, 0);
        put16(b, static_cast<uint32_t>(subFormat));
        const uint8_t rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        b.insert(b.end(), rest, rest + 14);
    }
    return b;
}

inline Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    put32(b, static_cast<uint32_t>(body.size() + 4));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Interleaved samples as 16-bit PCM.
inline Bytes pcm16(const std::vector<float>& interleaved) {
    Bytes b;
    for (float x : interleaved) put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(x * 32767.0f))));
    return b;
}

inline Bytes file16(uint16_t channels, uint32_t rate, const std::vector<float>& interleaved) {
    return riff({chunk("fmt ", fmt(1, channels, rate, 16)), chunk("data", pcm16(interleaved))});
}

// `frames` frames of a sine of `hz`, the same in every channel but scaled by
// `gains` (one per channel).
inline std::vector<float> sine(int frames, float hz, float rate, const std::vector<float>& gains) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i)
        for (float g : gains) out.push_back(g * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate)));
    return out;
}

inline void write(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace wav
