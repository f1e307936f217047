#include "app/platform/file_panels.h"

#include <glib.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

PanelPresenter& presenterInPlace() {
    static PanelPresenter presenter;
    return presenter;
}

// Hands path to completion on a later turn of the main loop. The default main
// context belongs to the main thread, and the panel's caller has returned by
// the time it runs.
void postToMainLoop(Completion completion, std::string path) {
    struct Call {
        Completion completion;
        std::string path;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            Call* call = static_cast<Call*>(data);
            if (call->completion) call->completion(std::move(call->path));
            return G_SOURCE_REMOVE;
        },
        new Call{std::move(completion), std::move(path)}, [](gpointer data) { delete static_cast<Call*>(data); });
}

// Keeps the caller's completion until the panel has answered and makes sure it
// runs exactly once: a second answer is ignored, and a panel that went away
// without answering counts as cancelled.
class CompletionRelay {
public:
    explicit CompletionRelay(Completion completion) : completion(std::move(completion)) {}
    CompletionRelay(const CompletionRelay&) = delete;
    CompletionRelay& operator=(const CompletionRelay&) = delete;
    ~CompletionRelay() { deliver(std::string()); }

    void deliver(std::string path) {
        if (delivered.exchange(true)) return;
        postToMainLoop(std::move(completion), std::move(path));
    }

private:
    Completion completion;
    std::atomic<bool> delivered{false};
};

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Only plain extensions become file types: anything else (empty, a dot, glob
// characters) has no type and is left out, as a type lookup would leave it.
bool isPlainExtension(const std::string& extension) {
    if (extension.empty()) return false;
    for (char c : extension)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::vector<std::string> plainExtensions(const std::vector<std::string>& extensions) {
    std::vector<std::string> kept;
    for (const std::string& extension : extensions)
        if (isPlainExtension(extension)) kept.push_back(extension);
    return kept;
}

bool endsWithExtension(const std::string& path, const std::string& extension) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() <= extension.size()) return false;
    const size_t dot = name.size() - extension.size() - 1;
    if (name[dot] != '.') return false;
    for (size_t i = 0; i < extension.size(); ++i)
        if (lowerAscii(name[dot + 1 + i]) != lowerAscii(extension[i])) return false;
    return true;
}

std::string homeFolder() {
    const char* home = g_get_home_dir();
    return home ? home : "";
}

void present(const FilePanelRequest& request, Completion finish) {
    const PanelPresenter& presenter = presenterInPlace();
    if (presenter)
        presenter(request, std::move(finish));
    else
        presentWithGtk(request, std::move(finish));
}

}  // namespace

PanelPresenter setPanelPresenter(PanelPresenter presenter) {
    return std::exchange(presenterInPlace(), std::move(presenter));
}

void chooseFile(const std::string& message, const std::vector<std::string>& extensions, Completion completion) {
    FilePanelRequest request;
    request.message = message;
    request.extensions = plainExtensions(extensions);
    request.folder = homeFolder();
    auto relay = std::make_shared<CompletionRelay>(std::move(completion));
    present(request, [relay](std::string path) { relay->deliver(std::move(path)); });
}

void chooseSaveFile(const std::string& message, const std::string& defaultName, const std::string& extension,
                    Completion completion) {
    FilePanelRequest request;
    request.save = true;
    request.message = message;
    if (isPlainExtension(extension)) request.extensions = {extension};
    // A proposed name is a name, not a place: folders in it are dropped.
    const size_t slash = defaultName.find_last_of('/');
    request.defaultName = slash == std::string::npos ? defaultName : defaultName.substr(slash + 1);
    request.folder = homeFolder();
    auto relay = std::make_shared<CompletionRelay>(std::move(completion));
    const std::string required = request.extensions.empty() ? std::string() : extension;
    present(request, [relay, required](std::string path) {
        // The panel is restricted to the extension: a name typed without it
        // gets it, as the desktop's own save panels do.
        if (!path.empty() && !required.empty() && !endsWithExtension(path, required)) path += "." + required;
        relay->deliver(std::move(path));
    });
}

}  // namespace platform
