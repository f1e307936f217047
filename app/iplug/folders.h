#pragma once

#include <string>

namespace iplug {

// The resources that ship with the program, for the running executable. The
// bundle identifier names the bundle on other desktops; here the executable's
// own folder is the bundle.
std::string BundleResourcePath(const char* bundleID);
// The resources of the executable at that path: the "resources" folder beside
// it (the build tree), else "../share/corvalune" from its folder (an installed
// program, bin/corvalune); the folder beside it when neither exists.
std::string ResourcesBeside(const std::string& executable);

// The user's folder for application data, without a trailing slash:
// $XDG_DATA_HOME when it holds an absolute path, else ~/.local/share. Nothing
// is created.
std::string AppSupportPath();

}  // namespace iplug
