#pragma once

#include <functional>
#include <string>

// How the openers hand an address to the desktop. The application uses GIO's
// default handler; tests put a recorder in its place so that nothing is
// launched and the exact address can be checked. A launcher answers whether
// a handler took the address.
namespace platform {

using UriLauncher = std::function<bool(const std::string& uri)>;

// Opens uri with the desktop's default handler for it, never through a shell;
// false when none took it (no handler for its kind, a missing file).
bool launchUriWithGio(const std::string& uri);

// Hands uri to the launcher in place (GIO unless a test replaced it); false
// when it was not opened.
bool launchUri(const std::string& uri);

// Puts launcher in place and returns the previous one; an empty launcher puts
// GIO back. Main thread only.
UriLauncher setUriLauncher(UriLauncher launcher);

}  // namespace platform
