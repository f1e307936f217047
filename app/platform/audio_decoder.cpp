extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "instance/platform.h"

namespace platform {

namespace {

constexpr const char* kNotAudio = "The file could not be opened as audio.";
constexpr const char* kFormatUnreadable = "The file's audio format could not be read.";
constexpr const char* kNotConvertible = "The file's audio could not be converted.";
constexpr const char* kNoAudio = "The file holds no audio.";

// Audio files come from anywhere. Only the demuxers of audio containers may
// take one (the playlist and concatenation demuxers would follow addresses
// written inside the file), and nothing but the local file may be opened.
constexpr const char* kAudioDemuxers = "wav,w64,aiff,flac,mp3,mov,caf,aac,ogg,au,ac3,eac3,amr,wv";

// A damaged header can claim any rate; whatever max seconds asks for, no file
// may take more than 64 Mi frames (512 MiB of stereo floats).
constexpr int64_t kMaxFrames = int64_t(1) << 26;

// A file that goes on yielding packets without audio is damaged past use.
constexpr int kMaxPacketsWithoutAudio = 4096;

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// The libraries' own complaints about damaged files would go to standard
// error; the application writes nothing there but audio-driver errors.
void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

bool isRegularFile(const std::string& path) {
    // Anything else (a folder, a pipe, a device) could block the read forever
    // or never end.
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The frame limit: max seconds at the file's rate, cut toward zero.
int64_t frameLimit(double maxSeconds, int rate) {
    const double wanted = maxSeconds * double(rate);
    if (!(wanted >= 1.0)) return 0;  // also NaN
    if (wanted >= double(kMaxFrames)) return kMaxFrames;
    return int64_t(wanted);
}

// Turns decoded frames of whatever sample format and channel layout into
// planar floats of one or two channels at the file's rate. Input changes in
// the middle of a file (some streams do that) set it up afresh.
class Converter {
public:
    Converter(int outChannels, int outRate) : outRate(outRate) { av_channel_layout_default(&outLayout, outChannels); }
    ~Converter() {
        av_channel_layout_uninit(&outLayout);
        av_channel_layout_uninit(&inLayout);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool isFor(const AVChannelLayout& layout, int format, int rate) const {
        return resampler && format == inFormat && rate == inRate && av_channel_layout_compare(&layout, &inLayout) == 0;
    }

    bool setUp(const AVChannelLayout& layout, int format, int rate) {
        resampler.reset();
        av_channel_layout_uninit(&inLayout);
        if (format < 0 || rate <= 0 || layout.nb_channels < 1) return false;
        // A layout that names no positions gets the usual one for its count,
        // so that downmixing knows which channel is which.
        const int copied = layout.order == AV_CHANNEL_ORDER_UNSPEC
                               ? (av_channel_layout_default(&inLayout, layout.nb_channels), 0)
                               : av_channel_layout_copy(&inLayout, &layout);
        if (copied < 0) return false;
        SwrContext* raw = nullptr;
        if (swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_FLTP, outRate, &inLayout, AVSampleFormat(format), rate,
                                0, nullptr) < 0) {
            swr_free(&raw);
            return false;
        }
        resampler.reset(raw);
        if (swr_init(raw) < 0) {
            resampler.reset();
            return false;
        }
        // Keep the layout as the frames name it, so isFor compares like with like.
        av_channel_layout_uninit(&inLayout);
        if (av_channel_layout_copy(&inLayout, &layout) < 0) {
            resampler.reset();
            return false;
        }
        inFormat = format;
        inRate = rate;
        return true;
    }

    // Converts count input frames (null input drains what a rate change held
    // back) into scratch; returns the frames written, or -1.
    int convert(const uint8_t** input, int count, std::vector<std::vector<float>>& scratch) {
        if (!resampler) return -1;
        const int capacity = swr_get_out_samples(resampler.get(), count);
        if (capacity < 0) return -1;
        if (capacity == 0) return 0;
        uint8_t* planes[2] = {nullptr, nullptr};
        for (size_t c = 0; c < scratch.size(); ++c) {
            scratch[c].resize(size_t(capacity));
            planes[c] = reinterpret_cast<uint8_t*>(scratch[c].data());
        }
        return swr_convert(resampler.get(), planes, capacity, input, input ? count : 0);
    }

private:
    int outRate;
    AVChannelLayout outLayout{};
    AVChannelLayout inLayout{};
    int inFormat = -1;
    int inRate = 0;
    std::unique_ptr<SwrContext, ResamplerFreer> resampler;
};

// Collects converted frames up to the limit.
struct Collected {
    std::vector<std::vector<float>> channels;
    std::vector<std::vector<float>> scratch;
    int64_t frames = 0;
    int64_t limit = 0;

    void append(int count) {
        const int64_t kept = std::min<int64_t>(count, limit - frames);
        if (kept <= 0) return;
        for (size_t c = 0; c < channels.size(); ++c)
            channels[c].insert(channels[c].end(), scratch[c].begin(), scratch[c].begin() + kept);
        frames += kept;
    }
    bool full() const { return frames >= limit; }
};

// What happened to the decoding of one file.
enum class Outcome { reading, ended, unconvertible };

// Converts one decoded frame. A frame the converter cannot take ends the
// reading: before any audio was kept that is a conversion failure, after it
// the frames read so far stand, as after a read error.
Outcome take(const AVFrame* frame, Converter& converter, Collected& collected) {
    if (frame->nb_samples <= 0) return Outcome::reading;
    if (!converter.isFor(frame->ch_layout, frame->format, frame->sample_rate)) {
        // What a resampling converter still holds belongs before the change.
        const int held = converter.convert(nullptr, 0, collected.scratch);
        if (held > 0) collected.append(held);
        if (!converter.setUp(frame->ch_layout, frame->format, frame->sample_rate))
            return collected.frames == 0 ? Outcome::unconvertible : Outcome::ended;
    }
    const int written =
        converter.convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples, collected.scratch);
    if (written < 0) return collected.frames == 0 ? Outcome::unconvertible : Outcome::ended;
    collected.append(written);
    return Outcome::reading;
}

// Takes every frame the decoder has ready. Returns whether any came, through
// produced, and whether reading goes on.
Outcome drain(AVCodecContext* codec, AVFrame* frame, Converter& converter, Collected& collected, bool& produced) {
    for (;;) {
        const int status = avcodec_receive_frame(codec, frame);
        if (status < 0) return Outcome::reading;  // EAGAIN, the end, or a damaged frame
        produced = true;
        const Outcome outcome = take(frame, converter, collected);
        av_frame_unref(frame);
        if (outcome != Outcome::reading) return outcome;
        if (collected.full()) return Outcome::ended;
    }
}

bool decode(const std::string& path, double maxSeconds, std::vector<std::vector<float>>& channels, float& sampleRate,
            std::string& error) {
    // 1. Open the file as audio.
    if (path.empty() || path.find('\0') != std::string::npos || !isRegularFile(path)) {
        error = kNotAudio;
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kAudioDemuxers, 0);
    AVFormatContext* openedFormat = nullptr;
    // "file:" keeps a path with a colon in it from being taken for an address.
    const int opened = avformat_open_input(&openedFormat, ("file:" + path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        error = kNotAudio;  // the library has freed the context already
        return false;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(openedFormat);

    // 2. Read the audio's format.
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        error = kFormatUnreadable;
        return false;
    }
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (index == AVERROR_STREAM_NOT_FOUND) {
        error = kNotAudio;
        return false;
    }
    if (index < 0 || !decoder) {
        error = kFormatUnreadable;
        return false;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
    AVStream* stream = format->streams[index];
    const AVCodecParameters* parameters = stream->codecpar;
    const int rate = parameters->sample_rate;
    if (rate < 1000 || parameters->ch_layout.nb_channels < 1) {
        error = kFormatUnreadable;
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0) {
        error = kFormatUnreadable;
        return false;
    }
    codec->thread_count = 1;  // the application starts no threads of its own beyond audio and MIDI
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        error = kFormatUnreadable;
        return false;
    }

    // 3. Set up the conversion to float, one channel for mono, two otherwise.
    const int outChannels = parameters->ch_layout.nb_channels == 1 ? 1 : 2;
    Converter converter(outChannels, rate);
    if (codec->sample_fmt != AV_SAMPLE_FMT_NONE &&
        !converter.setUp(codec->ch_layout, codec->sample_fmt, codec->sample_rate)) {
        error = kNotConvertible;
        return false;
    }

    // 4-5. Read at most the limit, in the decoder's own packets.
    Collected collected;
    collected.limit = frameLimit(maxSeconds, rate);
    collected.channels.resize(size_t(outChannels));
    collected.scratch.resize(size_t(outChannels));
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame) throw std::bad_alloc();

    Outcome outcome = collected.full() ? Outcome::ended : Outcome::reading;
    int packetsWithoutAudio = 0;
    while (outcome == Outcome::reading) {
        bool produced = false;
        if (av_read_frame(format.get(), packet.get()) < 0) {
            // The end, or a read error: what the decoder still holds comes out
            // and the frames read so far stand.
            avcodec_send_packet(codec.get(), nullptr);
            outcome = drain(codec.get(), frame.get(), converter, collected, produced);
            if (outcome == Outcome::reading) {
                const int held = converter.convert(nullptr, 0, collected.scratch);
                if (held > 0) collected.append(held);
                outcome = Outcome::ended;
            }
            break;
        }
        if (packet->stream_index == index) {
            // A damaged packet is refused and skipped; the next one may decode.
            if (avcodec_send_packet(codec.get(), packet.get()) >= 0)
                outcome = drain(codec.get(), frame.get(), converter, collected, produced);
        }
        av_packet_unref(packet.get());
        packetsWithoutAudio = produced ? 0 : packetsWithoutAudio + 1;
        if (outcome == Outcome::reading && packetsWithoutAudio > kMaxPacketsWithoutAudio) outcome = Outcome::ended;
    }
    if (outcome == Outcome::unconvertible) {
        error = kNotConvertible;
        return false;
    }

    // 6-7. At least four frames, or the file holds no audio.
    if (collected.frames < 4) {
        error = kNoAudio;
        return false;
    }
    channels = std::move(collected.channels);
    sampleRate = float(rate);
    return true;
}

}  // namespace

bool decodeAudio(const std::string& path, double maxSeconds, std::vector<std::vector<float>>& channels,
                 float& sampleRate, std::string& error) {
    silenceLibraryLog();
    try {
        return decode(path, maxSeconds, channels, sampleRate, error);
    } catch (const std::bad_alloc&) {
        // Only a huge but allowed length gets here; every library object is
        // released by its owner on the way out.
        error = kNotConvertible;
        return false;
    }
}

}  // namespace platform
