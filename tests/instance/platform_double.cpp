/*
 * Carries out the platform calls against one shared PlatformDouble: the openers and the decoder
 * record each request, the file panels queue with their completions, and finishPanel later takes
 * the oldest panel and runs its completion. decodeAudio returns what the test put in place, or
 * decodeError when decodeSucceeds is false.
 */
#include "tests/instance/platform_double.h"

#include <utility>

PlatformDouble& platformDouble() {
    // A function-local static, so every test in the binary shares it and state carries over until
    // reset.
    static PlatformDouble desktop;
    return desktop;
}

bool PlatformDouble::finishPanel(const std::string& path) {
    if (panels.empty()) return false;
    // Off the list first: a completion may well open the next panel.
    Panel panel = std::move(panels.front());
    panels.erase(panels.begin());
    // A panel with an empty completion still counts as finished and returns true.
    if (panel.completion) panel.completion(path);
    return true;
}

// Pending panels are dropped here without their completions being called.
void PlatformDouble::reset() { *this = PlatformDouble(); }

namespace platform {

const std::vector<std::string>& audioExtensions() {
    static const std::vector<std::string> extensions = {"wav", "aif", "aiff", "flac", "mp3", "m4a", "caf"};
    return extensions;
}

void chooseFile(const std::string& message, const std::vector<std::string>& extensions, Completion completion) {
    platformDouble().panels.push_back({false, message, extensions, std::string(), std::move(completion)});
}

void chooseSaveFile(const std::string& message, const std::string& defaultName, const std::string& extension,
                    Completion completion) {
    platformDouble().panels.push_back({true, message, {extension}, defaultName, std::move(completion)});
}

bool decodeAudio(const std::string& path, double maxSeconds, std::vector<std::vector<float>>& channels,
                 float& sampleRate, std::string& error) {
    PlatformDouble& desktop = platformDouble();
    desktop.decodedPaths.push_back(path);
    // Overwritten on each call, so only the last limit is kept.
    desktop.decodedMaxSeconds = maxSeconds;
    if (!desktop.decodeSucceeds) {
        error = desktop.decodeError;
        return false;
    }
    channels = desktop.decodedChannels;
    sampleRate = desktop.decodedRate;
    return true;
}

void revealFolder(const std::string& path) { platformDouble().revealedFolders.push_back(path); }

void openUrl(const std::string& url) { platformDouble().openedUrls.push_back(url); }

void openFile(const std::string& path) { platformDouble().openedFiles.push_back(path); }

}  // namespace platform
