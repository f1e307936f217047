#pragma once

#include <string>

#include "app/wdl/win32_types.h"

// The user's actions on windows, as the window layer reports them to the
// dialog procedures: tests drive dialogs through these, and the GTK back end
// reaches the same paths from its widgets. Each is refused (false) for a
// handle of the wrong kind or a disabled control.
namespace wdl {

// Selects item index (in range) and sends CBN_SELCHANGE.
bool userSelectComboItem(HWND combo, int index);
// Toggles a check box, then sends BN_CLICKED.
bool userClickButton(HWND button);
// Replaces the text of an edit field, then sends EN_CHANGE.
bool userSetEditText(HWND edit, const std::string& text);
// The window's close box: WM_CLOSE.
bool userCloseWindow(HWND dialog);
// Resizes the client area within the dialog's WM_GETMINMAXINFO bounds (a
// maximised or minimised size is taken as it is) and sends WM_SIZE.
bool userResizeWindow(HWND dialog, int clientWidth, int clientHeight, WPARAM kind = SIZE_RESTORED);
// Chooses an enabled item of the dialog's menu bar.
bool userChooseMenuCommand(HWND dialog, UINT command);

}  // namespace wdl
