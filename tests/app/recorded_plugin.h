#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/corvalune_plugin.h"
#include "app/iplug/app_host_link.h"
#include "tests/instance/temp_folder.h"

// Stands in for the application host: keeps what the adapter sends to the MIDI
// output and plays a main window whose frame adds a fixed border to its client
// area.
class RecordingAppHost : public iplug::IPlugAPPHostLink {
public:
    bool SendMidiOutput(const uint8_t* bytes, size_t size) override {
        sent.emplace_back(bytes, bytes + size);
        return true;
    }
    bool GetMainWindowRects(iplug::WindowRect& outer, iplug::WindowRect& inner) override {
        if (!hasWindow) return false;
        outer = window;
        inner = {0, 0, window.Width() - 2 * border, window.Height() - titleBar - border};
        return true;
    }
    void SetMainWindowRect(const iplug::WindowRect& outer) override {
        window = outer;
        ++moves;
    }
    std::string AudioStopReason() override { return stopReason; }

    std::vector<std::vector<uint8_t>> sent;
    bool hasWindow = true;
    int border = 4;
    int titleBar = 30;
    iplug::WindowRect window{100, 50, 100 + 1540 + 8, 50 + 968 + 34};
    int moves = 0;
    std::string stopReason;  // empty: the audio stream runs
};

// The plug-in with the page replaced by a record of every script it is sent.
class RecordedCorvalune : public Corvalune {
public:
    using Corvalune::Corvalune;
    void EvaluateJavaScript(std::string_view script) override { page.emplace_back(script); }
    corvalune::Instance::Host& host() { return instance.host; }

    std::vector<std::string> page;
};

// Points XDG_DATA_HOME at a fresh folder while it lives, so that no test
// touches a real home folder.
class TempDataHome {
public:
    TempDataHome() {
        if (const char* old = std::getenv("XDG_DATA_HOME")) previous = old, hadPrevious = true;
        setenv("XDG_DATA_HOME", folder.path.c_str(), 1);
    }
    ~TempDataHome() {
        if (hadPrevious) setenv("XDG_DATA_HOME", previous.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    TempFolder folder;

private:
    std::string previous;
    bool hadPrevious = false;
};
