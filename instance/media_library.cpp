#include "instance/media_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/sources/user_wavetable.h"
#include "instance/audio_file.h"
#include "instance/data_files.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/platform.h"
#include "instance/user_file.h"

// What the page shows of the user's media: the wavetables with small previews
// of their frames, and the factory and user samples with their length and an
// overview of the waveform. Decoding a sample is slow, so its description is
// kept until the file changes.

namespace corvalune {
namespace {

namespace fs = std::filesystem;

constexpr int kOverviewBuckets = 512;
constexpr float kDescribedSeconds = float(kKeptSeconds);
constexpr float kSilentPeak = 1e-6f;

// For the whole run and every instance; main thread only.
std::map<std::string, nlohmann::json>& descriptionCache() {
    static std::map<std::string, nlohmann::json> cache;
    return cache;
}

// The files directly inside `folder` that `keep` accepts, in path order. A walk
// that fails part way lists what it found until then. Only plain files: a
// pipe would block the main thread on its first read.
template <typename Keep>
std::vector<fs::path> filesIn(const std::string& folder, Keep keep) {
    std::vector<fs::path> paths;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return paths;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind) && keep(it->path())) paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

bool isAudioFile(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    if (extension.size() < 2) return false;
    extension.erase(0, 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::vector<std::string>& known = platform::audioExtensions();
    return std::find(known.begin(), known.end(), extension) != known.end();
}

nlohmann::json describeSample(const std::string& name, const std::string& path) {
    // A file whose time cannot be read is described afresh each time.
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(path, ec);
    const std::string key = ec ? std::string() : path + "|" + std::to_string(modified.time_since_epoch().count());
    if (!key.empty()) {
        const auto cached = descriptionCache().find(key);
        if (cached != descriptionCache().end()) {
            nlohmann::json description = cached->second;
            description["name"] = name;  // the same file may be listed under another name
            return description;
        }
    }

    std::vector<std::vector<float>> channels;
    float rate = 0;
    std::string error;
    // A rate that is no positive number gives no length to show; such a file
    // cannot be played either.
    if (!decodeAudioFile(path, channels, rate, error) || channels.empty() || !(rate > 0) || !std::isfinite(rate))
        return nullptr;

    // Only the first 60 seconds, as much as a sample keeps.
    const uint64_t frameCount = channels[0].size();
    const float limit = rate * kDescribedSeconds;
    const uint64_t described = limit >= static_cast<float>(frameCount) ? frameCount : static_cast<uint64_t>(limit);

    float lo[kOverviewBuckets];
    float hi[kOverviewBuckets];
    float peak = kSilentPeak;
    for (uint64_t j = 0; j < kOverviewBuckets; ++j) {
        const uint64_t from = j * described / kOverviewBuckets;
        const uint64_t to = std::min(std::max((j + 1) * described / kOverviewBuckets, from + 1), described);
        float low = 0.0f;
        float high = 0.0f;
        for (const std::vector<float>& channel : channels) {
            const uint64_t end = std::min<uint64_t>(to, channel.size());
            for (uint64_t i = from; i < end; ++i) {
                const float v = channel[i];
                // An infinite sample would make every bucket NaN.
                if (!std::isfinite(v)) continue;
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        lo[j] = low;
        hi[j] = high;
        peak = std::max({peak, -low, high});
    }

    nlohmann::json overview = nlohmann::json::array();
    for (int j = 0; j < kOverviewBuckets; ++j) {
        overview.push_back(static_cast<int>(std::round(lo[j] / peak * 100.0f)));
        overview.push_back(static_cast<int>(std::round(hi[j] / peak * 100.0f)));
    }

    nlohmann::json description = nlohmann::json::object();
    description["name"] = name;
    description["overview"] = std::move(overview);
    description["seconds"] = static_cast<double>(described) / static_cast<double>(rate);
    if (!key.empty()) descriptionCache()[key] = description;
    return description;
}

std::string Instance::wavetableListing() const {
    // Exactly these two spellings: a file ending in "Wav" is not listed.
    const auto isWav = [](const fs::path& p) { return p.extension() == ".wav" || p.extension() == ".WAV"; };
    nlohmann::json list = nlohmann::json::array();
    for (const fs::path& path : filesIn(wavetablesFolder(), isWav)) {
        const std::vector<uint8_t> bytes = readFileBytes(path.string(), kMaxWavetableFileBytes);
        std::vector<std::vector<int32_t>> previews;
        std::string error;
        if (!UserWavetable::previewWav(bytes.data(), bytes.size(), previews, error)) continue;
        nlohmann::json entry = nlohmann::json::object();
        entry["frames"] = previews;
        entry["name"] = path.filename().string();
        list.push_back(std::move(entry));
    }
    return dumpJson(list);
}

std::string Instance::sampleListing() const {
    // Factory samples lie directly in the resources folder and carry the
    // prefix that sends a name there; the user's own follow.
    const std::pair<std::string, std::string> roots[] = {{"Factory/", host.resourcesFolder()},
                                                         {std::string(), samplesFolder()}};
    const auto audio = [](const fs::path& p) { return isAudioFile(p.string()); };
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [prefix, folder] : roots)
        for (const fs::path& path : filesIn(folder, audio)) {
            nlohmann::json description = describeSample(prefix + path.filename().string(), path.string());
            if (description.is_object()) list.push_back(std::move(description));
        }
    return dumpJson(list);
}

}  // namespace corvalune
