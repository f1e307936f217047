#include "instance/presets.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>

#include "instance/data_files.h"
#include "instance/folder_lock.h"
#include "instance/instance.h"
#include "instance/json_text.h"
#include "instance/platform.h"
#include "instance/user_file.h"

namespace corvalune {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";
constexpr const char* kNull = "null";
constexpr const char* kFormat = "corvalune-preset";
constexpr const char* kOptionalMembers[] = {"tables", "samples", "mods", "macros"};
// What sanitizeName takes out of a name wherever it stands.
constexpr std::string_view kRemoved = "\"#@,;:<>*^|?\\/";

// A string member, or `fallback` when it is missing or of another type.
std::string textMember(const nlohmann::json& object, const char* key, const std::string& fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// A cleaned name becomes one element of a path below "Presets". Cleaning takes
// the separators out; "." and ".." would still climb or stay put, and a NUL
// would cut the path short where the system reads it.
bool usableName(const std::string& name) {
    return name != "." && name != ".." && name.find('\0') == std::string::npos &&
           name.find_first_of("/\\") == std::string::npos;
}

// A folder directly in "Presets" is a pack whatever it is called, even
// "X.corvalune"; deeper folders are not looked into.
void walkFolder(const fs::path& folder, bool intoPacks, std::vector<fs::path>& files) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::error_code kind;
        const bool isFolder = it->is_directory(kind);
        if (isFolder) {
            if (intoPacks) walkFolder(path, false, files);
        } else if (isPresetFile(path)) {
            files.push_back(path);
        }
    }
}

// The entry "listPresets" shows for one file; nothing when the file is not a
// readable preset.
std::optional<nlohmann::json> listedEntry(const fs::path& presets, const fs::path& path) {
    const nlohmann::json file = parseJson(readTextFile(path.string(), kMaxPresetFileBytes));
    // Unreadable, unparsable or foreign files are simply not presets.
    if (textMember(file, "format", "") != kFormat || !file.contains("values")) return std::nullopt;

    nlohmann::json entry = nlohmann::json::object();
    entry["name"] = textMember(file, "name", path.stem().string());
    entry["pack"] = path.parent_path() == presets ? std::string() : path.parent_path().filename().string();
    for (const char* key : {"author", "category", "description"}) entry[key] = textMember(file, key, "");
    entry["values"] = file["values"];
    for (const char* key : kOptionalMembers)
        if (file.contains(key)) entry[key] = file[key];
    return entry;
}

// The name a file is listed under; nothing when it is not listed.
std::optional<std::string> listedName(const fs::path& presets, const fs::path& path) {
    const std::optional<nlohmann::json> entry = listedEntry(presets, path);
    if (!entry) return std::nullopt;
    return (*entry)["name"].get<std::string>();
}

// The first file in path order that is listed under `name` and, when `stem`
// is given, is also called so.
fs::path firstListedAs(const fs::path& presets, const std::string& name, const std::string* stem = nullptr) {
    for (const fs::path& path : listPresetFiles(presets))
        if ((!stem || path.stem() == *stem) && listedName(presets, path) == name) return path;
    return {};
}

// Saves and deletes change the tree one at a time across instances. It is
// locked through the folder that holds it, which is there before the first
// save makes "Presets".
FolderLock lockPresets(const fs::path& presets) { return FolderLock(presets.parent_path().string()); }

// A pack exists only while it holds something.
void removeEmptyPack(const fs::path& presets, const fs::path& folder) {
    if (folder == presets) return;
    std::error_code ec;
    if (fs::is_empty(folder, ec) && !ec) fs::remove(folder, ec);
}

}  // namespace

bool isPresetFile(const fs::path& path) { return path.extension() == ".corvalune"; }

std::string sanitizeName(const std::string& name) {
    std::string clean;
    for (const char c : name)
        if (kRemoved.find(c) == std::string_view::npos) clean += c;
    while (!clean.empty() && clean.back() == ' ') clean.pop_back();
    clean.erase(0, std::min(clean.find_first_not_of(' '), clean.size()));
    return clean;
}

std::vector<fs::path> listPresetFiles(const fs::path& presets) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(fs::status(presets, ec))) return files;
    walkFolder(presets, true, files);
    std::sort(files.begin(), files.end());
    return files;
}

fs::path findPresetFile(const fs::path& presets, const std::string& name) {
    for (const fs::path& path : listPresetFiles(presets))
        if (path.stem() == name) return path;
    return {};
}

std::string presetListJson(const std::string& presetsFolder) {
    const fs::path presets(presetsFolder);
    nlohmann::json list = nlohmann::json::array();
    for (const fs::path& path : listPresetFiles(presets))
        if (std::optional<nlohmann::json> entry = listedEntry(presets, path)) list.push_back(std::move(*entry));
    return dumpJson(list);
}

bool savePresetFile(const std::string& presetsFolder, const nlohmann::json& preset) {
    const std::string asked = textMember(preset, "name", "");
    const std::string name = sanitizeName(asked);
    if (name.empty() || !preset.contains("values")) return false;
    const std::string pack = sanitizeName(textMember(preset, "pack", ""));
    if (!usableName(name) || (!pack.empty() && !usableName(pack))) return false;

    nlohmann::json document = {{"format", kFormat}, {"version", 1}, {"name", name}, {"pack", pack}};
    for (const char* key : {"author", "category", "description"}) document[key] = textMember(preset, key, "");
    document["values"] = preset["values"];
    for (const char* key : kOptionalMembers)
        if (preset.contains(key)) document[key] = preset[key];

    const fs::path presets(presetsFolder);
    const fs::path folder = pack.empty() ? presets : presets / pack;
    const fs::path file = folder / (name + ".corvalune");
    // From the look-up to the removal of the file the name had elsewhere,
    // another instance saving the same name would not be seen, and the name
    // would be left on two files.
    const FolderLock lock = lockPresets(presets);
    // Looked up before writing: the name is unique across the tree, so the
    // file it had elsewhere goes once the new one stands.
    const fs::path old = findPresetFile(presets, name);
    const bool moves = !old.empty() && old != file && listedName(presets, old) == name;
    const std::optional<std::string> atTarget = listedName(presets, file);
    // The page saves the preset it lists under the name it sends. A name this
    // program could not have written ("A#1") is saved under its cleaned form
    // ("A1"), unless that is a different listed preset, which the save would
    // replace or move. A file listed under another name than its own is
    // someone else's preset and is not replaced either; the page's own is.
    const fs::path meant = asked != name ? firstListedAs(presets, asked) : fs::path();
    if (!meant.empty() && ((atTarget && file != meant) || moves)) return false;
    if (atTarget && *atTarget != name && file != meant) return false;

    std::error_code ec;
    const bool newFolder = !fs::exists(folder, ec);
    fs::create_directories(folder, ec);  // a failure shows as the failed write
    if (!writeFileReplacing(file.string(), dumpJson(document, 2), kMaxPresetFileBytes)) {
        // A pack made for this save alone would be left behind empty.
        if (newFolder && folder != presets) fs::remove(folder, ec);
        return false;
    }

    // Only a file listed under this very name is the same preset moving; a
    // file of that name listed under another is left alone.
    if (moves) {
        // Another spelling of a path can be the very file just written: a pack
        // named in other letter case on a case-insensitive volume, or a linked
        // pack folder. Removing it then would lose the preset.
        const bool same = fs::equivalent(old, file, ec);
        if (ec || same) return true;
        fs::remove(old, ec);
        removeEmptyPack(presets, old.parent_path());
    }
    return true;
}

bool deletePresetFile(const std::string& presetsFolder, const std::string& name) {
    const fs::path presets(presetsFolder);
    const FolderLock lock = lockPresets(presets);
    // The entry the page shows under exactly this name. Failing that, as the
    // name was always taken, its cleaned form: the file this program writes
    // under it, provided it is listed so. A name holding a character that
    // cleaning takes out is never one this program listed for its own file:
    // it only ever means another's ("A#1"), and must not fall onto "A1".
    fs::path path = firstListedAs(presets, name);
    if (path.empty()) {
        const std::string clean = sanitizeName(name);
        if (clean.empty() || clean == name || !usableName(clean) || name.find_first_of(kRemoved) != std::string::npos)
            return false;
        path = firstListedAs(presets, clean, &clean);
    }
    if (path.empty()) return false;
    std::error_code ec;
    if (!fs::remove(path, ec) || ec) return false;
    removeEmptyPack(presets, path.parent_path());
    return true;
}

std::string Instance::presetsFolder() const { return host.dataFolder() + "/Presets"; }

void Instance::exportPresetFile(int32_t id, const std::string& fileName, const std::string& text) {
    const size_t dot = fileName.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string("corvalune") : fileName.substr(dot + 1);
    const char* message = extension == "corvalunepack" ? "Export the pack" : "Export the preset";
    // The panel may finish after the instance is gone: the flag copy says so.
    platform::chooseSaveFile(message, fileName, extension, [this, id, text, living = alive](std::string path) {
        if (*living) onExportPathChosen(id, text, path);
    });
}

void Instance::importPresetFile(int32_t id) {
    platform::chooseFile("Import a preset or a pack", {"corvalune", "corvalunepack", "json"},
                         [this, id, living = alive](std::string path) {
                             if (*living) onPresetFileChosen(id, path);
                         });
}

void Instance::onExportPathChosen(int32_t id, const std::string& text, const std::string& path) {
    if (path.empty()) return reply(id, kFalse);
    reply(id, writeFileReplacing(path, text, kMaxImportedFileBytes) ? kTrue : kFalse);
}

void Instance::onPresetFileChosen(int32_t id, const std::string& path) {
    if (path.empty()) return reply(id, kNull);
    // The page tells a preset from a pack itself; bytes that are not UTF-8 come
    // out replaced, so the answer is always a valid JSON string.
    reply(id, dumpJson(nlohmann::json(readTextFile(path, kMaxImportedFileBytes))));
}

}  // namespace corvalune
