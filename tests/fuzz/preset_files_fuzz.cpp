// Preset, pack and settings files as the user's folders may hold them: any
// bytes are listed, loaded, imported, saved back and deleted without a crash,
// and nothing is ever written outside the data folder.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "instance/instance.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/instance/platform_double.h"
#include "tests/instance/test_host.h"

namespace {

void write(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFolder folder;
    folder.clearData();
    platformDouble().reset();
    const std::string presets = folder.data + "/Presets";
    write(presets + "/Fuzz.corvalune", data, size);
    write(presets + "/Pack One/Other.corvalune", data, size);
    write(presets + "/Folder.corvalune/Inner.corvalune", data, size);
    write(folder.data + "/Settings.json", data, size);
    write(folder.data + "/Fuzz.corvalunepack", data, size);

    TestHost host(folder.data, folder.resources);
    auto instance = std::make_unique<corvalune::Instance>(host);
    instance->call(1, "listPresets", "[]");
    instance->call(2, "loadSettings", "[]");
    instance->call(3, "importPreset", "[]");
    platformDouble().finishPanel(folder.data + "/Fuzz.corvalunepack");

    // The text as the page would hand it back: a preset to save, settings to
    // keep, a name to delete.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded()) {
        const std::string args = nlohmann::json::array({parsed}).dump(-1, ' ', false,
                                                                      nlohmann::json::error_handler_t::replace);
        instance->call(4, "savePreset", args);
        instance->call(5, "saveSettings", args);
        if (parsed.is_object() && parsed.contains("name"))
            instance->call(6, "deletePreset", nlohmann::json::array({parsed["name"]}).dump(
                                                  -1, ' ', false, nlohmann::json::error_handler_t::replace));
        instance->call(7, "exportPreset", nlohmann::json::array({"Fuzz", text}).dump(
                                              -1, ' ', false, nlohmann::json::error_handler_t::replace));
        platformDouble().finishPanel(folder.data + "/Exported.corvalune");
    }
    instance->call(8, "listPresets", "[]");
    instance.reset();
    folder.expectNothingWrittenOutside();
    return 0;
}
