#include "instance/audio_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "instance/platform.h"
#include "instance/user_file.h"

// Samples read their WAV files here rather than through the wavetable reader:
// a sample keeps two channels and takes any sample width from 8 bits, and a
// file this reader does not understand is not an error yet, since the
// platform's decoder may still read it.

namespace corvalune {
namespace {

constexpr uint32_t kFormatPcm = 1;
constexpr uint32_t kFormatFloat = 3;
constexpr uint32_t kFormatExtensible = 0xFFFE;
constexpr uint64_t kMinFrames = 4;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t u32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The extension of the file-name part, from its last dot, ASCII letters
// lowered; "" when the name has no dot.
std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < start) return {};
    std::string extension = path.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

float sampleAt(const uint8_t* p, uint64_t width, bool isFloat) {
    if (isFloat && width == 4) {
        float f;
        std::memcpy(&f, p, sizeof f);
        return f;
    }
    switch (width) {
        case 1:
            return static_cast<float>(static_cast<int>(p[0]) - 128) * (1.0f / 128.0f);
        case 2:
            return static_cast<float>(static_cast<int16_t>(u16(p))) * (1.0f / 32768.0f);
        case 3: {
            int32_t v = int32_t{p[0]} | int32_t{p[1]} << 8 | int32_t{p[2]} << 16;
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) * (1.0f / 8388608.0f);
        }
        case 4:
            return static_cast<float>(static_cast<int32_t>(u32(p))) * (1.0f / 2147483648.0f);
        default:
            return 0.0f;  // wider integers and 64-bit floats are not read
    }
}

// A sample keeps its first minute (floor(60 x rate) frames) and the library
// describes as much (60 x rate in single precision): reading stops once both
// have what they take. However fast a damaged header says the file plays, no
// more than the platform decoder's 64 Mi frames are read.
uint64_t keptFrames(float rate) {
    constexpr double kMaxFrames = double(uint64_t(1) << 26);
    const double sample = std::floor(double(kKeptSeconds) * double(rate));
    const double described = std::floor(double(rate * float(kKeptSeconds)));
    const double kept = std::max(sample, described);
    return kept >= 0 && kept < kMaxFrames ? uint64_t(kept) : uint64_t(kMaxFrames);
}

// The instance's own WAV reader. Only the first "data" chunk counts, with the
// "fmt " values met before it. Every read is checked against the file's size,
// and chunk positions are 64-bit, so a corrupt header ends the walk instead of
// reading past the end or wrapping around. Only the chunk headers and the
// frames kept are read: a long recording costs no more than its first minute.
bool readWavFile(const UserFile& file, std::vector<std::vector<float>>& channels, float& rate) {
    const uint64_t size = file.size();
    uint8_t head[12];
    if (size < 44 || file.readAt(0, head, 12) != 12 || !isId(head, "RIFF") || !isId(head + 8, "WAVE")) return false;

    float fileRate = 44100.0f;
    uint32_t format = kFormatPcm;
    uint32_t channelCount = 1;
    uint32_t bits = 16;
    uint64_t p = 12;
    bool found = false;
    uint64_t declared = 0;
    while (p + 8 <= size) {
        // The header, and as much of a "fmt " chunk's fields as the file holds.
        uint8_t header[34] = {};
        const size_t got = file.readAt(p, header, std::min<uint64_t>(sizeof header, size - p));
        if (got < 8) return false;
        const uint32_t chunkSize = u32(header + 4);
        if (isId(header, "fmt ") && p + 24 <= size) {
            if (got < 24) return false;
            format = u16(header + 8);
            channelCount = u16(header + 10);
            fileRate = static_cast<float>(u32(header + 12));
            bits = u16(header + 22);
            if (format == kFormatExtensible && p + 34 <= size) {
                if (got < 34) return false;
                format = u16(header + 32);
            }
        } else if (isId(header, "data")) {
            found = true;
            declared = chunkSize;
            break;
        }
        p += 8 + uint64_t{chunkSize} + (chunkSize & 1u);
    }
    if (!found || bits < 8 || channelCount == 0 || (format != kFormatPcm && format != kFormatFloat)) return false;

    const uint64_t width = (bits + 7) / 8;
    const uint64_t available = std::min(size - p - 8, declared);
    const uint64_t frameSize = channelCount * width;
    // A rate too low to keep anything still reads as a file, so that it fails
    // where a short one does: as silent.
    const uint64_t frames = std::min(available / frameSize, std::max(keptFrames(fileRate), kMinFrames));
    if (frames < kMinFrames) return false;

    const uint32_t kept = std::min<uint32_t>(channelCount, 2);
    std::vector<std::vector<float>> decoded(kept, std::vector<float>(frames));
    const bool isFloat = format == kFormatFloat;
    // In pieces of about 1 MiB, whatever the frame size.
    const uint64_t framesPerPiece = std::max<uint64_t>(1, (uint64_t(1) << 20) / frameSize);
    std::vector<uint8_t> piece;
    for (uint64_t first = 0; first < frames; first += framesPerPiece) {
        const uint64_t count = std::min(framesPerPiece, frames - first);
        piece.resize(count * frameSize);
        if (file.readAt(p + 8 + first * frameSize, piece.data(), piece.size()) != piece.size()) return false;
        for (uint64_t f = 0; f < count; ++f)
            for (uint32_t c = 0; c < kept; ++c)
                decoded[c][first + f] = sampleAt(piece.data() + f * frameSize + c * width, width, isFloat);
    }

    channels = std::move(decoded);
    rate = fileRate;
    return true;
}

}  // namespace

bool decodeAudioFile(const std::string& path, std::vector<std::vector<float>>& channels, float& rate,
                     std::string& error) {
    if (lowerExtension(path) == ".wav") {
        const UserFile file(path);
        if (file.isOpen() && readWavFile(file, channels, rate)) return true;
    }
    // The own reader leaves no sentence: a refused WAV file fails, if it
    // fails, with the platform decoder's.
    return platform::decodeAudio(path, kKeptSeconds, channels, rate, error);
}

}  // namespace corvalune
