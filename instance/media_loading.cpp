#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/sources/sample.h"
#include "engine/sources/user_wavetable.h"
#include "instance/audio_file.h"
#include "instance/data_files.h"
#include "instance/instance.h"
#include "instance/user_file.h"

// A source's user wavetable and sample reach the running engine without a
// lock: the engine gets a plain pointer by atomic exchange, the instance keeps
// the owner, and a replaced owner waits on the retired list until no block can
// still be reading it. The audio thread never allocates or frees one.

namespace corvalune {
namespace {

constexpr std::string_view kFactoryPrefix = "Factory/";

double steadySeconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) / 1e9;
}

// The last path element of a name: folders in a name from the page are
// ignored, so the file read is always directly inside its media folder. Empty
// when that element could still leave the folder ("." or "..") or holds a NUL.
std::string fileNamePart(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    std::string part = slash == std::string::npos ? name : name.substr(slash + 1);
    if (part == "." || part == ".." || part.find('\0') != std::string::npos) return {};
    return part;
}

// A factory name keeps its sub-folders, but no element may climb out of the
// resources folder ("..", or "." that only hides one) or start from the root.
bool staysInside(std::string_view rest) {
    if (rest.empty() || rest.front() == '/' || rest.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t end = std::min(rest.find('/', start), rest.size());
        const std::string_view element = rest.substr(start, end - start);
        if (element == ".." || element == ".") return false;
        start = end + 1;
    }
    return true;
}

std::shared_ptr<Sample> sampleFrom(const std::vector<std::vector<float>>& channels, float rate,
                                   const std::string& fileName) {
    if (channels.empty()) return nullptr;
    const bool stereo = channels.size() > 1;
    const float* data[2] = {channels[0].data(), channels[stereo ? 1 : 0].data()};
    // Equal lengths are the decoders' promise; the shorter one bounds the read
    // all the same.
    size_t frames = channels[0].size();
    if (stereo) frames = std::min(frames, channels[1].size());
    return Sample::fromPcm(data, stereo ? 2 : 1, static_cast<int64_t>(frames), rate, fileName);
}

// Hands `next` to the engine and keeps what it replaces alive on the retired
// list: the audio thread may have read the old pointer and still be rendering
// from it.
template <typename T>
void publish(Instance& instance, std::atomic<const T*>& word, std::shared_ptr<T>& owner, std::shared_ptr<T> next) {
    word.exchange(next.get(), std::memory_order_release);
    instance.retire(owner);
    owner = std::move(next);
}

}  // namespace

bool Instance::setOscTable(int32_t source, const std::string& name, std::string& error) {
    if (static_cast<uint32_t>(source) >= static_cast<uint32_t>(kSourceCount)) return false;

    std::shared_ptr<UserWavetable> table;
    if (!name.empty()) {
        const std::string file = fileNamePart(name);
        const std::vector<uint8_t> bytes =
            file.empty() ? std::vector<uint8_t>() : readFileBytes(wavetablesFolder() + "/" + file, kMaxWavetableFileBytes);
        if (bytes.empty()) {
            error = "The wavetable " + name + " is not in the Wavetables folder.";
            return false;
        }
        table = UserWavetable::fromWav(bytes.data(), bytes.size(), error);
        if (!table) return false;
    }
    publish(*this, synth.oscTables[source], userTables[source], std::move(table));
    tableNames[source] = name;
    return true;
}

bool Instance::setOscSample(int32_t source, const std::string& name, std::string& error) {
    if (static_cast<uint32_t>(source) >= static_cast<uint32_t>(kSourceCount)) return false;

    std::shared_ptr<Sample> sample;
    if (!name.empty()) {
        const std::string path = samplePath(name);
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(path, ec);
        if (path.empty() || ec || status.type() == std::filesystem::file_type::not_found ||
            status.type() == std::filesystem::file_type::unknown) {
            error = "The sample " + name + " is not in the Samples folder.";
            return false;
        }
        std::vector<std::vector<float>> channels;
        float rate = 0;
        std::string decoderError;
        if (!decodeAudioFile(path, channels, rate, decoderError)) {
            error = name + ": " + decoderError;
            return false;
        }
        sample = sampleFrom(channels, rate, fileNamePart(name));
        if (!sample) {
            error = name + " is silent.";
            return false;
        }
    }
    publish(*this, synth.oscSamples[source], userSamples[source], std::move(sample));
    sampleNames[source] = name;
    return true;
}

std::string Instance::samplePath(const std::string& name) const {
    if (name.starts_with(kFactoryPrefix)) {
        const std::string rest = name.substr(kFactoryPrefix.size());
        return staysInside(rest) ? host.resourcesFolder() + "/" + rest : std::string();
    }
    const std::string file = fileNamePart(name);
    return file.empty() ? std::string() : samplesFolder() + "/" + file;
}

void Instance::retire(std::shared_ptr<const void> owner) {
    if (owner) retired.push_back({steadySeconds(), std::move(owner)});
}

}  // namespace corvalune
