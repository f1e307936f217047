#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/sources/user_wavetable.h"

namespace corvalune {

namespace {

constexpr const char* kNotWav = "Not a WAV file.";
constexpr const char* kNoSound = "The WAV file has no sound in it.";
constexpr const char* kBadFormat =
    "This kind of WAV file cannot be read: use 8, 16, 24 or 32-bit PCM, or 32-bit float.";
constexpr const char* kNoCycles = "No cycles of a usable length were found in the file.";

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

constexpr int64_t kMinCycle = 16;
constexpr int64_t kMaxCycle = 8192;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The number after the first "<!>" of a wavetable editor's cycle-length text,
// none when the text has no marker. Saturates instead of overflowing: any
// length past the file's end is ignored later anyway.
std::optional<int64_t> markedCycleLength(const uint8_t* p, size_t n) {
    const std::string_view text(reinterpret_cast<const char*>(p), n);
    size_t i = text.find("<!>");
    if (i == std::string_view::npos) return std::nullopt;
    i += 3;
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(1) << 40);
    return negative ? -value : value;
}

float decode(const uint8_t* p, int bits, bool isFloat) {
    switch (bits) {
        case 8:
            return float(int(p[0]) - 128) / 128.0f;
        case 16:
            return float(int16_t(u16(p))) / 32768.0f;
        case 24: {
            int32_t v = int32_t(p[0]) | int32_t(p[1]) << 8 | int32_t(p[2]) << 16;
            if (v & 0x800000) v -= 0x1000000;
            return float(v) / 8388608.0f;
        }
        default: {
            const uint32_t raw = u32(p);
            if (!isFloat) return float(double(int32_t(raw)) / 2147483648.0);
            float f;
            std::memcpy(&f, &raw, sizeof f);
            // A NaN or infinity would poison every level of the table.
            return std::isfinite(f) ? f : 0.0f;
        }
    }
}

}  // namespace

bool UserWavetable::readWav(const uint8_t* bytes, size_t size, std::vector<float>& samples, int32_t& cycleLength,
                            std::string& error) {
    if (!bytes || size < 44 || !isId(bytes, "RIFF") || !isId(bytes + 8, "WAVE")) {
        error = kNotWav;
        return false;
    }

    uint16_t tag = 0, channels = 0, bits = 0;
    int64_t marked = 0;
    const uint8_t* data = nullptr;
    uint64_t dataLength = 0;

    // 64-bit offsets: a declared size near 4 GB simply moves the next header
    // past the end, and every step advances by at least 8 bytes, so the walk
    // always ends.
    const uint64_t end = size;
    uint64_t header = 12;
    while (header + 8 <= end) {
        const uint8_t* h = bytes + header;
        const uint64_t declared = u32(h + 4);
        const uint64_t start = header + 8;
        const uint64_t usable = std::min(declared, end - start);
        const uint8_t* chunk = bytes + start;
        if (isId(h, "fmt ")) {
            if (usable >= 16) {
                tag = u16(chunk);
                channels = u16(chunk + 2);
                bits = u16(chunk + 14);
                if (tag == kTagExtensible && usable >= 26) tag = u16(chunk + 24);
            }
        } else if (isId(h, "clm ")) {
            if (const auto length = markedCycleLength(chunk, size_t(usable))) marked = *length;
        } else if (isId(h, "data")) {
            data = chunk;
            dataLength = usable;
        }
        header = start + declared + (declared & 1);
    }

    if (!data || channels == 0) {
        error = kNoSound;
        return false;
    }
    const bool isFloat = tag == kTagFloat && bits == 32;
    const bool isPcm = tag == kTagPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!isFloat && !isPcm) {
        error = kBadFormat;
        return false;
    }
    const uint64_t frameBytes = uint64_t(channels) * (bits / 8);
    const uint64_t count = dataLength / frameBytes;
    if (count == 0) {
        error = kNoSound;
        return false;
    }

    int64_t length = 0;
    const int64_t n = int64_t(count);
    if (marked >= 1 && marked <= n) {
        // A cycle length stated by the file is trusted or refused; the file's
        // size must not override what its author said.
        if (marked < kMinCycle || marked > kMaxCycle) {
            error = kNoCycles;
            return false;
        }
        length = marked;
    } else if (n == 16384) {
        length = 256;
    } else if (n % 2048 == 0) {
        length = 2048;
    } else if (n % 256 == 0) {
        length = 256;
    } else if (n >= kMinCycle && n <= kMaxCycle) {
        length = n;
    } else {
        error = kNoCycles;
        return false;
    }

    // At most one value per input byte, bounded by the file itself.
    std::vector<float> decoded(count);
    for (uint64_t i = 0; i < count; ++i) decoded[i] = decode(data + i * frameBytes, bits, isFloat);
    samples = std::move(decoded);
    cycleLength = int32_t(length);
    return true;
}

}  // namespace corvalune
