#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/wdl/dialog_resource.h"
#include "app/wdl/win32_types.h"

// What a back end does for the window layer's shared model. Internal to the
// window layer; the model calls it after every change it makes.
namespace wdl::detail {

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;  // milliseconds
    TIMERPROC proc = nullptr;
    uint64_t serial = 0;  // unique for every start
    uint64_t due = 0;     // headless time of the next firing
    unsigned source = 0;  // GLib source
};

class Backend {
public:
    virtual ~Backend() = default;
    // A dialog and its controls exist in the model; build what shows them.
    virtual void created(HWND dialog) = 0;
    virtual void destroying(HWND dialog) = 0;
    // Text, list, selection, check, enabled or visible state changed.
    virtual void changed(HWND window) = 0;
    // The window rectangle changed.
    virtual void moved(HWND window) = 0;
    virtual void menuChanged(HWND dialog) = 0;
    virtual void limitsChanged(HWND dialog) = 0;
    virtual int menuBarHeight(HWND dialog) = 0;
    // Returns once the dialog has ended or is destroyed.
    virtual void runModal(HWND dialog) = 0;
    virtual void endModal(HWND dialog) = 0;
    virtual void timerStarted(Timer& timer) = 0;
    virtual void timerStopped(Timer& timer) = 0;
    virtual int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    virtual void screenSize(int& width, int& height) = 0;
    // The smallest size in pixels at which the back end draws a control of
    // that kind and text (a group box: its title); false when it draws
    // nothing, and the template's units stay as they are.
    virtual bool minimumSize(ControlKind kind, const std::string& text, int& width, int& height) = 0;
    // The part of the screen windows may use (without the desktop's panels);
    // the whole screen unless the back end knows better.
    // How thick the frame is that the desktop's window manager draws around
    // a dialog (title bar, borders) on each side; false when it does not say.
    virtual bool frameExtents(HWND /*dialog*/, RECT& /*extents*/) { return false; }
    virtual RECT workArea() {
        int width = 0;
        int height = 0;
        screenSize(width, height);
        return RECT{0, 0, width, height};
    }
};

Backend& backend();
// Switches back ends; refused (false) while any window exists.
bool setBackend(Backend* backend);

// Runs a timer's procedure or sends its WM_TIMER; false when the timer no
// longer exists afterwards.
bool fireTimer(uint64_t serial);
std::vector<Timer*> allTimers();

}  // namespace wdl::detail
