#pragma once

#include <string>
#include <vector>

#include "app/wdl/dialog_resource.h"
#include "app/wdl/win32_types.h"

// The in-memory model behind every window handle. Both back ends share it: it
// is the truth about texts, lists, selections and states, and the GTK back end
// mirrors it into widgets and reports the user's actions back into it.
// Internal to the window layer.

struct HWND__ {
    struct Item {
        std::string text;
        LPARAM data = 0;
    };

    bool dialog = false;
    wdl::ControlKind kind = wdl::ControlKind::Label;  // controls only
    int id = 0;                                        // template id or control id
    HWND parent = nullptr;                             // owner of a dialog, dialog of a control
    std::vector<HWND> controls;
    std::string text;
    DLGPROC proc = nullptr;
    LONG_PTR userData = 0;

    std::vector<Item> items;  // combo box
    int selection = -1;
    UINT check = 0;  // check box
    bool enabled = true;
    bool visible = false;

    RECT rect;  // dialog: window rectangle on screen; control: in the client area
    bool placed = false;  // a dialog's position was set; otherwise the desktop places it
    unsigned flags = 0;
    HMENU menu = nullptr;
    bool hasMinTrack = false;
    bool hasMaxTrack = false;
    POINT minTrack;  // client-area bounds for the user's resizing
    POINT maxTrack;

    bool modal = false;
    bool ended = false;
    INT_PTR result = -1;
    bool destroying = false;

    void* native = nullptr;  // the back end's widgets
};

namespace wdl::detail {

bool live(HWND window);
HWND asDialog(HWND window);  // the window when it is a live dialog, else null
HWND findControl(HWND dialog, int id);
// The live top-level dialogs, oldest first.
std::vector<HWND> liveDialogs();

// Keeps destroyed windows allocated while any procedure may still be running
// with their handles on its stack; they are released when the outermost
// dispatch ends.
class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

LRESULT callProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// WM_COMMAND to the control's dialog with the control's id and the code.
void notify(HWND control, WORD code);
// What the menu bar adds to the height of a dialog's window over its client area.
int menuBarHeight(HWND dialog);
// The user resized the dialog to a client area of width x height.
void clientResized(HWND dialog, int width, int height, WPARAM kind);
// Menus shown by any dialog that contains menu changed.
void menuEdited(HMENU menu);
bool menuContains(HMENU menu, HMENU part);
// A menu item was chosen in the dialog's menu bar.
void menuCommand(HWND dialog, UINT command);
// The user changed a control whose widget already shows the change.
void comboPicked(HWND combo, int index);
void buttonClicked(HWND button);
void checkToggled(HWND checkBox, bool checked);
void editTyped(HWND edit, const std::string& text);
// Kills every timer of the window.
void killTimers(HWND window);
// Destroys every window and timer (back-end switch, test reset).
void destroyEverything();

}  // namespace wdl::detail
