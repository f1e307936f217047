#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "instance/platform.h"
#include "tests/instance/bounded_child.h"
#include "tests/instance/temp_folder.h"

namespace {

constexpr const char* kNotAudio = "The file could not be opened as audio.";
constexpr const char* kFormatUnreadable = "The file's audio format could not be read.";
constexpr const char* kNotConvertible = "The file's audio could not be converted.";
constexpr const char* kNoAudio = "The file holds no audio.";

using Bytes = std::vector<uint8_t>;
using Channels = std::vector<std::vector<float>>;

// ---- Files made by hand -------------------------------------------------

void put(Bytes& b, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A RIFF/WAVE file; with a channel mask it is WAVE_FORMAT_EXTENSIBLE.
Bytes wavFile(int format, int channels, int rate, int bits, const Bytes& data, int64_t mask = -1) {
    const int block = channels * ((bits + 7) / 8);
    Bytes fmt;
    put(fmt, mask >= 0 ? 0xFFFE : format, 2);
    put(fmt, channels, 2);
    put(fmt, rate, 4);
    put(fmt, uint64_t(rate) * block, 4);
    put(fmt, block, 2);
    put(fmt, bits, 2);
    if (mask >= 0) {
        put(fmt, 22, 2);
        put(fmt, bits, 2);
        put(fmt, uint64_t(mask), 4);
        put(fmt, format, 2);
        const uint8_t guid[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), guid, guid + 14);
    }
    Bytes file = {'R', 'I', 'F', 'F'};
    put(file, 4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1), 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(file, fmt.size(), 4);
    file.insert(file.end(), fmt.begin(), fmt.end());
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    put(file, data.size(), 4);
    file.insert(file.end(), data.begin(), data.end());
    if (data.size() & 1) file.push_back(0);
    return file;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Interleaved sines, one frequency per channel, quantised to 16 bits so that
// every lossless path must give back exactly these values.
std::vector<float> tones(int frames, int rate, const std::vector<double>& hz, double amplitude = 0.5) {
    std::vector<float> out;
    out.reserve(size_t(frames) * hz.size());
    for (int i = 0; i < frames; ++i)
        for (double f : hz) {
            const double x = f > 0 ? amplitude * std::sin(2 * std::numbers::pi * f * i / rate) : 0.0;
            out.push_back(float(std::lround(x * 32767.0) / 32768.0));
        }
    return out;
}

std::vector<float> channelOf(const std::vector<float>& interleaved, size_t channels, size_t c) {
    std::vector<float> out;
    for (size_t i = c; i < interleaved.size(); i += channels) out.push_back(interleaved[i]);
    return out;
}

// ---- Files made with libavcodec's encoders --------------------------------

// Writes interleaved samples through an encoder and a muxer of this build.
// False when the build lacks either.
bool encodeFile(const std::string& path, const char* muxer, const char* encoderName, int rate, int channels,
                const std::vector<float>& interleaved, int64_t bitRate = 0) {
    av_log_set_level(AV_LOG_QUIET);  // the encoders chat about their settings
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (!encoder || !encoder->sample_fmts) return false;
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, muxer, path.c_str()) < 0) return false;
    AVStream* stream = avformat_new_stream(out, nullptr);
    AVCodecContext* context = avcodec_alloc_context3(encoder);
    context->sample_rate = rate;
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_fmt = encoder->sample_fmts[0];
    context->time_base = AVRational{1, rate};
    if (bitRate) context->bit_rate = bitRate;
    if (out->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = stream && avcodec_open2(context, encoder, nullptr) >= 0 &&
              avcodec_parameters_from_context(stream->codecpar, context) >= 0;
    if (ok) {
        stream->time_base = context->time_base;
        ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    }
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    const int frameSize = context->frame_size > 0 ? context->frame_size : 4096;
    auto flushPackets = [&] {
        while (avcodec_receive_packet(context, packet) >= 0) {
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(out, packet) < 0) ok = false;
        }
    };
    const int total = int(interleaved.size()) / channels;
    for (int start = 0; ok && start < total; start += frameSize) {
        const int n = std::min(frameSize, total - start);
        frame->format = context->sample_fmt;
        frame->sample_rate = rate;
        frame->nb_samples = n;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) {
            ok = false;
            break;
        }
        const auto fmt = AVSampleFormat(frame->format);
        const bool planar = av_sample_fmt_is_planar(fmt);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) {
                const double x = interleaved[size_t(start + i) * channels + c];
                const int slot = planar ? i : i * channels + c;
                uint8_t* base = frame->extended_data[planar ? c : 0];
                switch (av_get_packed_sample_fmt(fmt)) {
                    case AV_SAMPLE_FMT_S16:
                        reinterpret_cast<int16_t*>(base)[slot] =
                            int16_t(std::clamp(std::lround(x * 32768), -32768L, 32767L));
                        break;
                    case AV_SAMPLE_FMT_S32:
                        reinterpret_cast<int32_t*>(base)[slot] =
                            int32_t(std::clamp(std::llround(x * 2147483648.0), -2147483648LL, 2147483647LL));
                        break;
                    case AV_SAMPLE_FMT_FLT:
                        reinterpret_cast<float*>(base)[slot] = float(x);
                        break;
                    default:
                        ok = false;
                }
            }
        frame->pts = start;
        if (ok && avcodec_send_frame(context, frame) < 0) ok = false;
        av_frame_unref(frame);
        flushPackets();
    }
    if (ok) {
        avcodec_send_frame(context, nullptr);
        flushPackets();
        ok = av_write_trailer(out) >= 0;
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    if (out->pb) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

// ---- What a listener would notice ----------------------------------------

// Level of one frequency in a signal (Goertzel), as the sine's amplitude.
double amplitudeAt(const std::vector<float>& x, double hz, double rate) {
    const double w = 2 * std::numbers::pi * hz / rate, k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(x.size());
}

// Pitch from the first and last rising zero crossings, interpolated.
double frequency(const std::vector<float>& x, double rate) {
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double t = double(i - 1) + x[i - 1] / double(x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

struct Decoded {
    bool ok = false;
    Channels channels;
    float rate = 0;
    std::string error;
};

Decoded decode(const std::string& path, double maxSeconds = 60.0) {
    Decoded d;
    d.ok = platform::decodeAudio(path, maxSeconds, d.channels, d.rate, d.error);
    return d;
}

// Whatever came back is something a caller can use: one or two channels of
// equal length, at least four frames and at most a minute at the rate found
// (a damaged header may well claim another rate or channel count), or one of
// the four sentences.
void expectSound(const Decoded& d, const std::string& what) {
    SCOPED_TRACE(what);
    if (d.ok) {
        ASSERT_TRUE(d.channels.size() == 1 || d.channels.size() == 2);
        EXPECT_GE(d.channels[0].size(), 4u);
        EXPECT_LE(double(d.channels[0].size()), 60.0 * d.rate);
        EXPECT_EQ(d.channels.front().size(), d.channels.back().size());
        EXPECT_GE(d.rate, 1000.0f);
    } else {
        EXPECT_TRUE(d.error == kNotAudio || d.error == kFormatUnreadable || d.error == kNotConvertible ||
                    d.error == kNoAudio)
            << d.error;
    }
}

size_t openDescriptors() {
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return size_t(std::distance(begin(entries), end(entries)));
}

}  // namespace

TEST(PlatformAudioExtensions, AreTheSevenTypesInOrderAndOneList) {
    const std::vector<std::string> expected = {"wav", "aif", "aiff", "flac", "mp3", "m4a", "caf"};
    EXPECT_EQ(platform::audioExtensions(), expected);
    EXPECT_EQ(&platform::audioExtensions(), &platform::audioExtensions());
}

// Every PCM width a WAV file holds comes back as exactly the stored values:
// (u8 − 128) / 128, s16 / 2^15, s24 / 2^23, s32 / 2^31, and floats as they are.
TEST(PlatformDecodeAudio, WavSamplesComeBackExactlyAtTheFilesRate) {
    struct Case {
        const char* name;
        int format, bits, channels, rate;
    };
    const Case cases[] = {
        {"u8 mono", 1, 8, 1, 22050},   {"s16 stereo", 1, 16, 2, 44100}, {"s24 stereo", 1, 24, 2, 48000},
        {"s32 mono", 1, 32, 1, 96000}, {"f32 stereo", 3, 32, 2, 44100}, {"s16 mono 8k", 1, 16, 1, 8000},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = 5000;
        const int bytes = c.bits / 8;
        std::vector<double> hz = {440.0, 660.0};
        hz.resize(size_t(c.channels));
        const std::vector<float> signal = tones(frames, c.rate, hz, 0.7);
        // Each width stores the signal at its own resolution; expected is
        // what that stored value means.
        Bytes data;
        std::vector<float> expected;
        for (float x : signal) {
            if (c.format == 3) {
                uint32_t u;
                std::memcpy(&u, &x, 4);
                put(data, u, 4);
                expected.push_back(x);
            } else if (c.bits == 8) {
                const long v = std::lround(x * 127);
                data.push_back(uint8_t(v + 128));
                expected.push_back(float(v) / 128.0f);
            } else {
                const double scale = std::ldexp(1.0, c.bits - 1);
                const long long v = std::llround(double(x) * (scale - 1));
                put(data, uint64_t(v), bytes);
                expected.push_back(float(double(v) / scale));
            }
        }
        const std::string path = folder.path + "/" + std::to_string(c.bits) + "-" + std::to_string(c.channels) + ".wav";
        writeFile(path, wavFile(c.format, c.channels, c.rate, c.bits, data));

        const Decoded d = decode(path);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.rate, float(c.rate));
        ASSERT_EQ(d.channels.size(), size_t(c.channels));
        for (int ch = 0; ch < c.channels; ++ch) {
            const std::vector<float> want = channelOf(expected, size_t(c.channels), size_t(ch));
            ASSERT_EQ(d.channels[size_t(ch)].size(), size_t(frames));
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ(d.channels[size_t(ch)][size_t(i)], want[size_t(i)]) << "frame " << i;
        }
    }
}

// 5.1 folds to two channels: the left speakers land on the left, the right
// ones on the right, the centre on both alike.
TEST(PlatformDecodeAudio, SurroundFoldsToStereoByPosition) {
    const int rate = 48000, frames = 9600;
    // FL, FR, C, LFE, BL, BR (mask 0x3F) with a tone each, the LFE silent.
    const std::vector<double> hz = {500, 700, 900, 0, 1100, 1300};
    const std::vector<float> signal = tones(frames, rate, hz, 0.25);
    Bytes data;
    for (float x : signal) put(data, uint64_t(std::lround(x * 32768)), 2);
    TempFolder folder;
    const std::string path = folder.path + "/surround.wav";
    writeFile(path, wavFile(1, 6, rate, 16, data, 0x3F));

    const Decoded d = decode(path);
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.channels.size(), 2u);
    ASSERT_EQ(d.channels[0].size(), size_t(frames));
    EXPECT_EQ(d.rate, 48000.0f);
    const auto& left = d.channels[0];
    const auto& right = d.channels[1];
    for (double f : {500.0, 1100.0}) {
        EXPECT_GT(amplitudeAt(left, f, rate), 0.1) << f;
        EXPECT_LT(amplitudeAt(right, f, rate), 1e-3) << f;
    }
    for (double f : {700.0, 1300.0}) {
        EXPECT_GT(amplitudeAt(right, f, rate), 0.1) << f;
        EXPECT_LT(amplitudeAt(left, f, rate), 1e-3) << f;
    }
    const double centreLeft = amplitudeAt(left, 900, rate), centreRight = amplitudeAt(right, 900, rate);
    EXPECT_GT(centreLeft, 0.1);
    EXPECT_NEAR(centreLeft, centreRight, 1e-4);
}

// The other lossless containers of the list decode exactly as well.
TEST(PlatformDecodeAudio, LosslessContainersComeBackExactly) {
    struct Case {
        const char* muxer;
        const char* encoder;
        const char* extension;
        int rate, channels;
    };
    const Case cases[] = {
        {"flac", "flac", "flac", 44100, 2},
        {"flac", "flac", "flac", 32000, 1},
        {"aiff", "pcm_s16be", "aif", 44100, 2},
        {"caf", "pcm_s16le", "caf", 48000, 1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.channels));
        const int frames = 20000;  // not a whole number of FLAC blocks
        std::vector<double> hz = {440.0, 660.0};
        hz.resize(size_t(c.channels));
        const std::vector<float> signal = tones(frames, c.rate, hz);
        const std::string path = folder.path + "/tone" + std::to_string(c.channels) + "." + c.extension;
        ASSERT_TRUE(encodeFile(path, c.muxer, c.encoder, c.rate, c.channels, signal));

        const Decoded d = decode(path);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.rate, float(c.rate));
        ASSERT_EQ(d.channels.size(), size_t(c.channels));
        for (int ch = 0; ch < c.channels; ++ch) {
            const std::vector<float> want = channelOf(signal, size_t(c.channels), size_t(ch));
            ASSERT_EQ(d.channels[size_t(ch)], want);
        }
    }
}

// Lossy files keep their pitch, level, channel count, rate and length (give or
// take the codec's framing).
TEST(PlatformDecodeAudio, LossyFilesKeepPitchLevelAndLength) {
    struct Case {
        const char* muxer;
        const char* encoder;
        const char* extension;
        int rate, channels;
    };
    const Case cases[] = {
        {"ipod", "aac", "m4a", 44100, 2},
        {"ipod", "aac", "m4a", 48000, 1},
        {"mp3", "libmp3lame", "mp3", 44100, 2},
        {"mp3", "libmp3lame", "mp3", 22050, 1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.channels));
        const int frames = c.rate;  // one second
        std::vector<double> hz = {440.0, 660.0};
        hz.resize(size_t(c.channels));
        const std::string path = folder.path + "/tone" + std::to_string(c.rate) + "." + c.extension;
        if (!encodeFile(path, c.muxer, c.encoder, c.rate, c.channels, tones(frames, c.rate, hz), 128000)) {
            ADD_FAILURE() << "this libavcodec cannot write " << c.encoder;  // Debian's can
            continue;
        }
        const Decoded d = decode(path);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.rate, float(c.rate));
        ASSERT_EQ(d.channels.size(), size_t(c.channels));
        EXPECT_NEAR(double(d.channels[0].size()), frames, 2304.0);
        for (int ch = 0; ch < c.channels; ++ch) {
            const std::vector<float>& x = d.channels[size_t(ch)];
            // The middle, away from the codec's start and end.
            const std::vector<float> middle(x.begin() + x.size() / 4, x.begin() + 3 * x.size() / 4);
            EXPECT_NEAR(frequency(middle, c.rate), hz[size_t(ch)], 1.0);
            EXPECT_NEAR(amplitudeAt(middle, hz[size_t(ch)], c.rate), 0.5, 0.05);
        }
    }
}

// At most max seconds, cut toward zero: 60 s of a 90 s file at 44100 Hz are
// exactly 2 646 000 frames, ending on the file's own frame 2 645 999.
TEST(PlatformDecodeAudio, LengthIsCappedByMaxSeconds) {
    TempFolder folder;
    const int rate = 44100;
    const std::string wav = folder.path + "/long.wav";
    {
        // Each frame holds its own index (mod 2^15), so the last one kept shows
        // where the cut fell.
        Bytes data;
        data.reserve(size_t(90) * rate * 2);
        for (int i = 0; i < 90 * rate; ++i) put(data, uint64_t(i % 32768), 2);
        writeFile(wav, wavFile(1, 1, rate, 16, data));
    }
    Decoded d = decode(wav, 60.0);
    ASSERT_TRUE(d.ok) << d.error;
    ASSERT_EQ(d.channels[0].size(), 2646000u);
    EXPECT_EQ(d.channels[0].back(), float(2645999 % 32768) / 32768.0f);

    // A cut inside a FLAC block.
    const std::string flac = folder.path + "/three.flac";
    ASSERT_TRUE(encodeFile(flac, "flac", "flac", rate, 2, tones(3 * rate, rate, {440.0, 660.0})));
    d = decode(flac, 1.5);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.channels[0].size(), 66150u);
    EXPECT_EQ(d.channels[1].size(), 66150u);

    // 0.0001 s at 44100 Hz is 4.41 frames: four, enough. 0.00009 s is three.
    // No time at all, or no number, is no audio.
    d = decode(wav, 0.0001);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.channels[0].size(), 4u);
    for (double maxSeconds : {0.00009, 0.0, -1.0, std::nan("")}) {
        d = decode(wav, maxSeconds);
        EXPECT_FALSE(d.ok) << maxSeconds;
        EXPECT_EQ(d.error, kNoAudio) << maxSeconds;
    }
}

// A 20-minute recording costs no more than the minute kept: the decoder stops
// reading there. This WAV file is nearly 4 GiB long, all but its first two
// seconds a hole; decoded whole it would need far more memory than the child
// running it may take.
TEST(PlatformDecodeAudio, ALongFileIsDecodedOnlyAsFarAsMaxSeconds) {
    TempFolder folder;
    const std::string path = folder.path + "/long.wav";
    const int rate = 8000;
    Bytes file = wavFile(1, 1, rate, 16, Bytes(size_t(rate) * 2 * 2, 0x11));
    const uint32_t declared = 0xFFFFFF00u;
    for (int i = 0; i < 4; ++i) {
        file[4 + size_t(i)] = uint8_t((declared + 36) >> (8 * i));
        file[40 + size_t(i)] = uint8_t(declared >> (8 * i));
    }
    writeFile(path, file);
    std::filesystem::resize_file(path, 44 + uint64_t(declared));
    const std::optional<std::string> answer = runBounded(60, size_t(256) << 20, [&] {
        const Decoded d = decode(path, 60.0);
        return d.ok ? std::to_string(d.channels.size()) + " " + std::to_string(d.channels[0].size()) : d.error;
    });
    ASSERT_TRUE(answer) << "the whole file was decoded";
    EXPECT_EQ(*answer, "1 480000");
}

// Each failure has its sentence, and a failure leaves the outputs alone.
TEST(PlatformDecodeAudio, FailuresGiveTheirSentenceAndTouchNothing) {
    TempFolder folder;
    const std::string f = folder.path + "/";
    writeFile(f + "notes.txt", Bytes{'J', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '.', '\n'});
    writeFile(f + "text.wav", Bytes(4000, 'a'));
    writeFile(f + "empty.wav", Bytes());
    writeFile(f + "slow.wav", wavFile(1, 1, 500, 16, Bytes(2000, 0)));
    writeFile(f + "many.wav", wavFile(1, 100, 44100, 16, Bytes(100 * 2 * 64, 0)));
    writeFile(f + "three.wav", wavFile(1, 2, 44100, 16, Bytes(3 * 4, 1)));
    writeFile(f + "none.wav", wavFile(1, 2, 44100, 16, Bytes()));
    std::filesystem::create_directory(f + "folder.wav");
    ASSERT_EQ(mkfifo((f + "pipe.wav").c_str(), 0600), 0);  // opening it would wait for a writer forever

    struct Case {
        std::string path;
        const char* error;
    };
    const Case cases[] = {
        {f + "missing.wav", kNotAudio},
        {f + "notes.txt", kNotAudio},
        {f + "text.wav", kNotAudio},
        {f + "empty.wav", kNotAudio},
        {f + "folder.wav", kNotAudio},
        {f + "pipe.wav", kNotAudio},
        {"/dev/zero", kNotAudio},
        {"", kNotAudio},
        {f + "slow.wav", kFormatUnreadable},
        {f + "many.wav", kNotConvertible},
        {f + "three.wav", kNoAudio},
        {f + "none.wav", kNoAudio},
    };
    for (const Case& c : cases) {
        Channels channels = {{7.0f}};
        float rate = 123.0f;
        std::string error;
        EXPECT_FALSE(platform::decodeAudio(c.path, 60.0, channels, rate, error)) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(channels, Channels({{7.0f}})) << c.path;
        EXPECT_EQ(rate, 123.0f) << c.path;
    }
}

// A file may only be what it is: a playlist or a concatenation list named
// like audio must not make the decoder read other files.
TEST(PlatformDecodeAudio, FilesThatPointElsewhereAreNotFollowed) {
    TempFolder folder;
    const std::string target = folder.path + "/real.wav";
    writeFile(target, wavFile(1, 1, 44100, 16, Bytes(44100 * 2, 0x11)));
    ASSERT_TRUE(decode(target).ok);
    const std::string lists[] = {
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nreal.wav\n#EXT-X-ENDLIST\n",
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + target + "\n#EXT-X-ENDLIST\n",
        "ffconcat version 1.0\nfile 'real.wav'\n",
    };
    for (const std::string& list : lists) {
        const std::string path = folder.path + "/list.wav";
        writeFile(path, Bytes(list.begin(), list.end()));
        const Decoded d = decode(path);
        EXPECT_FALSE(d.ok) << list;
        EXPECT_EQ(d.error, kNotAudio) << list;
    }
}

// Cut and damaged files of every kind end in sound or a sentence, never in a
// crash, a hang or an open file left behind. A cut keeps what came before it.
TEST(PlatformDecodeAudio, TruncatedAndDamagedFilesAreSafe) {
    TempFolder folder;
    const int rate = 44100, frames = rate;
    const std::vector<float> signal = tones(frames, rate, {440.0, 660.0});
    std::vector<std::string> sources;
    {
        Bytes data;
        for (float x : signal) put(data, uint64_t(std::lround(x * 32768)), 2);
        sources.push_back(folder.path + "/src.wav");
        writeFile(sources.back(), wavFile(1, 2, rate, 16, data));
    }
    const struct {
        const char *muxer, *encoder, *extension;
    } encoded[] = {{"flac", "flac", "flac"},
                   {"ipod", "aac", "m4a"},
                   {"mp3", "libmp3lame", "mp3"},
                   {"aiff", "pcm_s16be", "aiff"},
                   {"caf", "pcm_s16le", "caf"}};
    for (const auto& e : encoded) {
        const std::string path = folder.path + "/src." + e.extension;
        if (encodeFile(path, e.muxer, e.encoder, rate, 2, signal, 128000)) sources.push_back(path);
    }
    ASSERT_GE(sources.size(), 4u);

    const size_t descriptorsBefore = openDescriptors();
    std::mt19937 random(20240611);
    for (const std::string& source : sources) {
        const Bytes whole = readFile(source);
        const std::string extension = source.substr(source.rfind('.'));
        const std::string damaged = folder.path + "/damaged" + extension;
        for (size_t length : {size_t(0), size_t(1), size_t(12), size_t(44), size_t(100), whole.size() / 3,
                              whole.size() / 2, whole.size() - 1}) {
            writeFile(damaged, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
            const Decoded d = decode(damaged);
            expectSound(d, source + " cut at " + std::to_string(length));
            // A cut adds nothing, but may leave a lossy codec's last frame
            // whole, padding included.
            if (d.ok) {
                EXPECT_LE(d.channels[0].size(), size_t(frames) + 4096) << source << " cut at " << length;
            }
        }
        for (int round = 0; round < 25; ++round) {
            Bytes bytes = whole;
            // Damage near the start (headers, tables) as often as anywhere.
            for (int hit = 0; hit < 1 + round % 8; ++hit) {
                const size_t span = round % 2 ? bytes.size() : std::min<size_t>(bytes.size(), 512);
                bytes[random() % span] = uint8_t(random());
            }
            writeFile(damaged, bytes);
            expectSound(decode(damaged), source + " damaged, round " + std::to_string(round));
        }
    }
    // Pure noise, in every container's name.
    for (const char* extension : {".wav", ".flac", ".mp3", ".m4a", ".caf", ".aif"}) {
        Bytes noise(20000);
        for (uint8_t& b : noise) b = uint8_t(random());
        const std::string path = folder.path + "/noise" + extension;
        writeFile(path, noise);
        expectSound(decode(path), path);
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);

    // A WAV file cut in half keeps its first half.
    const Bytes whole = readFile(sources[0]);
    writeFile(folder.path + "/half.wav", Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(44 + frames * 2)));
    const Decoded half = decode(folder.path + "/half.wav");
    ASSERT_TRUE(half.ok) << half.error;
    EXPECT_EQ(half.channels[0].size(), size_t(frames / 2));
    std::vector<float> right = channelOf(signal, 2, 1);
    right.resize(size_t(frames / 2));
    EXPECT_EQ(half.channels[1], right);
}
