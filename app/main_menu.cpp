/*
 * Builds the menu bar of four popups (application, File, Debug, Help) and makes the main window's
 * menu from a copy of it. BuildWindowMenu finds the File and Debug menus by position, so
 * reordering the popups in BuildMainInterfaceMenu changes what it trims.
 */
#include "app/main_menu.h"

#include <initializer_list>

#include "app/resource_ids.h"
#include "app/wdl/menu.h"

namespace {

// Commands of the shipped menu that this program has no use for.
constexpr UINT kCmdLiveEdit = 40025;
constexpr UINT kCmdShowBounds = 40026;
constexpr UINT kCmdShowDrawn = 40027;
constexpr UINT kCmdShowFps = 40028;

// Walks back from the last item and stops at the first one that is not a separator; an empty menu
// starts at -1 and is left alone. In File, removing Preferences and Quit leaves only the
// separator, which this then removes.
void deleteTrailingSeparators(HMENU menu) {
    for (int last = GetMenuItemCount(menu) - 1; last >= 0 && wdl::menuItemIsSeparator(menu, last); --last)
        DeleteMenu(menu, static_cast<UINT>(last), MF_BYPOSITION);
}

}  // namespace

HMENU BuildMainInterfaceMenu() {
    HMENU app = CreatePopupMenu();
    AppendMenu(app, MF_STRING, res::kCmdAbout, "&About Corvalune");
    AppendMenu(app, MF_SEPARATOR, 0, nullptr);
    AppendMenu(app, MF_STRING, res::kCmdPreferences, "&Preferences...");
    AppendMenu(app, MF_SEPARATOR, 0, nullptr);
    AppendMenu(app, MF_STRING, res::kCmdScreenshot, "Save &Screenshot");
    AppendMenu(app, MF_SEPARATOR, 0, nullptr);
    AppendMenu(app, MF_STRING, res::kCmdQuit, "&Quit Corvalune");

    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, res::kCmdPreferences, "&Preferences...");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, res::kCmdQuit, "&Quit");

    HMENU debug = CreatePopupMenu();
    AppendMenu(debug, MF_STRING, kCmdLiveEdit, "Live Edit Mode");
    AppendMenu(debug, MF_STRING, kCmdShowBounds, "Show Control Bounds");
    AppendMenu(debug, MF_STRING, kCmdShowDrawn, "Show Drawn Area");
    AppendMenu(debug, MF_STRING, kCmdShowFps, "Show FPS");

    HMENU help = CreatePopupMenu();
    AppendMenu(help, MF_STRING, res::kCmdHelp, "Corvalune &Help");

    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(app), "&Corvalune");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(debug), "&Debug");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    return bar;
}

HMENU BuildWindowMenu(HMENU mainMenu) {
    HMENU menu = wdl::duplicateMenu(mainMenu);
    if (menu == nullptr) return nullptr;

    // Position 1 is File only while the copy still has all four popups.
    if (HMENU file = GetSubMenu(menu, 1)) {
        DeleteMenu(file, res::kCmdQuit, MF_BYCOMMAND);
        DeleteMenu(file, res::kCmdPreferences, MF_BYCOMMAND);
        deleteTrailingSeparators(file);
    }
    // With File gone, Debug moves up into position 1, and the block below depends on that.
    DeleteMenu(menu, 1, MF_BYPOSITION);

    wdl::setMenuItemShortcut(menu, res::kCmdScreenshot, MF_BYCOMMAND, 'S', FCONTROL | FSHIFT);

    if (HMENU second = GetSubMenu(menu, 1)) {
        for (UINT command : {kCmdLiveEdit, kCmdShowFps, kCmdShowBounds, kCmdShowDrawn})
            DeleteMenu(second, command, MF_BYCOMMAND);
        deleteTrailingSeparators(second);
        // Debug holds only the four commands removed above, so it ends up empty and this leaves
        // just the application and Help menus.
        if (GetMenuItemCount(second) == 0) DeleteMenu(menu, 1, MF_BYPOSITION);
    }
    return menu;
}
