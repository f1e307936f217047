/*
 * Finds two folders. One is the program's shipped resources, worked out from the resolved
 * executable path. The other is the user's data folder, taken from XDG_DATA_HOME or the home
 * folder. The home folder falls back from HOME to the password database and then to the root.
 */
#include "app/iplug/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace iplug {

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    // Only an absolute HOME is taken; an empty or relative one falls through to the password
    // entry.
    if (home && home[0] == '/') return home;
    // Without HOME the password database still knows the user's folder.
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    // With no entry either, the root stands in, which AppSupportPath turns into an empty prefix.
    return "/";
}

// Keeps a lone "/" so the root is never cut to an empty string; "/a//" becomes "/a".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string ResourcesBeside(const std::string& executable) {
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    const std::filesystem::path beside = folder / "resources";
    std::error_code ec;
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
    // The installed layout: from a bin folder this is the share subfolder of its parent.
    const std::filesystem::path installed = folder.parent_path() / "share" / "corvalune";
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
    // When neither exists the build-tree path is returned anyway, so the result may not exist.
    return beside.string();
}

std::string BundleResourcePath(const char* /*bundleID*/) {
    std::error_code ec;
    // On Linux this link resolves to the running executable's absolute path.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A relative fallback, resolved against the current working directory.
    if (ec || exe.empty()) return "resources";
    return ResourcesBeside(exe.string());
}

std::string AppSupportPath() {
    // Relative values are invalid by the base-directory rules and are ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return withoutTrailingSlash(data);
    std::string home = withoutTrailingSlash(homeFolder());
    // A home of "/" gives "/.local/share" rather than "//.local/share".
    return (home == "/" ? "" : home) + "/.local/share";
}

}  // namespace iplug
