#pragma once

#include <functional>
#include <string>

// How the openers hand an address to the desktop. The application uses GIO's
// default handler; tests put a recorder in its place so that nothing is
// launched and the exact address can be checked.
namespace platform {

using UriLauncher = std::function<void(const std::string& uri)>;

// Opens uri with the desktop's default handler for it, never through a shell.
// Failures (no handler, a missing file) are dropped: the openers report nothing.
void launchUriWithGio(const std::string& uri);

// Hands uri to the launcher in place (GIO unless a test replaced it).
void launchUri(const std::string& uri);

// Puts launcher in place and returns the previous one; an empty launcher puts
// GIO back. Main thread only.
UriLauncher setUriLauncher(UriLauncher launcher);

}  // namespace platform
