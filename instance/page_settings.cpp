#include "instance/page_settings.h"

#include <filesystem>
#include <system_error>

#include "instance/data_files.h"
#include "instance/json_text.h"
#include "instance/user_file.h"

namespace corvalune {
namespace {

std::string settingsPath(const std::string& dataFolder) { return dataFolder + "/Settings.json"; }

}  // namespace

std::string loadPageSettings(const std::string& dataFolder) {
    const nlohmann::json settings = parseJson(readTextFile(settingsPath(dataFolder), kMaxSettingsFileBytes));
    return settings.is_object() ? dumpJson(settings) : std::string("null");
}

bool savePageSettings(const std::string& dataFolder, const nlohmann::json& value) {
    // The user may have removed the folder since the instance made it; a
    // failure here shows as the failed write.
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    return writeFileReplacing(settingsPath(dataFolder), dumpJson(value, 2), kMaxSettingsFileBytes);
}

}  // namespace corvalune
