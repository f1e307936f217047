#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/user_wavetable.h"
#include "instance/audio_file.h"
#include "instance/data_files.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/media_library.h"
#include "instance/platform.h"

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
    std::error_code ec;
    const uintmax_t size = fs::file_size(a, ec);
    if (ec || fs::file_size(b, ec) != size || ec) return false;
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    if (!first || !second) return false;
    std::vector<char> x(65536);
    std::vector<char> y(65536);
    for (;;) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        const std::streamsize n = first.gcount();
        if (n != second.gcount() || !std::equal(x.begin(), x.begin() + n, y.begin())) return false;
        if (n == 0 || first.eof() || second.eof()) return first.eof() == second.eof() && !first.bad() && !second.bad();
    }
}

// Copies through a hidden file beside the target and renames it into place,
// so a copy that fails half way never leaves a broken file under the name.
bool copyFresh(const std::string& from, const std::string& folder, const std::string& dest) {
    const std::string temporary = folder + "/." + fs::path(dest).filename().string() + ".importing";
    std::error_code ec;
    fs::remove(temporary, ec);  // a leftover of an earlier failure, never followed if a link
    ec.clear();
    bool done = fs::copy_file(from, temporary, fs::copy_options::none, ec) && !ec;
    // The name must still be free: an import never overwrites a file.
    if (done) done = entryExists(dest) == std::optional<bool>(false);
    if (done) {
        fs::rename(temporary, dest, ec);
        done = !ec;
    }
    if (!done) fs::remove(temporary, ec);
    return done;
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
        const std::vector<uint8_t> bytes = readFileBytes(path);
        std::vector<std::vector<int32_t>> previews;
        if (!UserWavetable::previewWav(bytes.data(), bytes.size(), previews, error)) return replyError(id, error);
    }

    const std::string dest = importInto(path, sample ? samplesFolder() : wavetablesFolder());
    if (dest.empty()) return replyError(id, kCopyFailed);

    const std::string name = fs::path(dest).filename().string();
    if (sample) return reply(id, dumpJson(describeSample(name, dest)));
    const std::vector<uint8_t> bytes = readFileBytes(dest);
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
