#pragma once

#include "app/wdl/win32_types.h"

// Periodic timers on the main thread; they keep firing while a modal dialog,
// a message box or a menu is open. A timer with a procedure calls it; one
// without sends WM_TIMER with its id to its window.

// Starts or restarts (same window and id) a timer of period milliseconds and
// returns its id; without a window a new id is chosen. 0 when the window is
// not a dialog.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// Milliseconds since the layer's first use (a headless back end counts its own time).
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
