#include "instance/platform.h"

namespace platform {

const std::vector<std::string>& audioExtensions() {
    // A function-local static: built once, safely, whichever thread asks first.
    static const std::vector<std::string> extensions = {"wav", "aif", "aiff", "flac", "mp3", "m4a", "caf"};
    return extensions;
}

}  // namespace platform
