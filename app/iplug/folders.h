#pragma once

#include <string>

namespace iplug {

// The resources that ship with the program: the "resources" folder beside the
// executable. The bundle identifier names the bundle on other desktops; here
// the executable's own folder is the bundle.
std::string BundleResourcePath(const char* bundleID);

// The user's folder for application data, without a trailing slash:
// $XDG_DATA_HOME when it holds an absolute path, else ~/.local/share. Nothing
// is created.
std::string AppSupportPath();

}  // namespace iplug
