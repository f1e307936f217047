#pragma once

#include "app/wdl/win32_types.h"

// The application entry of the window layer: the program hands the layer one
// procedure, which the layer calls on the main thread as the application
// starts, runs and ends.
namespace wdl {

using AppMainProc = INT_PTR (*)(int code, INT_PTR parm1, INT_PTR parm2);

// The application has set up, before launching finishes.
inline constexpr int kAppMainLoad = 1;
// Launching has finished: time to make the menus and the main window.
inline constexpr int kAppMainLaunched = 2;
// The application terminates.
inline constexpr int kAppMainDestroy = 3;
// A menu item was chosen: parm1 is its command id.
inline constexpr int kAppMainCommand = 153;
// A key press is about to go to a dialog: parm1 is the GtkWidget* that has
// the focus, parm2 the GdkEventKey*. Answering nonzero lets the key go to that
// widget as it is, skipping the dialog's own Return (OK) and Escape (Cancel)
// handling.
inline constexpr int kAppMainKeyDown = 256;

void setAppMainProc(AppMainProc proc);
AppMainProc appMainProc();

// Starts GTK with the program's arguments and the GTK back end, calls proc with
// kAppMainLoad and then kAppMainLaunched, runs the main loop until
// terminateApplication (also on SIGINT and SIGTERM), then calls proc with
// kAppMainDestroy. Answers 0, or 1 when GTK cannot start (no display).
int runApplication(int argc, char** argv, AppMainProc proc);
// Ends the main loop of runApplication once control returns to it; before
// the loop runs, it keeps the loop from starting.
void terminateApplication();

}  // namespace wdl
