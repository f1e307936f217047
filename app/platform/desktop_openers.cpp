#include <gio/gio.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/platform/uri_launcher.h"
#include "app/wdl/message_box.h"
#include "app/wdl/window.h"
#include "instance/platform.h"

namespace platform {

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// RFC 3986 allows only these characters, plus "%" with two hex digits. GLib's
// own check lets spaces, quotes and raw UTF-8 through, which a desktop handler
// would then guess about; such a text is not a well-formed address.
bool usesAddressCharacters(const std::string& text) {
    static constexpr std::string_view allowed =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
            i += 2;
        } else if (allowed.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool isWellFormedAddress(const std::string& text) {
    // g_uri_is_valid wants an absolute address: a scheme, then the rest.
    return !text.empty() && usesAddressCharacters(text) && g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr);
}

// The file address of a path, or "" for a path that names no file. A path with
// a NUL byte would name a different file once it reaches C, so it names none.
std::string fileAddress(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    std::string address = uri ? uri : "";
    g_free(uri);
    g_object_unref(file);
    return address;
}

// Where nothing on the desktop takes an address (a machine without a web
// browser, say), the player is told what was to be opened and where it is,
// so that it can be opened by hand: the manual's page, a folder, a site.
void tellNotOpened(const std::string& what, const std::string& where) {
    const std::vector<HWND> open = wdl::dialogs();
    const std::string text = "No program on this computer is set to open " + what + ":\n\n" + where +
                             "\n\nOpen it with a program of your choice.";
    MessageBox(open.empty() ? nullptr : open.front(), text.c_str(), "Corvalune", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

void revealFolder(const std::string& path) {
    // A folder's default handler is the file browser, which then shows it.
    const std::string address = fileAddress(path);
    if (!address.empty() && !launchUri(address)) tellNotOpened("this folder", path);
}

void openUrl(const std::string& url) {
    if (isWellFormedAddress(url) && !launchUri(url)) tellNotOpened("this address", url);
}

void openFile(const std::string& path) {
    const std::string address = fileAddress(path);
    if (!address.empty() && !launchUri(address)) tellNotOpened("this file", path);
}

}  // namespace platform
