#pragma once

#include <string>
#include <vector>

namespace platform {

// One open or save panel as the desktop is asked to show it.
struct FilePanelRequest {
    bool save = false;                    // a save panel; otherwise an open panel for one existing file
    std::string message;                  // shown as the panel's title
    std::vector<std::string> extensions;  // the file types offered, without dot; empty allows every file
    std::string defaultName;              // the file name a save panel proposes
    std::string folder;                   // the folder the panel starts in
};

}  // namespace platform
