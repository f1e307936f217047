/*
 * Exercises decodeAudioFile. Paths ending in .wav, in any letter case, go to a built-in RIFF
 * reader that walks chunks to the first data chunk, reads integer samples of 8 to 32 bits and
 * 32-bit floats, and keeps at most two channels and the first minute. Every other path, and every
 * WAV that reader refuses, goes to the platform decoder. PlatformDouble records which paths reach
 * that decoder and supplies its channels, rate or error sentence. The fixture resets it and writes
 * each file into a TempFolder through the wav helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "instance/audio_file.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/temp_folder.h"
#include "tests/instance/wav_fixture.h"

using namespace corvalune;

namespace {

using Channels = std::vector<std::vector<float>>;

struct AudioFile : ::testing::Test {
    // The double is reached through one shared accessor, so it is reset before each test to drop
    // recorded paths and earlier results.
    AudioFile() { platformDouble().reset(); }

    TempFolder folder;

    // Cases reuse one name, so each put overwrites the file the previous case wrote.
    std::string put(const std::string& name, const wav::Bytes& bytes) {
        const std::string path = folder.path + "/" + name;
        wav::write(path, bytes);
        return path;
    }
};

// Writes each value as width little-endian bytes, e.g. 0x8000 at width 2 gives 00 80.
wav::Bytes le(std::initializer_list<uint32_t> values, int width) {
    wav::Bytes b;
    for (uint32_t v : values)
        for (int k = 0; k < width; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return b;
}

// The bit pattern of a float, NaN included, so float samples can be written exactly.
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A sample keeps the first minute of its file, so no more is read: here 70 s
// of three 24-bit channels, read in pieces that do not fall on whole frames of
// the file, give exactly 60 s of the first two.
TEST_F(AudioFile, ReadsTheFirstMinuteOnly) {
    const uint32_t rate = 8000;
    // Three channels of three bytes make nine bytes a frame, about 5 MB in all; only 480000 frames
    // of the first two channels must come back.
    const uint32_t frames = 70 * rate;
    // Each frame and channel gets a different 24-bit value, so a read shifted by any byte shows as
    // a mismatch.
    const auto value = [](uint32_t f, uint32_t c) { return (f * 7919u + c * 104729u) & 0xFFFFFFu; };
    wav::Bytes data;
    data.reserve(size_t(frames) * 9);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) data.push_back(static_cast<uint8_t>(value(f, c) >> (8 * k)));
    const std::string path =
        put("long.wav", wav::riff({wav::chunk("fmt ", wav::fmt(1, 3, rate, 24)), wav::chunk("data", data)}));

    Channels channels;
    float read = 0;
    std::string error;
    ASSERT_TRUE(decodeAudioFile(path, channels, read, error));
    EXPECT_EQ(read, float(rate));
    ASSERT_EQ(channels.size(), 2u);
    for (uint32_t c = 0; c < 2; ++c) {
        ASSERT_EQ(channels[c].size(), size_t(60 * rate));
        size_t wrong = 0;
        for (uint32_t f = 0; f < 60 * rate; ++f) {
            // Shifting left 8 and then arithmetically right 8 sign-extends the 24 bits, and 2^23 =
            // 8388608 scales them: 0xC00000 gives -4194304, so -0.5.
            const int32_t v = int32_t(value(f, c) << 8) >> 8;
            wrong += channels[c][f] != float(v) / 8388608.0f;
        }
        EXPECT_EQ(wrong, 0u) << "channel " << c;
    }
}

TEST_F(AudioFile, ReadsEverySampleWidthItself) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Unsigned 8-bit is centred on 128, so 0, 128, 255 and 64 give -1, 0, 127/128 and -0.5;
    // narrower widths sit in the top bits of their container, so 12-bit 0xC000 reads as -0.5 as
    // 16-bit would.
    const struct {
        const char* what;
        uint16_t format;
        uint16_t bits;
        int subFormat;
        wav::Bytes data;
        std::vector<float> expected;
    } cases[] = {
        {"8-bit", 1, 8, -1, {0, 128, 255, 64}, {-1.0f, 0.0f, 127.0f / 128, -0.5f}},
        {"16-bit", 1, 16, -1, le({0x8000, 0, 0x4000, 0x7FFF}, 2), {-1.0f, 0.0f, 0.5f, 32767.0f / 32768}},
        {"12-bit in two bytes", 1, 12, -1, le({0x8000, 0, 0x4000, 0xC000}, 2), {-1.0f, 0.0f, 0.5f, -0.5f}},
        {"24-bit", 1, 24, -1, le({0x800000, 0x400000, 0, 0xC00000}, 3), {-1.0f, 0.5f, 0.0f, -0.5f}},
        {"20-bit in three bytes", 1, 20, -1, le({0x800000, 0x400000, 0, 0xC00000}, 3), {-1.0f, 0.5f, 0.0f, -0.5f}},
        {"32-bit", 1, 32, -1, le({0x80000000u, 0x40000000, 0, 0xC0000000u}, 4), {-1.0f, 0.5f, 0.0f, -0.5f}},
        // Float samples come as they are, out of range and not a number alike.
        {"32-bit float", 3, 32, -1, le({floatBits(0.25f), floatBits(-1.5f), floatBits(nan), floatBits(2.0f)}, 4),
         {0.25f, -1.5f, nan, 2.0f}},
        {"extensible float", 0xFFFE, 32, 3, le({floatBits(0.25f), 0, 0, floatBits(-0.125f)}, 4),
         {0.25f, 0.0f, 0.0f, -0.125f}},
        {"extensible PCM", 0xFFFE, 16, 1, le({0x4000, 0, 0, 0x8000}, 2), {0.5f, 0.0f, 0.0f, -1.0f}},
        // Wider than four bytes is not read: silence of the right length.
        {"64-bit float", 3, 64, -1, wav::Bytes(32, 0x3F), {0.0f, 0.0f, 0.0f, 0.0f}},
        // A float format of another width is read as integers of that width.
        {"16-bit float tag", 3, 16, -1, le({0x4000, 0, 0, 0x8000}, 2), {0.5f, 0.0f, 0.0f, -1.0f}},
    };
    for (const auto& c : cases) {
        const std::string path = put("take.wav", wav::riff({wav::chunk("fmt ", wav::fmt(c.format, 1, 22050, c.bits,
                                                                                       c.subFormat)),
                                                            wav::chunk("data", c.data)}));
        Channels channels;
        float rate = 0;
        std::string error;
        ASSERT_TRUE(decodeAudioFile(path, channels, rate, error)) << c.what;
        EXPECT_EQ(rate, 22050.0f) << c.what;
        ASSERT_EQ(channels.size(), 1u) << c.what;
        ASSERT_EQ(channels[0].size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // NaN never equals itself, so it is checked with isnan.
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(channels[0][i])) << c.what << " " << i;
            else
                EXPECT_EQ(channels[0][i], c.expected[i]) << c.what << " " << i;
        }
    }
    // None of these widths and format tags may reach the platform decoder.
    EXPECT_TRUE(platformDouble().decodedPaths.empty());
}

TEST_F(AudioFile, ChoosesTheReaderByExtension) {
    const wav::Bytes good = wav::file16(1, 8000, {0.5f, -0.5f, 0.25f, 0.0f, 1.0f});
    for (const char* name : {"a.wav", "b.WAV", "c.Wav", "d.wAv"}) {
        Channels channels;
        float rate = 0;
        std::string error;
        EXPECT_TRUE(decodeAudioFile(put(name, good), channels, rate, error)) << name;
        EXPECT_EQ(rate, 8000.0f);
    }
    EXPECT_TRUE(platformDouble().decodedPaths.empty());

    // Any other extension goes to the platform, however WAV-like the bytes;
    // so does a dot in a folder name only.
    PlatformDouble& desktop = platformDouble();
    // The platform is set to succeed with two fixed channels at 48000 Hz, so each result shows it
    // was the one that read the file.
    desktop.decodeSucceeds = true;
    desktop.decodedChannels = {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}};
    desktop.decodedRate = 48000;
    // A folder named x.wav makes a path whose only .wav is in the folder part.
    std::filesystem::create_directory(folder.path + "/x.wav");
    const std::string others[] = {put("e.aif", good), put("f.wav.flac", good), put("x.wav/noext", good)};
    for (const std::string& path : others) {
        Channels channels;
        float rate = 0;
        std::string error;
        EXPECT_TRUE(decodeAudioFile(path, channels, rate, error)) << path;
        EXPECT_EQ(channels, desktop.decodedChannels);
        EXPECT_EQ(rate, 48000.0f);
    }
    EXPECT_EQ(desktop.decodedPaths, std::vector<std::string>(std::begin(others), std::end(others)));
    // The platform is asked for the same one-minute limit as the built-in reader.
    EXPECT_EQ(desktop.decodedMaxSeconds, 60.0);
}

TEST_F(AudioFile, KeepsTheFirstTwoOfManyChannels) {
    std::vector<float> six;
    for (int f = 0; f < 5; ++f)
        for (int c = 0; c < 6; ++c) six.push_back(static_cast<float>(c + 1) / 8 * (f % 2 ? -1 : 1));
    Channels channels;
    float rate = 0;
    std::string error;
    ASSERT_TRUE(decodeAudioFile(put("six.wav", wav::file16(6, 96000, six)), channels, rate, error));
    ASSERT_EQ(channels.size(), 2u);
    ASSERT_EQ(channels[0].size(), 5u);
    for (int f = 0; f < 5; ++f) {
        EXPECT_NEAR(channels[0][f], (f % 2 ? -1 : 1) * 0.125f, 1e-4);
        EXPECT_NEAR(channels[1][f], (f % 2 ? -1 : 1) * 0.25f, 1e-4);
    }
    EXPECT_EQ(rate, 96000.0f);
}

TEST_F(AudioFile, WalksChunksToTheFirstDataChunk) {
    const wav::Bytes samples = wav::pcm16({0.5f, -0.5f, 0.25f, -0.25f});
    const wav::Bytes other = wav::pcm16({1, 1, 1, 1, 1, 1});
    // Each case must give four frames starting at 0.5 and ending at -0.25, which holds only if the
    // right chunk was found and read with the right format.
    const struct {
        const char* what;
        wav::Bytes file;
        float rate;
        size_t frames;
    } cases[] = {
        // Before any "fmt ": 16-bit mono at 44100 Hz.
        {"data first", wav::riff({wav::chunk("data", samples), wav::chunk("fmt ", wav::fmt(1, 2, 8000, 8))}), 44100,
         4},
        // An odd chunk keeps its pad byte.
        {"odd chunk", wav::riff({wav::chunk("LIST", {1, 2, 3}), wav::chunk("fmt ", wav::fmt(1, 1, 8000, 16)),
                                 wav::chunk("data", samples)}),
         8000, 4},
        {"second data ignored", wav::riff({wav::chunk("fmt ", wav::fmt(1, 1, 8000, 16)), wav::chunk("data", samples),
                                           wav::chunk("data", other)}),
         8000, 4},
        // A data chunk that claims more than the file holds gives what is there.
        {"data cut short", wav::riff({wav::chunk("fmt ", wav::fmt(1, 1, 8000, 16)), wav::chunk("data", samples, 1000)}),
         8000, 4},
        // The "fmt " after the data chunk is never read.
        {"fmt after data", wav::riff({wav::chunk("data", samples), wav::chunk("fmt ", wav::fmt(1, 1, 8000, 16))}),
         44100, 4},
    };
    for (const auto& c : cases) {
        Channels channels;
        float rate = 0;
        std::string error;
        ASSERT_TRUE(decodeAudioFile(put("walk.wav", c.file), channels, rate, error)) << c.what;
        EXPECT_EQ(rate, c.rate) << c.what;
        ASSERT_EQ(channels.size(), 1u) << c.what;
        ASSERT_EQ(channels[0].size(), c.frames) << c.what;
        EXPECT_NEAR(channels[0][0], 0.5f, 1e-4) << c.what;
        EXPECT_NEAR(channels[0][3], -0.25f, 1e-4) << c.what;
    }
    EXPECT_TRUE(platformDouble().decodedPaths.empty());
}

// Every file the own reader refuses goes to the platform decoder, whose
// sentence is the answer; the outputs stay as they were.
TEST_F(AudioFile, RefusedWavFilesGoToThePlatformDecoder) {
    const wav::Bytes four = wav::pcm16({0.5f, 0.5f, 0.5f, 0.5f});
    const wav::Bytes fmt16 = wav::chunk("fmt ", wav::fmt(1, 1, 8000, 16));
    wav::Bytes truncatedFmt = wav::riff({wav::chunk("LIST", wav::Bytes(20, 0))});
    // A fmt chunk header claiming 16 bytes, followed by only six before the file ends.
    const wav::Bytes fmtHead = {'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F};
    truncatedFmt.insert(truncatedFmt.end(), fmtHead.begin(), fmtHead.end());
    // Extensible with its sub-format past the end: the header is read, the
    // sub-format is not, and the data chunk is too short anyway.
    wav::Bytes extensibleCut = wav::riff({wav::chunk("LIST", wav::Bytes(12, 0))});
    wav::Bytes extFmt = wav::chunk("fmt ", wav::fmt(0xFFFE, 1, 8000, 16), 16);
    extFmt.resize(24);
    extensibleCut.insert(extensibleCut.end(), extFmt.begin(), extFmt.end());
    // A data chunk claiming 2 bytes with only 1 present.
    const wav::Bytes dataHead = {'d', 'a', 't', 'a', 2, 0, 0, 0, 0};
    extensibleCut.insert(extensibleCut.end(), dataHead.begin(), dataHead.end());

    // Refused here: fewer than four frames, 0 channels, widths below 8 bits, formats other than
    // PCM and float, chunk sizes running past the end even near 2^32, and a frame wider than all
    // the data, 60000 channels of 8000-byte samples against 64 bytes.
    const struct {
        const char* what;
        wav::Bytes file;
    } cases[] = {
        {"empty", {}},
        {"43 bytes", [] {
             wav::Bytes b = wav::file16(1, 8000, {0, 0, 0, 0});
             b.resize(43);
             return b;
         }()},
        {"not RIFF", [] {
             wav::Bytes b = wav::file16(1, 8000, {0, 0, 0, 0, 0, 0});
             b[0] = 'X';
             return b;
         }()},
        {"not WAVE", [] {
             wav::Bytes b = wav::file16(1, 8000, {0, 0, 0, 0, 0, 0});
             b[8] = 'X';
             return b;
         }()},
        {"three frames", wav::file16(1, 8000, {0.5f, 0.5f, 0.5f})},
        {"no channels", wav::riff({wav::chunk("fmt ", wav::fmt(1, 0, 8000, 16)), wav::chunk("data", four)})},
        {"four bits", wav::riff({wav::chunk("fmt ", wav::fmt(1, 1, 8000, 4)), wav::chunk("data", four)})},
        {"ADPCM", wav::riff({wav::chunk("fmt ", wav::fmt(2, 1, 8000, 16)), wav::chunk("data", four)})},
        {"extensible ADPCM",
         wav::riff({wav::chunk("fmt ", wav::fmt(0xFFFE, 1, 8000, 16, 2)), wav::chunk("data", four)})},
        {"no data chunk", wav::riff({fmt16, wav::chunk("LIST", wav::Bytes(40, 0))})},
        {"huge chunk before data", wav::riff({wav::chunk("LIST", wav::Bytes(8, 0), 0xFFFFFFFFu), fmt16,
                                              wav::chunk("data", four)})},
        {"chunk size wrapping to data", wav::riff({wav::chunk("LIST", wav::Bytes(8, 0), 0xFFFFFFF0u), fmt16,
                                                   wav::chunk("data", four)})},
        {"fmt cut off", truncatedFmt},
        {"extensible cut off", extensibleCut},
        {"empty data", wav::riff({fmt16, wav::chunk("data", {})})},
        {"frame wider than data", wav::riff({wav::chunk("fmt ", wav::fmt(1, 60000, 8000, 64000)),
                                             wav::chunk("data", wav::Bytes(64, 1))})},
    };
    PlatformDouble& desktop = platformDouble();
    // The double fails with this sentence, which decodeAudioFile must hand back as its own error.
    desktop.decodeError = "The file's audio format could not be read.";
    for (const auto& c : cases) {
        desktop.decodedPaths.clear();
        const std::string path = put("bad.wav", c.file);
        // Sentinel outputs show that a refusal leaves channels and rate as they were.
        Channels channels = {{9.0f}};
        float rate = 7;
        std::string error;
        EXPECT_FALSE(decodeAudioFile(path, channels, rate, error)) << c.what;
        EXPECT_EQ(error, "The file's audio format could not be read.") << c.what;
        EXPECT_EQ(channels, (Channels{{9.0f}})) << c.what;
        EXPECT_EQ(rate, 7.0f) << c.what;
        // The platform is tried exactly once, with the file's own path.
        EXPECT_EQ(desktop.decodedPaths, std::vector<std::string>{path}) << c.what;
    }
}

// Any cut or damaged header either reads whole frames from inside the file or
// goes to the platform; a memory checker sees no read outside the file.
TEST_F(AudioFile, DamagedHeadersNeverReadOutsideTheFile) {
    // A good extensible stereo 24-bit file with an odd-sized LIST chunk and 60 data bytes, which
    // make ten frames.
    const wav::Bytes good = wav::riff({wav::chunk("LIST", {1, 2, 3}),
                                       wav::chunk("fmt ", wav::fmt(0xFFFE, 2, 8000, 24, 1)),
                                       wav::chunk("data", wav::Bytes(60, 0x40))});
    std::vector<wav::Bytes> variants;
    // Every prefix from empty to whole, then each byte from 4 to 79 set to 0 and to 0xFF.
    for (size_t n = 0; n <= good.size(); ++n) variants.emplace_back(good.begin(), good.begin() + n);
    for (size_t at = 4; at < 80; ++at)
        for (uint8_t v : {uint8_t{0}, uint8_t{0xFF}}) {
            wav::Bytes b = good;
            b[at] = v;
            variants.push_back(b);
        }
    for (const wav::Bytes& file : variants) {
        Channels channels;
        float rate = 0;
        std::string error;
        if (!decodeAudioFile(put("damaged.wav", file), channels, rate, error)) continue;
        ASSERT_TRUE(channels.size() == 1 || channels.size() == 2);
        EXPECT_GE(channels[0].size(), 4u);
        // A frame takes at least one byte, so more frames than file bytes would mean samples came
        // from outside the file.
        EXPECT_LE(channels[0].size(), file.size());
        for (const auto& c : channels) EXPECT_EQ(c.size(), channels[0].size());
    }
}

}  // namespace
