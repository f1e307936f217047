/*
 * Fills the two global options in one pass over the arguments. A null argument is skipped, and a
 * null path after the option gives an empty path.
 */
#include "app/command_line.h"

#include <cstring>

std::string gScreenshotPath;
bool gNoIO = false;

void ReadCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) continue;
        if (std::strcmp(arg, "--screenshot") == 0 && i + 1 < argc) {
            gScreenshotPath = argv[i + 1] ? argv[i + 1] : "";
            ++i;
        } else if (std::strcmp(arg, "--no-io") == 0) {
            gNoIO = true;
        }
    }
}
