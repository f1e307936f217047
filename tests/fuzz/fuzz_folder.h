#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

// A throw-away home for one fuzz target, built once per process: a private
// parent holding the data folder, a resources folder and the process's
// temporary folder, so that anything an input manages to write beside the
// data folder (a name that climbs out with "..", a temporary file left
// behind) lands inside the parent and is seen there. (The working folder stays
// where the fuzzer was started: it writes its corpus and findings by the
// relative paths it was given.)
class FuzzFolder {
public:
    FuzzFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvalune-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        parent = pattern;
        data = parent + "/data/Halvorn/Corvalune";
        resources = parent + "/resources";
        std::filesystem::create_directories(data);
        std::filesystem::create_directories(resources);
        std::filesystem::create_directories(parent + "/tmp");
        setenv("TMPDIR", (parent + "/tmp").c_str(), 1);
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(parent, ec);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    // Puts a file in place (folders made as needed), e.g. the media an input
    // may load, before the snapshot is taken.
    static void write(const std::string& path, const void* bytes, size_t size) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }

    // The media an input may load by name: a user wavetable and a user sample
    // in the data folder, a factory sample in the resources folder, and a file
    // beside them both that the import panels are answered with. 4096 frames
    // are two wavetable cycles and a sample long enough for every level.
    static constexpr const char* kUserTable = "Fuzz Table.wav";
    static constexpr const char* kUserSample = "Fuzz Sample C3.wav";
    static constexpr const char* kFactorySample = "Fuzz Piano C4.wav";
    std::string importFile() const { return parent + "/import/Import C3.wav"; }
    void putSharedMedia() const {
        const std::vector<uint8_t> wav = sineWav();
        write(resources + "/" + kFactorySample, wav.data(), wav.size());
        write(importFile(), wav.data(), wav.size());
    }
    void putUserMedia() const {
        const std::vector<uint8_t> wav = sineWav();
        write(data + "/Wavetables/" + kUserTable, wav.data(), wav.size());
        write(data + "/Samples/" + kUserSample, wav.data(), wav.size());
    }

    // Records everything in the parent outside the data folder: every path
    // with its kind, size and modification time.
    void takeSnapshot() { snapshot = outside(); }

    // Aborts (a finding) when anything outside the data folder was made,
    // removed or changed since the snapshot.
    void expectNothingWrittenOutside() const {
        if (outside() != snapshot) std::abort();
    }

    // Empties the data folder between inputs so that each one starts alike.
    void clearData() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(data, ec)) std::filesystem::remove_all(entry, ec);
    }

    std::string parent, data, resources;

private:
    // 16-bit mono PCM at 48 kHz: a sine of 2.5 cycles per 2048 frames, with a
    // little of its third harmonic so band-limiting has something to remove.
    static std::vector<uint8_t> sineWav() {
        constexpr uint32_t kFrames = 4096;
        std::vector<uint8_t> out;
        const auto u32 = [&](uint32_t v) { for (int b = 0; b < 4; ++b) out.push_back(uint8_t(v >> (8 * b))); };
        const auto u16 = [&](uint32_t v) { for (int b = 0; b < 2; ++b) out.push_back(uint8_t(v >> (8 * b))); };
        const auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
        tag("RIFF"), u32(36 + 2 * kFrames), tag("WAVE");
        tag("fmt "), u32(16), u16(1), u16(1), u32(48000), u32(96000), u16(2), u16(16);
        tag("data"), u32(2 * kFrames);
        for (uint32_t i = 0; i < kFrames; ++i) {
            const double phase = 2 * 3.14159265358979 * 2.5 * i / 2048;
            u16(uint32_t(int32_t(12000 * std::sin(phase) + 3000 * std::sin(3 * phase))) & 0xffff);
        }
        return out;
    }

    struct Entry {
        std::filesystem::file_type type;
        uintmax_t size;
        std::filesystem::file_time_type time;
        bool operator==(const Entry&) const = default;
    };

    std::map<std::string, Entry> outside() const {
        namespace fs = std::filesystem;
        std::map<std::string, Entry> entries;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(parent, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string path = it->path().string();
            if (path == data) {
                it.disable_recursion_pending();
                continue;
            }
            const fs::file_status status = it->symlink_status(ec);
            Entry entry{status.type(), 0, {}};
            if (status.type() == fs::file_type::regular) entry.size = it->file_size(ec);
            if (status.type() != fs::file_type::directory) entry.time = fs::last_write_time(it->path(), ec);
            entries[path] = entry;
        }
        return entries;
    }

    std::map<std::string, Entry> snapshot;
};
