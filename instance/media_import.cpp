#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/sources/user_wavetable.h"
#include "instance/audio_file.h"
#include "instance/data_files.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/media_library.h"
#include "instance/platform.h"
#include "instance/temporary_file.h"
#include "instance/user_file.h"

// The user adds a wavetable or a sample to the library through an open panel:
// the file is checked, copied into its folder (under a numbered name when a
// different file already has its name) and described to the page, which then
// loads it into a source. Nothing here changes a source or removes a file.

namespace corvalune {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCopyFailed = "The file could not be copied into the folder.";
// Far beyond any real folder; only a file system that claims every name is
// taken gets this far.
constexpr int kMaxCopyNumber = 100000;

// Whether an entry of that name exists (the entry itself, not what a link
// points to); none when the question cannot be answered.
std::optional<bool> entryExists(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (status.type() == fs::file_type::not_found) return false;
    if (ec || status.type() == fs::file_type::none || status.type() == fs::file_type::unknown) return std::nullopt;
    return true;
}

bool sameContents(const std::string& a, const std::string& b) {
    const UserFile first(a);
    const UserFile second(b);
    if (!first.isOpen() || !second.isOpen() || first.size() != second.size()) return false;
    std::vector<char> x(65536);
    std::vector<char> y(65536);
    for (uint64_t at = 0; at < first.size(); at += x.size()) {
        const size_t n = first.readAt(at, x.data(), x.size());
        if (n == 0 || second.readAt(at, y.data(), n) != n || !std::equal(x.begin(), x.begin() + n, y.begin()))
            return false;
    }
    return true;
}

// Copies through a fresh hidden file beside the target and puts it in place
// only when the name is still free, so a copy that fails half way never leaves
// a broken file under the name, and an import never overwrites a file.
bool copyFresh(const std::string& from, const std::string& folder, const std::string& dest) {
    const UserFile source(from);
    TemporaryFile temporary(folder);
    if (!source.isOpen() || !temporary.isOpen()) return false;
    std::vector<char> chunk(65536);
    for (uint64_t at = 0; at < source.size(); at += chunk.size()) {
        const size_t n = source.readAt(at, chunk.data(), size_t(std::min<uint64_t>(chunk.size(), source.size() - at)));
        if (n == 0 || !temporary.write(chunk.data(), n)) return false;
    }
    return temporary.placeAsNew(dest);
}

// The file the import ends up as: the chosen file itself when it already lies
// in the folder, a file of identical bytes already there, or a fresh copy under
// the first free name. "" when a filesystem step fails.
std::string importInto(const std::string& chosen, const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return {};

    const fs::path chosenPath(chosen);
    const std::string fileName = chosenPath.filename().string();
    std::string dest = folder + "/" + fileName;
    std::optional<bool> taken = entryExists(dest);
    if (!taken) return {};
    if (*taken) {
        std::error_code same;
        const bool itself = fs::equivalent(chosenPath, dest, same) && !same;
        if (!itself && !sameContents(chosen, dest)) {
            const std::string stem = chosenPath.stem().string();
            const std::string extension = chosenPath.extension().string();
            for (int n = 2; *taken; ++n) {
                if (n > kMaxCopyNumber) return {};
                dest = folder + "/" + stem + " (" + std::to_string(n) + ")" + extension;
                taken = entryExists(dest);
                if (!taken) return {};
            }
        }
    }
    if (*taken) return dest;
    return copyFresh(chosen, folder, dest) ? dest : std::string();
}

}  // namespace

void Instance::importFile(int32_t id, bool sample) {
    static const std::vector<std::string> wavOnly = {"wav"};
    platform::chooseFile(sample ? "Import a sample" : "Import a wavetable (WAV)",
                         sample ? platform::audioExtensions() : wavOnly,
                         [this, id, sample, alive = alive](std::string path) {
                             // The panel may outlive the instance.
                             if (*alive) onImportFileChosen(id, sample, path);
                         });
}

void Instance::onImportFileChosen(int32_t id, bool sample, const std::string& path) {
    if (path.empty()) return reply(id, "null");

    const std::string chosenName = fs::path(path).filename().string();
    if (sample) {
        std::vector<std::vector<float>> channels;
        float rate = 0;
        std::string error;
        if (!decodeAudioFile(path, channels, rate, error))
            return replyError(id, chosenName + " is not an audio file Corvalune can read.");
    } else {
        std::string error = "The file could not be read.";
        const std::vector<uint8_t> bytes = readFileBytes(path, kMaxWavetableFileBytes);
        std::vector<std::vector<int32_t>> previews;
        if (!UserWavetable::previewWav(bytes.data(), bytes.size(), previews, error)) return replyError(id, error);
    }

    const std::string dest = importInto(path, sample ? samplesFolder() : wavetablesFolder());
    if (dest.empty()) return replyError(id, kCopyFailed);

    const std::string name = fs::path(dest).filename().string();
    if (sample) return reply(id, dumpJson(describeSample(name, dest)));
    const std::vector<uint8_t> bytes = readFileBytes(dest, kMaxWavetableFileBytes);
    std::vector<std::vector<int32_t>> previews;
    std::string error;
    UserWavetable::previewWav(bytes.data(), bytes.size(), previews, error);
    nlohmann::json entry = nlohmann::json::object();
    entry["frames"] = previews;
    entry["name"] = name;
    reply(id, dumpJson(entry));
}

void Instance::replyError(int32_t id, const std::string& message) {
    nlohmann::json answer = nlohmann::json::object();
    answer["error"] = message;
    reply(id, dumpJson(answer));
}

}  // namespace corvalune
