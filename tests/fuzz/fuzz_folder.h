#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

// A throw-away home for one fuzz target: a data folder and a resources folder
// inside a private parent, so that anything an input manages to write beside
// them (a name that climbs out with "..", an absolute path) shows up as a
// stranger in the parent.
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
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::remove_all(parent, ec);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    // Aborts (a finding) when the parent holds anything but the two folders.
    void expectNothingWrittenOutside() const {
        const std::set<std::string> allowed = {"data", "resources"};
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(parent, ec))
            if (!allowed.count(entry.path().filename().string())) std::abort();
        for (const auto& entry : std::filesystem::directory_iterator(parent + "/data", ec))
            if (entry.path().filename() != "Halvorn") std::abort();
    }

    // Empties the data folder between inputs so that each one starts alike.
    void clearData() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(data, ec)) std::filesystem::remove_all(entry, ec);
    }

    std::string parent, data, resources;
};
