// The desktop services of the instance for a program without a desktop: no
// panels, no browser, and no decoder beyond the instance's own WAV reader,
// which reads every factory sample.

#include "instance/platform.h"

namespace platform {

const std::vector<std::string>& audioExtensions() {
    static const std::vector<std::string> extensions = {"wav"};
    return extensions;
}

void chooseFile(const std::string&, const std::vector<std::string>&, Completion completion) {
    if (completion) completion(std::string());
}

void chooseSaveFile(const std::string&, const std::string&, const std::string&, Completion completion) {
    if (completion) completion(std::string());
}

bool decodeAudio(const std::string&, double, std::vector<std::vector<float>>&, float&, std::string& error) {
    error = "The file's audio format could not be read.";
    return false;
}

void revealFolder(const std::string&) {}

void openUrl(const std::string&) {}

void openFile(const std::string&) {}

}  // namespace platform
