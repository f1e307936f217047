/*
 * Converts bytes to and from standard Base64 text. Encoding packs every three bytes into four
 * six-bit alphabet indices and pads a short tail with '='. Decoding streams six bits per character
 * and emits a byte whenever eight are collected.
 */
#include "app/iplug/base64.h"

namespace iplug {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
    // Null data gives an empty string whatever size says. The reservation is exact: 4 bytes need
    // (4+2)/3*4 = 8 characters.
    if (!p) return out;
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte 0x4D gives indices 19 and 16, so the output ends in "TQ==".
    if (size - i == 1) {
        const uint32_t v = uint32_t(p[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int s = sextet(c);
        // Decoding stops at the first character outside the alphabet, so padding, spaces or line
        // breaks end it, and any remaining bits short of a byte are dropped.
        if (s < 0) break;
        bits = bits << 6 | uint32_t(s);
        count += 6;
        if (count >= 8) {
            count -= 8;
            // For "TQ": 19 then 16 make bits 1232 with count 12, so count falls to 4 and 1232 >> 4
            // = 77 is emitted. High bits shifted out never matter, since at most 13 bits are
            // pending.
            out.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    return out;
}

}  // namespace iplug
