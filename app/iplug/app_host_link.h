#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace iplug {

// A window rectangle in screen pixels, y growing downwards.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// What the standalone adapter needs from the application host that owns it:
// the MIDI output port and the main window. The host implements it and passes
// itself in the InstanceInfo.
class IPlugAPPHostLink {
public:
    virtual ~IPlugAPPHostLink() = default;
    // Audio thread: sends the bytes to the MIDI output object at once. False
    // when the host has no MIDI output object.
    virtual bool SendMidiOutput(const uint8_t* bytes, size_t size) = 0;
    // Main thread: the main window's outer and client rectangles; false while
    // there is no main window.
    virtual bool GetMainWindowRects(WindowRect& window, WindowRect& client) = 0;
    // Main thread: moves and sizes the main window's outer rectangle.
    virtual void SetMainWindowRect(const WindowRect& window) = 0;
    // Main thread: why the audio stream has stopped, one sentence for the
    // player; empty while it runs (or was never asked to).
    virtual std::string AudioStopReason() { return {}; }
};

}  // namespace iplug
