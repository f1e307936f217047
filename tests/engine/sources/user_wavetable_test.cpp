#include "engine/core/dsp_math.h"
#include "engine/sources/user_wavetable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/engine/audio_probe.h"

namespace corvalune {
namespace {

constexpr int kN = 2048;
constexpr int kStride = 2049;

const std::string kNotWav = "Not a WAV file.";
const std::string kNoSound = "The WAV file has no sound in it.";
const std::string kBadFormat = "This kind of WAV file cannot be read: use 8, 16, 24 or 32-bit PCM, or 32-bit float.";
const std::string kNoCycles = "No cycles of a usable length were found in the file.";

using Bytes = std::vector<uint8_t>;

void putLe(Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void putId(Bytes& b, const char* id) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

// A RIFF/WAVE file assembled chunk by chunk, so tests can also write the
// broken ones a careless editor or a damaged disk produces.
struct Riff {
    Bytes b;
    Riff() {
        putId(b, "RIFF");
        putLe(b, 0, 4);
        putId(b, "WAVE");
    }
    // Appends a chunk; `declared` overrides the size written in its header.
    Riff& chunk(const char* id, const Bytes& body, int64_t declared = -1) {
        putId(b, id);
        putLe(b, uint64_t(declared >= 0 ? declared : int64_t(body.size())), 4);
        b.insert(b.end(), body.begin(), body.end());
        if (declared < 0 && (body.size() & 1)) b.push_back(0);
        return *this;
    }
    Riff& fmt(uint16_t tag, uint16_t channels, uint16_t bits, int extensibleSub = -1) {
        Bytes f;
        putLe(f, tag, 2);
        putLe(f, channels, 2);
        putLe(f, 48000, 4);
        putLe(f, uint64_t(48000) * channels * bits / 8, 4);
        putLe(f, channels * bits / 8, 2);
        putLe(f, bits, 2);
        if (extensibleSub >= 0) {
            putLe(f, 22, 2);
            putLe(f, bits, 2);
            putLe(f, 0, 4);
            putLe(f, uint64_t(extensibleSub), 2);
            f.insert(f.end(), 14, 0x11);  // rest of the sub-format identifier
        }
        return chunk("fmt ", f);
    }
    Riff& clm(const std::string& text) { return chunk("clm ", Bytes(text.begin(), text.end())); }
    Bytes done() {
        Bytes out = b;
        const uint64_t size = out.size() - 8;
        for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(size >> (8 * i));
        return out;
    }
};

Bytes floatData(const std::vector<float>& v) {
    Bytes d;
    for (float x : v) {
        uint32_t raw;
        std::memcpy(&raw, &x, 4);
        putLe(d, raw, 4);
    }
    return d;
}

Bytes pcm16Data(const std::vector<float>& v) {
    Bytes d;
    for (float x : v) putLe(d, uint16_t(int16_t(std::lround(std::clamp(x * 32768.0f, -32768.0f, 32767.0f)))), 2);
    return d;
}

Bytes floatWav(const std::vector<float>& v, const std::string& clm = "") {
    Riff r;
    r.fmt(3, 1, 32);
    if (!clm.empty()) r.clm(clm);
    return r.chunk("data", floatData(v)).done();
}

Bytes pcm16Wav(const std::vector<float>& v) { return Riff().fmt(1, 1, 16).chunk("data", pcm16Data(v)).done(); }

// Cycle c of length L is a sine of harmonic h with amplitude (c + 1) / cycles,
// so a frame's peak tells which cycle it was taken from.
std::vector<float> numberedCycles(int cycles, int length, int harmonic = 1) {
    std::vector<float> v;
    for (int c = 0; c < cycles; ++c)
        for (int i = 0; i < length; ++i)
            v.push_back(float((c + 1.0) / cycles * std::sin(2 * kPiD * harmonic * i / length)));
    return v;
}

struct ReadResult {
    bool ok;
    std::vector<float> samples;
    int32_t length;
    std::string error;
};

ReadResult read(const Bytes& b) {
    ReadResult r{false, {}, -7, ""};
    r.ok = UserWavetable::readWav(b.data(), b.size(), r.samples, r.length, r.error);
    return r;
}

// Magnitude spectrum of one 2048-sample cycle: index n is harmonic n's
// amplitude, index 0 the mean.
std::vector<double> spectrum(const float* x) {
    std::vector<std::complex<double>> a(x, x + kN);
    probe::fft(a);
    std::vector<double> mag(kN / 2 + 1);
    mag[0] = std::abs(a[0]) / kN;
    for (int n = 1; n <= kN / 2; ++n) mag[size_t(n)] = 2 * std::abs(a[size_t(n)]) / kN;
    return mag;
}

float peakOf(const float* x) {
    float p = 0;
    for (int i = 0; i < kN; ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

TEST(UserWavetableRead, DecodesChannelZeroOfEveryFormat) {
    struct Case {
        const char* name;
        uint16_t tag;
        int extensibleSub;
        uint16_t bits;
        uint16_t channels;
        std::vector<uint64_t> codes;  // raw little-endian words, one per sample
        std::vector<float> expected;
    };
    uint32_t half, nan, inf;
    const float h = 0.25f, n = std::numeric_limits<float>::quiet_NaN(), i = -std::numeric_limits<float>::infinity();
    std::memcpy(&half, &h, 4);
    std::memcpy(&nan, &n, 4);
    std::memcpy(&inf, &i, 4);
    const std::vector<Case> cases = {
        {"8-bit", 1, -1, 8, 1, {0, 128, 255}, {-1.0f, 0.0f, 127 / 128.0f}},
        {"16-bit stereo", 1, -1, 16, 2, {0x8000, 0x4000, 0x7FFF}, {-1.0f, 0.5f, 32767 / 32768.0f}},
        {"24-bit", 1, -1, 24, 1, {0x800000, 0xC00000, 0x7FFFFF}, {-1.0f, -0.5f, 8388607 / 8388608.0f}},
        {"32-bit", 1, -1, 32, 2, {0x80000000u, 0x40000000u, 0xFFFFFFFFu}, {-1.0f, 0.5f, float(-1 / 2147483648.0)}},
        {"float, NaN and infinity read as 0", 3, -1, 32, 1, {half, nan, inf}, {0.25f, 0.0f, 0.0f}},
        {"extensible float", 0xFFFE, 3, 32, 2, {half, nan, 0}, {0.25f, 0.0f, 0.0f}},
        {"extensible 24-bit PCM", 0xFFFE, 1, 24, 1, {0x800000, 0x400000, 0}, {-1.0f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 256 frames (one cycle of 256); the right channel is loud and must not leak.
        Bytes data;
        const int width = c.bits / 8;
        const uint64_t silence = c.bits == 8 ? 128 : 0;
        for (int f = 0; f < 256; ++f) {
            putLe(data, f < int(c.codes.size()) ? c.codes[size_t(f)] : silence, width);
            for (int ch = 1; ch < c.channels; ++ch) putLe(data, c.bits == 8 ? 255 : 0x3F, width);
        }
        const ReadResult r = read(Riff().fmt(c.tag, c.channels, c.bits, c.extensibleSub).chunk("data", data).done());
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.samples.size(), 256u);
        EXPECT_EQ(r.length, 256);
        for (size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(r.samples[k], c.expected[k]) << "sample " << k;
        for (size_t k = c.expected.size(); k < 256; ++k) ASSERT_EQ(r.samples[k], 0.0f) << "sample " << k;
    }
}

TEST(UserWavetableRead, FindsTheCycleLengthFromTheFileOrItsMarker) {
    struct Case {
        const char* name;
        int samples;
        std::string clm;
        int length;  // 0: refused for its cycles
        int frames;
    };
    const std::vector<Case> cases = {
        {"two cycles of 2048", 4096, "", 2048, 2},
        {"16384 samples are 64 cycles of 256", 16384, "", 256, 32},
        {"8192 samples are 4 cycles of 2048", 8192, "", 2048, 4},
        {"multiple of 256", 8448, "", 256, 32},
        {"one odd cycle", 3000, "", 3000, 1},
        {"shortest single cycle", 16, "", 16, 1},
        {"too short", 15, "", 0, 0},
        {"no rule fits", 10000, "", 0, 0},
        {"marker", 8 * 2048, "<!>2048 01000000", 2048, 8},
        {"marker with space and sign", 4096, "wavetable <!>  +1024 more <!>512", 1024, 4},
        {"marker overrides the size rule", 16384, "<!>512", 512, 32},
        {"marker below 16 refuses the file", 4096, "<!>8", 0, 0},
        {"marker above 8192 refuses the file", 16384, "<!>8193", 0, 0},
        {"marker past the end is ignored", 4096, "<!>99999", 2048, 2},
        {"absurd marker is ignored", 4096, "<!>999999999999999999999999999", 2048, 2},
        {"negative marker is ignored", 4096, "<!>-2048", 2048, 2},
        {"marker without digits is ignored", 4096, "<!>abc", 2048, 2},
        {"text without marker is ignored", 4096, "2048", 2048, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = floatWav(numberedCycles(1, c.samples), c.clm);
        const ReadResult r = read(file);
        std::string error;
        const auto table = UserWavetable::fromWav(file.data(), file.size(), error);
        if (c.length == 0) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, kNoCycles);
            EXPECT_EQ(r.length, -7);  // untouched on failure
            EXPECT_TRUE(r.samples.empty());
            EXPECT_EQ(table, nullptr);
            EXPECT_EQ(error, kNoCycles);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.length, c.length);
        EXPECT_EQ(int(r.samples.size()), c.samples);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->frameCount, c.frames);
        EXPECT_EQ(table->data.size(), size_t(c.frames) * 10 * kStride);
    }
}

TEST(UserWavetableRead, LaterChunksReplaceEarlierOnes) {
    const std::vector<float> v = numberedCycles(1, 4096);
    // The first "fmt " says 8-bit stereo, the later one float mono; a later
    // "clm " without a marker keeps the earlier marker; the later "data" wins.
    Bytes junk(3000, 0xAB);
    const Bytes file = Riff()
                           .fmt(1, 2, 8)
                           .clm("<!>1024")
                           .chunk("data", junk)
                           .fmt(3, 1, 32)
                           .clm("no marker here")
                           .chunk("data", floatData(v))
                           .done();
    const ReadResult r = read(file);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.length, 1024);
    EXPECT_EQ(r.samples, v);

    // A later marker replaces an earlier one.
    const ReadResult second = read(Riff().clm("<!>1024").clm("<!>256").fmt(3, 1, 32).chunk("data", floatData(v)).done());
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(second.length, 256);
}

TEST(UserWavetableRead, RefusesWithTheRightSentence) {
    const Bytes good = pcm16Wav(numberedCycles(1, 256));
    auto with = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(offset));
        return b;
    };
    Bytes fmt16;
    putLe(fmt16, 1, 2);
    putLe(fmt16, 1, 2);
    putLe(fmt16, 48000, 4);
    putLe(fmt16, 96000, 4);
    putLe(fmt16, 2, 2);
    putLe(fmt16, 16, 2);
    const Bytes shortFmt(fmt16.begin(), fmt16.begin() + 14);

    struct Case {
        const char* name;
        Bytes file;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"43 bytes", Bytes(good.begin(), good.begin() + 43), kNotWav},
        {"empty", Bytes(), kNotWav},
        {"no RIFF mark", with(0, {'R', 'I', 'F', 'X'}), kNotWav},
        {"no WAVE mark", with(8, {'A', 'V', 'I', ' '}), kNotWav},
        {"44 bytes with an empty data chunk", Riff().chunk("fmt ", fmt16).chunk("data", {}).done(), kNoSound},
        {"no data chunk", Riff().chunk("fmt ", fmt16).chunk("LIST", Bytes(40, 0)).done(), kNoSound},
        {"no fmt chunk", Riff().chunk("data", Bytes(512, 0)).chunk("LIST", Bytes(40, 0)).done(), kNoSound},
        {"fmt chunk of 14 bytes", Riff().chunk("fmt ", shortFmt).chunk("data", Bytes(512, 0)).done(), kNoSound},
        {"zero channels", Riff().fmt(1, 0, 16).chunk("data", Bytes(512, 0)).done(), kNoSound},
        {"less than one frame", Riff().fmt(1, 2, 24).chunk("data", Bytes(5, 0)).done(), kNoSound},
        {"12-bit PCM", Riff().fmt(1, 1, 12).chunk("data", Bytes(512, 0)).done(), kBadFormat},
        {"64-bit float", Riff().fmt(3, 1, 64).chunk("data", Bytes(4096, 0)).done(), kBadFormat},
        {"extensible 64-bit float", Riff().fmt(0xFFFE, 1, 64, 3).chunk("data", Bytes(4096, 0)).done(), kBadFormat},
        {"extensible without its sub-format", Riff().fmt(0xFFFE, 1, 16).chunk("data", Bytes(512, 0)).done(),
         kBadFormat},
        {"extensible format cut before its sub-format",
         [] {
             // The two bytes after the declared end read as a float tag.
             Bytes ext;
             for (uint64_t w : {0x0001FFFEull, 48000ull, 192000ull, 0x00200004ull, 0x00200016ull, 0ull}) putLe(ext, w, 4);
             putLe(ext, 3, 2);
             return Riff().chunk("data", Bytes(512, 0)).chunk("fmt ", ext, 24).done();
         }(),
         kBadFormat},
        {"ADPCM", Riff().fmt(2, 1, 4).chunk("data", Bytes(512, 0)).done(), kBadFormat},
        {"PCM of 0 bits", Riff().fmt(1, 1, 0).chunk("data", Bytes(512, 0)).done(), kBadFormat},
        {"10000 samples", pcm16Wav(numberedCycles(1, 10000)), kNoCycles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = read(c.file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        std::string error;
        EXPECT_EQ(UserWavetable::fromWav(c.file.data(), c.file.size(), error), nullptr);
        EXPECT_EQ(error, c.error);
        std::vector<std::vector<int32_t>> previews = {{42}};
        error.clear();
        EXPECT_FALSE(UserWavetable::previewWav(c.file.data(), c.file.size(), previews, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(previews, (std::vector<std::vector<int32_t>>{{42}}));
    }
    std::string error;
    EXPECT_EQ(UserWavetable::fromWav(nullptr, 100, error), nullptr);
    EXPECT_EQ(error, kNotWav);
}

TEST(UserWavetableRead, SurvivesDamagedHeaders) {
    const std::vector<float> v = numberedCycles(1, 4096);
    const Bytes samples = floatData(v);

    // A data chunk claiming more than the file holds reads what is there.
    const ReadResult truncated = read(Riff().fmt(3, 1, 32).chunk("data", samples, 0x7FFFFFF0).done());
    ASSERT_TRUE(truncated.ok);
    EXPECT_EQ(truncated.samples, v);
    // ...and a partial last frame is dropped.
    Bytes cut = Riff().fmt(3, 1, 32).chunk("data", samples, 0xFFFFFFFF).done();
    cut.resize(cut.size() - 4 * 2048 - 3);
    const ReadResult partial = read(cut);
    ASSERT_TRUE(partial.ok);
    EXPECT_EQ(partial.samples, std::vector<float>(v.begin(), v.begin() + 2047));

    // An odd-sized chunk is followed by its pad byte; an odd-sized chunk at
    // the end may lack it, and a stray partial header is ignored.
    Bytes tail = Riff().chunk("junk", Bytes(3, 7)).fmt(3, 1, 32).chunk("data", samples).done();
    tail.insert(tail.end(), {'L', 'I', 'S', 'T', 9});
    const ReadResult padded = read(tail);
    ASSERT_TRUE(padded.ok);
    EXPECT_EQ(padded.samples, v);
    const ReadResult odd = read(Riff().fmt(3, 1, 32).chunk("data", samples, int64_t(samples.size() + 1)).done());
    ASSERT_TRUE(odd.ok);
    EXPECT_EQ(odd.samples, v);

    // A huge size on the first chunk ends the walk before the real chunks.
    const ReadResult skipped = read(Riff().chunk("junk", Bytes(4, 0), 0xFFFFFFFF).fmt(3, 1, 32).chunk("data", samples).done());
    EXPECT_FALSE(skipped.ok);
    EXPECT_EQ(skipped.error, kNoSound);

    // 65535 channels of 32 bits: one frame would be larger than the data.
    const ReadResult wide = read(Riff().fmt(1, 65535, 32).chunk("data", samples).done());
    EXPECT_FALSE(wide.ok);
    EXPECT_EQ(wide.error, kNoSound);

    // Data before the format is fine; the sample rate plays no part.
    Bytes fmtZeroRate;
    for (uint64_t w : {uint64_t(3) | uint64_t(1) << 16, uint64_t(0), uint64_t(0)}) putLe(fmtZeroRate, w, 4);
    putLe(fmtZeroRate, uint64_t(4) | uint64_t(32) << 16, 4);
    const ReadResult reversed = read(Riff().chunk("data", samples).chunk("fmt ", fmtZeroRate).done());
    ASSERT_TRUE(reversed.ok) << reversed.error;
    EXPECT_EQ(reversed.samples, v);

    // Random damage: every outcome must be a clean answer, and a success
    // never holds more samples than the file has bytes.
    const Bytes base = Riff().fmt(1, 2, 24).clm("<!>256").chunk("data", Bytes(6 * 1024, 0x55)).done();
    uint32_t rng = 12345;
    auto next = [&] { return rng = nextRandom(rng); };
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes b = base;
        const int edits = 1 + int(next() >> 29);
        for (int e = 0; e < edits; ++e) b[12 + (next() >> 8) % 60] = uint8_t(next() >> 24);
        if (next() & 1) b.resize((next() >> 8) % b.size());
        const ReadResult r = read(b);
        if (r.ok) {
            EXPECT_LE(r.samples.size(), b.size());
            EXPECT_TRUE(r.length >= 16 && r.length <= 8192);
        } else {
            EXPECT_TRUE(r.error == kNotWav || r.error == kNoSound || r.error == kBadFormat || r.error == kNoCycles)
                << r.error;
        }
    }
}

TEST(UserWavetableBuild, EveryFrameIsBandLimitedPerLevel) {
    // A square cycle of 3000 samples has harmonics far above 512; resampled
    // to 2048 points and cut per level it must keep exactly 1 .. 512 >> L.
    std::vector<float> v;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1500; ++i) v.push_back(i < 750 ? 0.9f : -0.5f);  // with a DC part
    const Bytes file = floatWav(v, "<!>1500");
    std::string error;
    const auto table = UserWavetable::fromWav(file.data(), file.size(), error);
    ASSERT_NE(table, nullptr) << error;
    ASSERT_EQ(table->frameCount, 2);
    for (int f = 0; f < 2; ++f) {
        const double fundamental = spectrum(table->frame(f, 0))[1];
        for (int level = 0; level < 10; ++level) {
            SCOPED_TRACE("frame " + std::to_string(f) + " level " + std::to_string(level));
            const float* x = table->frame(f, level);
            EXPECT_EQ(x[kN], x[0]);
            const auto mag = spectrum(x);
            const int top = 512 >> level;
            EXPECT_LT(mag[0], 1e-6);
            EXPECT_NEAR(mag[1], fundamental, 1e-5);  // every level keeps the same gain
            EXPECT_GT(mag[size_t(top == 1 ? 1 : top - 1)], 1e-4);  // odd harmonics up to the limit are kept
            double above = 0;
            for (int n = top + 1; n <= kN / 2; ++n) above = std::max(above, mag[size_t(n)]);
            EXPECT_LT(above, 1e-6);
        }
    }
    EXPECT_FLOAT_EQ(std::max(peakOf(table->frame(0, 0)), peakOf(table->frame(1, 0))), 1.0f);
}

TEST(UserWavetableBuild, ResamplesEachCycleToOneTableCycle) {
    // Cycles of 1024 and of 3000 samples holding harmonic 5 become 2048-point
    // cycles holding harmonic 5, in phase: resampling keeps the shape.
    for (int length : {1024, 3000}) {
        SCOPED_TRACE(length);
        const auto table = UserWavetable::fromCycles(numberedCycles(1, length, 5), length);
        ASSERT_NE(table, nullptr);
        const float* x = table->frame(0, 0);
        const auto mag = spectrum(x);
        EXPECT_NEAR(mag[5], 1.0, 1e-3);
        for (int n = 1; n <= kN / 2; ++n) {
            if (n != 5) {
                ASSERT_LT(mag[size_t(n)], 1e-3) << "harmonic " << n;
            }
        }
        for (int i = 0; i < kN; i += 37) ASSERT_NEAR(x[i], std::sin(2 * kPiD * 5 * i / kN), 2e-3) << i;
        // Levels with fewer than 5 harmonics are silent; 8 and more keep it.
        EXPECT_LT(peakOf(table->frame(0, 7)), 1e-6f);
        EXPECT_NEAR(peakOf(table->frame(0, 6)), 1.0f, 1e-3f);
    }
    EXPECT_EQ(UserWavetable::fromCycles(std::vector<float>(100, 0.5f), 101), nullptr);
    EXPECT_EQ(UserWavetable::fromCycles(std::vector<float>(100, 0.5f), 0), nullptr);
}

TEST(UserWavetableBuild, SpreadsUpTo32CyclesOverTheFrames) {
    // 64 cycles of 256: frame i comes from cycle round(i * 63 / 31); cycle c
    // is a sine of amplitude (c + 1) / 64, so the normalised frame peaks at
    // (c + 1) / 64.
    const Bytes file = floatWav(numberedCycles(64, 256));
    std::string error;
    const auto table = UserWavetable::fromWav(file.data(), file.size(), error);
    ASSERT_NE(table, nullptr) << error;
    ASSERT_EQ(table->frameCount, 32);
    for (int f = 0; f < 32; ++f) {
        const int cycle = int(std::floor(f * 63.0 / 31 + 0.5));
        EXPECT_NEAR(peakOf(table->frame(f, 0)) * 64, cycle + 1, 2e-3) << "frame " << f;
    }
    EXPECT_FLOAT_EQ(peakOf(table->frame(31, 0)), 1.0f);

    // Lookups clamp the frame index and the level.
    EXPECT_EQ(table->frame(-5, 3), table->frame(0, 3));
    EXPECT_EQ(table->frame(40, 3), table->frame(31, 3));
    EXPECT_EQ(table->frame(1, 0), table->data.data() + 10 * kStride);
    EXPECT_EQ(table->frame(1, 12), table->frame(1, 9));
    EXPECT_EQ(table->frame(1, -1), table->frame(1, 0));

    // Three cycles over three frames: the middle frame is cycle 1.
    const auto three = UserWavetable::fromCycles(numberedCycles(3, 512), 512);
    ASSERT_NE(three, nullptr);
    EXPECT_NEAR(peakOf(three->frame(1, 0)), 2.0f / 3, 1e-3f);
    EXPECT_EQ(three->frame(40, 0), three->frame(2, 0));
}

TEST(UserWavetableBuild, SilentAndTinyFilesStayFinite) {
    for (const auto& v : {std::vector<float>(4096, 0.0f), std::vector<float>(4096, 1e-9f)}) {
        const auto table = UserWavetable::fromCycles(v, 2048);
        ASSERT_NE(table, nullptr);
        for (float x : table->data) ASSERT_TRUE(std::isfinite(x) && std::fabs(x) < 1e-2f);
    }
}

// A float file at the top of the float range: the band-limited sums would
// overflow, and one infinite value turns the normalised table into NaN.
TEST(UserWavetableBuild, HugeFloatFilesBuildTheSameShapeAsTheirQuietCopy) {
    std::vector<float> quiet(2048), huge(2048);
    for (int i = 0; i < 2048; ++i) {
        quiet[i] = i < 1024 ? 0.5f : -0.5f;
        huge[i] = i < 1024 ? 3e38f : -3e38f;
    }
    const auto reference = UserWavetable::fromCycles(quiet, 2048);
    const auto table = UserWavetable::fromCycles(huge, 2048);
    ASSERT_NE(table, nullptr);
    for (size_t i = 0; i < table->data.size(); ++i) {
        ASSERT_TRUE(std::isfinite(table->data[i])) << i;
        ASSERT_NEAR(table->data[i], reference->data[i], 1e-5f) << i;
    }
}

TEST(UserWavetablePreview, TableShowsLevelFourOfSpreadFrames) {
    const auto table = UserWavetable::fromCycles(numberedCycles(64, 256, 3), 256);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->previews.size(), 8u);
    const int frames[8] = {0, 4, 9, 13, 18, 22, 27, 31};  // round(i * 31 / 7)
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(table->previews[size_t(i)].size(), 64u);
        const float* level4 = table->frame(frames[i], 4);
        for (int j = 0; j < 64; ++j)
            ASSERT_EQ(table->previews[size_t(i)][size_t(j)], std::lround(level4[32 * j] * 100.0)) << i << "," << j;
    }
    // The loudest frame reaches 100 percent where its sine peaks.
    EXPECT_EQ(*std::max_element(table->previews[7].begin(), table->previews[7].end()), 100);

    const auto one = UserWavetable::fromCycles(numberedCycles(1, 3000), 3000);
    ASSERT_EQ(one->previews.size(), 1u);
    EXPECT_EQ(one->previews[0][16], 100);  // a quarter cycle in: the sine's top
    const auto two = UserWavetable::fromCycles(numberedCycles(2, 2048), 2048);
    EXPECT_EQ(two->previews.size(), 2u);
}

TEST(UserWavetablePreview, FileShowsRawCyclesScaledToItsPeak) {
    struct Case {
        int cycles, length;
        std::vector<int> shown;  // cycles expected in the previews
    };
    const std::vector<Case> cases = {
        {64, 256, {0, 9, 18, 27, 36, 45, 54, 63}},  // round(i * 63 / 7)
        {2, 2048, {0, 1}},
        {1, 3000, {0}},
        {5, 2048, {0, 1, 2, 3, 4}},
        {12, 512, {0, 2, 3, 5, 6, 8, 9, 11}},  // round(i * 11 / 7), by the file's marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycles);
        // Scaled by 0.5: the preview scales back to the file's peak. A bump
        // on the first sample of each cycle tells which cycle is shown.
        std::vector<float> v = numberedCycles(c.cycles, c.length);
        for (int k = 0; k < c.cycles; ++k) v[size_t(k * c.length)] = -(k + 1.0f) / c.cycles;
        for (float& x : v) x *= 0.5f;
        const Bytes file = floatWav(v, c.cycles == 12 ? "<!>512" : "");
        std::vector<std::vector<int32_t>> previews = {{1, 2, 3}};
        std::string error;
        ASSERT_TRUE(UserWavetable::previewWav(file.data(), file.size(), previews, error)) << error;
        ASSERT_EQ(previews.size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            ASSERT_EQ(previews[i].size(), 64u);
            const int k = c.shown[i];
            EXPECT_EQ(previews[i][0], -std::lround((k + 1.0) / c.cycles * 100)) << i;
            for (int j = 1; j < 64; ++j) {
                const double s = v[size_t(k * c.length + j * c.length / 64)] / 0.5;
                ASSERT_EQ(previews[i][size_t(j)], std::lround(s * 100)) << i << "," << j;
            }
        }
    }
    // 16-bit silence: the 1e-6 peak floor keeps zeros at zero.
    const Bytes silent = pcm16Wav(std::vector<float>(2048, 0.0f));
    std::vector<std::vector<int32_t>> previews;
    std::string error;
    ASSERT_TRUE(UserWavetable::previewWav(silent.data(), silent.size(), previews, error));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0], std::vector<int32_t>(64, 0));
}

}  // namespace
}  // namespace corvalune
