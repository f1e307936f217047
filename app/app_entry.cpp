#include "app/app_entry.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/app_host.h"
#include "app/command_line.h"
#include "app/main_menu.h"
#include "app/resource_ids.h"
#include "app/wdl/app_main.h"
#include "app/wdl/menu.h"
#include "app/wdl/window.h"

namespace {

using iplug::IPlugAPPHost;

void start() {
    IPlugAPPHost* host = IPlugAPPHost::Create();
    if (!gScreenshotPath.empty()) {
        // A screenshot needs no devices.
        host->screenshotPath = gScreenshotPath;
        host->noIO = true;
    } else if (gNoIO) {
        host->noIO = true;
    }
    host->Init();
    // Audio runs before any window exists.
    host->TryToChangeAudio();
}

void createMainWindow() {
    HMENU menu = BuildWindowMenu(wdl::currentMenu());
    HWND window = CreateDialog(nullptr, MAKEINTRESOURCE(res::kMainDialog), nullptr, IPlugAPPHost::MainDlgProc);
    if (window == nullptr) {
        DestroyMenu(menu);
        return;
    }
    if (menu == nullptr) return;
    SetMenu(window, menu);
    wdl::setDefaultModalWindowMenu(menu);
    // The menu bar came after the window was sized: fit the whole window to
    // the screen again.
    RECT placed;
    if (IPlugAPPHost::sInstance && GetWindowRect(window, &placed))
        IPlugAPPHost::sInstance->SetMainWindowRect({placed.left, placed.top, placed.right, placed.bottom});
}

// Return and Escape without modifiers go straight to a focused web view, so
// that the page gets them rather than the dialog handling of OK and Cancel.
// In a dialog of controls (Preferences) a focused button takes Return and
// presses itself; anything else leaves both to OK and Cancel (a list box
// would take Return to open itself, and nothing there takes Escape).
bool keyForView(GtkWidget* view, const GdkEventKey* event) {
    if (view == nullptr || event == nullptr || event->type != GDK_KEY_PRESS) return false;
    const guint modifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;
    if (event->state & modifiers) return false;
    const guint32 key = gdk_keyval_to_unicode(event->keyval);
    constexpr guint32 kReturn = 13;
    constexpr guint32 kEscape = 27;
    if (WEBKIT_IS_WEB_VIEW(view)) return key == kReturn || key == kEscape;
    // A list box's focus is the button inside it that opens its list.
    return key == kReturn && GTK_IS_BUTTON(view) && gtk_widget_get_ancestor(view, GTK_TYPE_COMBO_BOX) == nullptr;
}

}  // namespace

INT_PTR SWELLAppMain(int code, INT_PTR parm1, INT_PTR parm2) {
    switch (code) {
        case wdl::kAppMainLoad:
            start();
            return 0;
        case wdl::kAppMainLaunched:
            createMainWindow();
            return 0;
        case wdl::kAppMainDestroy:
            if (gHWND) DestroyWindow(gHWND);
            return 0;
        case wdl::kAppMainCommand:
            if (gHWND && LOWORD(static_cast<uintptr_t>(parm1)) != 0)
                SendMessage(gHWND, WM_COMMAND, LOWORD(static_cast<uintptr_t>(parm1)), 0);
            return 0;
        case wdl::kAppMainKeyDown:
            return keyForView(reinterpret_cast<GtkWidget*>(parm1), reinterpret_cast<const GdkEventKey*>(parm2)) ? 1
                                                                                                              : 0;
        default:
            return 0;
    }
}
