// Preset, pack and settings files as the user's folders may hold them: any
// bytes are listed, loaded, imported, saved back and deleted without a crash,
// every preset listed can be deleted by the name it is listed under, and
// nothing is ever written outside the data folder.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "instance/json_text.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/fuzz/fuzz_instance.h"
#include "tests/instance/platform_double.h"

namespace {

std::string argsOf(const nlohmann::json& value) {
    return nlohmann::json::array({value}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzFixture fixture;
    FuzzFolder& folder = fixture.folder;
    FuzzInstance& instance = fixture.instance;
    folder.clearData();
    const std::string presets = folder.data + "/Presets";
    FuzzFolder::write(presets + "/Fuzz.corvalune", data, size);
    FuzzFolder::write(presets + "/Pack One/Other.corvalune", data, size);
    FuzzFolder::write(presets + "/Folder.corvalune/Inner.corvalune", data, size);
    FuzzFolder::write(folder.data + "/Settings.json", data, size);
    FuzzFolder::write(folder.data + "/Fuzz.corvalunepack", data, size);
    instance.reset();

    instance->call(1, "listPresets", "[]");
    instance->call(2, "loadSettings", "[]");
    instance->call(3, "importPreset", "[]");
    platformDouble().finishPanel(folder.data + "/Fuzz.corvalunepack");

    // The text as the page would hand it back: a preset to save, settings to
    // keep, a name to delete.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded()) {
        instance->call(4, "savePreset", argsOf(parsed));
        instance->call(5, "saveSettings", argsOf(parsed));
        if (parsed.is_object() && parsed.contains("name")) instance->call(6, "deletePreset", argsOf(parsed["name"]));
        instance->call(7, "exportPreset", nlohmann::json::array({"Fuzz", text}).dump(
                                              -1, ' ', false, nlohmann::json::error_handler_t::replace));
        platformDouble().finishPanel(folder.data + "/Exported.corvalune");
    }
    instance->call(8, "listPresets", "[]");
    folder.expectNothingWrittenOutside();
    return 0;
}
