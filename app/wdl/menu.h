#pragma once

#include "app/wdl/win32_types.h"

// Menus with command ids. A dialog shows its menu as a menu bar above the
// client area; choosing an item goes to the application entry as a command
// (code kAppMainCommand, see app_main.h) or, without one, to the dialog as
// WM_COMMAND with the id. Edits of a menu show at once wherever it is shown.

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Releases the menu and its submenus.
BOOL DestroyMenu(HMENU menu);
// flags: MF_STRING (idOrSubmenu is the command id), MF_POPUP (idOrSubmenu is
// an HMENU the menu takes over), MF_SEPARATOR; with MF_GRAYED or MF_CHECKED.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* text);
// Inserts before the item at position (MF_BYPOSITION; -1 appends) or before
// the item with that command (MF_BYCOMMAND, searched in submenus too).
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* text);
// Deletes the item at position (MF_BYPOSITION) or the first item with that
// command, searched depth first through the submenus (MF_BYCOMMAND); a
// deleted submenu is released.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
// -1 for a null menu.
int GetMenuItemCount(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
// The command of the item at position; (UINT)-1 for a submenu or a position
// out of range, 0 for a separator.
UINT GetMenuItemID(HMENU menu, int position);
// The item's text (with MF_BYPOSITION or MF_BYCOMMAND); its length.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
// Previous state (MF_GRAYED or MF_ENABLED), or (UINT)-1 when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Gives the dialog a menu bar; the window grows by the menu bar so that the
// client area keeps its size. The dialog does not take the menu over.
BOOL SetMenu(HWND dialog, HMENU menu);
HMENU GetMenu(HWND dialog);
BOOL DrawMenuBar(HWND dialog);

namespace wdl {

// A deep copy with its own submenus.
HMENU duplicateMenu(HMENU menu);
bool menuItemIsSeparator(HMENU menu, int position);
// Gives an item (MF_BYPOSITION or MF_BYCOMMAND) a shortcut: a key such as 'S'
// with modifiers FCONTROL, FSHIFT and FALT (Control stands for the platform's
// command key). False when there is no such item.
bool setMenuItemShortcut(HMENU menu, UINT item, UINT flags, int key, unsigned modifiers);
bool menuItemShortcut(HMENU menu, UINT item, UINT flags, int& key, unsigned& modifiers);
// The application's main menu, kept for the application to copy; the layer
// shows it nowhere by itself.
HMENU currentMenu();
void setCurrentMenu(HMENU menu);
// The menu meant for modal windows; kept, but GTK dialogs show no menu bar.
HMENU defaultModalWindowMenu();
void setDefaultModalWindowMenu(HMENU menu);

}  // namespace wdl
