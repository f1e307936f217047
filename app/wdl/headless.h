#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/wdl/win32_types.h"

// The headless back end: windows exist only in memory. Tests drive dialogs
// with SendMessage and the user actions of user_input.h, move time on to fire
// timers, script the answers of message boxes and play the user of modal
// dialogs. It is the active back end until another is chosen.
namespace wdl::headless {

// Makes the headless back end the active one; refused (false) while any
// window exists.
bool use();
bool active();
// Destroys every window and timer, forgets the scripted answers, the modal
// handler and the message-box log, and sets the time to 0.
void reset();

// A menu bar takes this many pixels of a dialog's window height.
inline constexpr int kMenuBarHeight = 20;
// The screen size GetSystemMetrics reports (1920 x 1080 at start).
void setScreenSize(int width, int height);
// The part of the screen a panel leaves to windows (the whole screen at start
// and whenever the screen size is set).
void setWorkArea(const RECT& area);
// The frame a window manager would draw around every dialog; none said at
// start (wdl::frameExtents answers false).
void setFrameExtents(const RECT& extents);

// Time in milliseconds; advancing fires every timer that falls due, in order.
uint64_t now();
void advanceTime(uint64_t milliseconds);

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = 0;
};
// Each box takes the oldest scripted answer; without one it answers its first
// button (IDOK, or IDYES for the Yes/No kinds).
void pushMessageBoxAnswer(int answer);
const std::vector<MessageBoxRecord>& messageBoxes();

// Plays the user while a modal dialog runs: called once the dialog is shown.
// When the dialog has not ended when the handler returns (or there is no
// handler), the user closes it (WM_CLOSE).
void setModalHandler(std::function<void(HWND dialog)> handler);

}  // namespace wdl::headless
