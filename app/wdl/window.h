#pragma once

#include <string>
#include <vector>

#include "app/wdl/dialog_resource.h"
#include "app/wdl/win32_types.h"

// Windows, dialogs and their controls. Every window is a dialog built from a
// registered template; its controls are child windows addressed by id. All
// calls belong to the main thread.
//
// Messages to a dialog go to its procedure. A message the procedure leaves
// unhandled (answers 0) gets the default treatment: a close request becomes
// the Cancel command (IDCANCEL). Messages to a control are answered by the
// control itself; changing a control from code never sends a notification,
// only the user's actions do (see user_input.h).

// Builds the dialog of the template resource, sends it WM_INITDIALOG with
// param and returns it hidden (the procedure shows it). The parent owns it:
// it is destroyed with the parent. Null when there is no such template.
HWND CreateDialogParam(HINSTANCE instance, const char* resource, HWND parent, DLGPROC proc, LPARAM param);
inline HWND CreateDialog(HINSTANCE instance, const char* resource, HWND parent, DLGPROC proc) {
    return CreateDialogParam(instance, resource, parent, proc, 0);
}
// Builds, shows and runs the dialog modally until EndDialog, then destroys it
// and returns what EndDialog was given; -1 when the dialog cannot be made or
// is destroyed without EndDialog.
INT_PTR DialogBoxParam(HINSTANCE instance, const char* resource, HWND parent, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBox(HINSTANCE instance, const char* resource, HWND parent, DLGPROC proc) {
    return DialogBoxParam(instance, resource, parent, proc, 0);
}
// Ends a modal dialog with result; a modeless one is hidden and keeps the
// result (wdl::dialogResult).
BOOL EndDialog(HWND dialog, INT_PTR result);
// Destroys owned dialogs first, sends WM_DESTROY, kills the window's timers
// and releases the window and its controls.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
// A control's dialog, or a dialog's owner.
HWND GetParent(HWND window);

// A dialog's title, a control's text; the text of a combo box is its
// selected item's.
BOOL SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
int GetWindowTextLength(HWND window);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);

BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);

BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);

// A dialog's window rectangle is in screen pixels and includes its menu bar;
// the client area is what lies below the menu bar. A control's window
// rectangle is in its dialog's client coordinates.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
// Resizing a dialog sends it WM_SIZE with the new client size.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

// Only GWLP_USERDATA.
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND window, int index);

namespace wdl {

// The thickness of the frame the desktop draws around a dialog's window
// rectangle, side by side (left, top, right, bottom); false when the desktop
// does not say. Moving a dialog places its window rectangle, not that frame.
bool frameExtents(HWND dialog, RECT& extents);

// What a window is: nothing for a dialog (and for a handle that is no window).
bool isDialog(HWND window);
bool controlKind(HWND window, ControlKind& kind);
// The items of a combo box, in order.
std::vector<std::string> comboTexts(HWND combo);
// What EndDialog gave a dialog; false while it has not ended.
bool dialogResult(HWND dialog, INT_PTR& result);
// The live top-level dialogs, oldest first.
std::vector<HWND> dialogs();

}  // namespace wdl
