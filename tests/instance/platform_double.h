#pragma once

#include <string>
#include <vector>

#include "instance/platform.h"

// The desktop as the instance's tests see it: the openers record what they were
// asked to open, the panels remember what they showed and hold their
// completions until the test finishes them with a path of its choosing (or ""
// for a cancel), and the decoder hands back whatever the test put in place.
struct PlatformDouble {
    struct Panel {
        bool save = false;
        std::string message;
        std::vector<std::string> extensions;  // the one save extension for a save panel
        std::string defaultName;
        platform::Completion completion;
    };

    std::vector<std::string> openedUrls;
    std::vector<std::string> openedFiles;
    std::vector<std::string> revealedFolders;
    std::vector<Panel> panels;  // shown and not finished yet, oldest first

    std::vector<std::string> decodedPaths;  // every path decodeAudio was asked for
    double decodedMaxSeconds = 0;           // the limit of the last of them
    bool decodeSucceeds = false;
    std::vector<std::vector<float>> decodedChannels;
    float decodedRate = 0;
    std::string decodeError = "The file could not be opened as audio.";

    // Finishes the oldest open panel with `path` ("" cancels), as the desktop
    // would on a later turn of the main loop. False when no panel is open.
    bool finishPanel(const std::string& path);

    // Back to no records, no panels and a decoder that fails.
    void reset();
};

// The one desktop of the test binary; tests reset it before use.
PlatformDouble& platformDouble();
