/*
 * Keeps menus as HMENU__ trees whose items own their submenus, and provides the calls that edit
 * them and attach them to dialogs. Items are found through findItem, by index in the given menu or
 * by command id searched depth first through submenus; each edit then calls menuEdited on the menu
 * that directly holds the item. SetMenu and DestroyMenu keep dialogs in step with the menus they
 * show, and two globals hold the application and modal-window menus for the wdl accessors.
 */
#include "app/wdl/menu.h"

#include <algorithm>
#include <cstring>

#include "app/wdl/backend.h"
#include "app/wdl/menu_model.h"
#include "app/wdl/window_model.h"

using namespace wdl::detail;

namespace {

HMENU gCurrentMenu = nullptr;
HMENU gModalMenu = nullptr;

struct Found {
    HMENU menu = nullptr;
    size_t index = 0;
};

// Answers the menu that directly holds the item and its index, or a null menu. By position only
// the given menu is indexed; by command, each submenu is searched before later items, and popup
// and separator items never match an id.
Found findItem(HMENU menu, UINT item, UINT flags) {
    if (menu == nullptr) return {};
    if (flags & MF_BYPOSITION) {
        if (item < menu->items.size()) return {menu, item};
        return {};
    }
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const auto& it = menu->items[i];
        if (it.submenu) {
            Found inner = findItem(it.submenu, item, flags);
            if (inner.menu) return inner;
        } else if (!(it.flags & MF_SEPARATOR) && it.id == item) {
            return {menu, i};
        }
    }
    return {};
}

// Keeps only the separator, grayed and checked bits; MF_POPUP turns idOrSubmenu into the owned
// submenu, and a separator keeps neither id nor text.
HMENU__::Item makeItem(UINT flags, UINT_PTR idOrSubmenu, const char* text) {
    HMENU__::Item item;
    item.flags = flags & (MF_SEPARATOR | MF_GRAYED | MF_CHECKED);
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    else if (!(flags & MF_SEPARATOR))
        item.id = static_cast<UINT>(idOrSubmenu);
    if (text != nullptr && !(flags & MF_SEPARATOR)) item.text = text;
    return item;
}

// The copy constructor duplicates the submenu pointers, so each is replaced by its own recursive
// copy; otherwise both trees would share, and later both release, the same submenus.
HMENU copyOf(HMENU menu) {
    HMENU copy = new HMENU__(*menu);
    for (auto& item : copy->items)
        if (item.submenu) item.submenu = copyOf(item.submenu);
    return copy;
}

}  // namespace

namespace wdl::detail {

// True when part is menu itself or appears anywhere among its nested submenus.
bool menuContains(HMENU menu, HMENU part) {
    if (menu == nullptr) return false;
    if (menu == part) return true;
    for (const auto& item : menu->items)
        if (item.submenu && menuContains(item.submenu, part)) return true;
    return false;
}

}  // namespace wdl::detail

HMENU CreateMenu() { return new HMENU__; }

HMENU CreatePopupMenu() {
    HMENU menu = new HMENU__;
    menu->popup = true;
    return menu;
}

// Submenus go through this same call first, so each is also cleared from the globals and detached
// from dialogs. A dialog still showing the menu loses it through SetMenu, which also shrinks its
// window by the menu bar.
BOOL DestroyMenu(HMENU menu) {
    if (menu == nullptr) return 0;
    for (auto& item : menu->items)
        if (item.submenu) DestroyMenu(item.submenu);
    if (gCurrentMenu == menu) gCurrentMenu = nullptr;
    if (gModalMenu == menu) gModalMenu = nullptr;
    for (HWND d : liveDialogs())
        if (d->menu == menu) SetMenu(d, nullptr);
    delete menu;
    return 1;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, const char* text) {
    if (menu == nullptr) return 0;
    menu->items.push_back(makeItem(flags, idOrSubmenu, text));
    menuEdited(menu);
    return 1;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* text) {
    if (menu == nullptr) return 0;
    Found at;
    // MF_BYPOSITION with -1 or a position past the end appends; by command, the new item goes
    // before the found item inside whichever submenu holds it.
    if ((flags & MF_BYPOSITION) && (position == static_cast<UINT>(-1) || position >= menu->items.size()))
        at = {menu, menu->items.size()};
    else
        at = findItem(menu, position, flags);
    if (at.menu == nullptr) return 0;
    at.menu->items.insert(at.menu->items.begin() + static_cast<long>(at.index), makeItem(flags, idOrSubmenu, text));
    menuEdited(at.menu);
    return 1;
}

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) {
    Found at = findItem(menu, item, flags);
    if (at.menu == nullptr) return 0;
    // The submenu pointer is saved before erase drops the item, and the submenu is released only
    // after the edit has been reported.
    HMENU submenu = at.menu->items[at.index].submenu;
    at.menu->items.erase(at.menu->items.begin() + static_cast<long>(at.index));
    menuEdited(at.menu);
    if (submenu) DestroyMenu(submenu);
    return 1;
}

int GetMenuItemCount(HMENU menu) { return menu ? static_cast<int>(menu->items.size()) : -1; }

HMENU GetSubMenu(HMENU menu, int position) {
    if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
    return menu->items[static_cast<size_t>(position)].submenu;
}

UINT GetMenuItemID(HMENU menu, int position) {
    if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size()))
        return static_cast<UINT>(-1);
    const auto& item = menu->items[static_cast<size_t>(position)];
    return item.submenu ? static_cast<UINT>(-1) : item.id;
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
    Found at = findItem(menu, item, flags);
    if (at.menu == nullptr) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    const std::string& text = at.menu->items[at.index].text;
    // With no buffer the full text length is answered; otherwise the copied length, so "Open" into
    // size 3 gives "Op" and 2.
    if (buffer == nullptr || size <= 0) return static_cast<int>(text.size());
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Found at = findItem(menu, item, flags);
    if (at.menu == nullptr) return static_cast<UINT>(-1);
    auto& it = at.menu->items[at.index];
    // Only the MF_GRAYED bit of flags is used; the answer is that bit's previous value on the
    // item.
    const UINT previous = it.flags & MF_GRAYED;
    it.flags = (it.flags & ~MF_GRAYED) | (flags & MF_GRAYED);
    menuEdited(at.menu);
    return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Found at = findItem(menu, item, flags);
    if (at.menu == nullptr) return static_cast<DWORD>(-1);
    auto& it = at.menu->items[at.index];
    // As in EnableMenuItem, only the MF_CHECKED bit changes and its previous value is answered.
    const DWORD previous = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    menuEdited(at.menu);
    return previous;
}

BOOL SetMenu(HWND dialog, HMENU menu) {
    HWND d = asDialog(dialog);
    if (d == nullptr) return 0;
    // The menu bar height is measured before and after, and the window's bottom edge moves by the
    // difference so the client area keeps its size: gaining a bar of height h grows the window by
    // h, losing it shrinks it by h.
    const int before = menuBarHeight(d);
    d->menu = menu;
    backend().menuChanged(d);
    const int after = menuBarHeight(d);
    if (after != before) {
        d->rect.bottom += after - before;
        backend().moved(d);
        // Size limits are reported again only when the dialog has a minimum or maximum tracking
        // size.
        if (d->hasMinTrack || d->hasMaxTrack) backend().limitsChanged(d);
    }
    return 1;
}

// A handle that asDialog rejects has no menu.
HMENU GetMenu(HWND dialog) { return asDialog(dialog) ? dialog->menu : nullptr; }

BOOL DrawMenuBar(HWND dialog) {
    if (!asDialog(dialog)) return 0;
    backend().menuChanged(dialog);
    return 1;
}

namespace wdl {

HMENU duplicateMenu(HMENU menu) { return menu ? copyOf(menu) : nullptr; }

bool menuItemIsSeparator(HMENU menu, int position) {
    if (menu == nullptr || position < 0 || position >= static_cast<int>(menu->items.size())) return false;
    return (menu->items[static_cast<size_t>(position)].flags & MF_SEPARATOR) != 0;
}

// The shortcut is stored on the item and reported through menuEdited, like every other item edit.
bool setMenuItemShortcut(HMENU menu, UINT item, UINT flags, int key, unsigned modifiers) {
    Found at = findItem(menu, item, flags);
    if (at.menu == nullptr) return false;
    at.menu->items[at.index].key = key;
    at.menu->items[at.index].modifiers = modifiers;
    menuEdited(at.menu);
    return true;
}

bool menuItemShortcut(HMENU menu, UINT item, UINT flags, int& key, unsigned& modifiers) {
    Found at = findItem(menu, item, flags);
    if (at.menu == nullptr) return false;
    key = at.menu->items[at.index].key;
    modifiers = at.menu->items[at.index].modifiers;
    return true;
}

// These only store a pointer and do not take the menu over; DestroyMenu clears whichever of them
// it matches.
HMENU currentMenu() { return gCurrentMenu; }
void setCurrentMenu(HMENU menu) { gCurrentMenu = menu; }
HMENU defaultModalWindowMenu() { return gModalMenu; }
void setDefaultModalWindowMenu(HMENU menu) { gModalMenu = menu; }

}  // namespace wdl
