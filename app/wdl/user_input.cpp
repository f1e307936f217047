/*
 * Carries the user's actions into the window model and on to the dialog procedures as
 * notifications. The wdl functions check the handle's kind and enabled state, update the model,
 * tell the back end through changed, then notify. The detail functions are called with a state the
 * widget already holds; they update the model and notify without calling changed, and they do not
 * check enabled state. They check kind only for combo boxes.
 */
#include "app/wdl/user_input.h"

#include <algorithm>

#include "app/wdl/backend.h"
#include "app/wdl/menu.h"
#include "app/wdl/menu_model.h"
#include "app/wdl/window.h"
#include "app/wdl/window_model.h"

namespace wdl {

using namespace detail;

namespace {

// Yields the handle only for a live, enabled control of the given kind; a dialog is refused even
// if its kind matches.
HWND control(HWND window, ControlKind kind) {
    return live(window) && !window->dialog && window->kind == kind && window->enabled ? window : nullptr;
}

bool isButton(HWND w) {
    return live(w) && !w->dialog && w->enabled &&
           (w->kind == ControlKind::Button || w->kind == ControlKind::DefaultButton ||
            w->kind == ControlKind::CheckBox);
}

// Searches submenus depth first. Only leaf flags are checked, so a separator or grayed command
// never matches, but the items of a grayed popup are still searched.
const HMENU__::Item* findEnabledCommand(HMENU menu, UINT command) {
    if (menu == nullptr) return nullptr;
    for (const auto& item : menu->items) {
        if (item.submenu) {
            if (const auto* found = findEnabledCommand(item.submenu, command)) return found;
        } else if (!(item.flags & (MF_SEPARATOR | MF_GRAYED)) && item.id == command) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

bool userSelectComboItem(HWND combo, int index) {
    HWND c = control(combo, ControlKind::ComboBox);
    if (c == nullptr || index < 0 || index >= static_cast<int>(c->items.size())) return false;
    c->selection = index;
    backend().changed(c);
    notify(c, CBN_SELCHANGE);
    return true;
}

bool userClickButton(HWND button) {
    if (!isButton(button)) return false;
    if (button->kind == ControlKind::CheckBox) {
        // Any check value other than checked, such as 2, becomes checked.
        button->check = button->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        backend().changed(button);
    }
    notify(button, BN_CLICKED);
    return true;
}

bool userSetEditText(HWND edit, const std::string& text) {
    HWND e = control(edit, ControlKind::Edit);
    if (e == nullptr) return false;
    e->text = text;
    backend().changed(e);
    notify(e, EN_CHANGE);
    return true;
}

bool userCloseWindow(HWND dialog) {
    if (!asDialog(dialog)) return false;
    SendMessage(dialog, WM_CLOSE, 0, 0);
    return true;
}

bool userResizeWindow(HWND dialog, int clientWidth, int clientHeight, WPARAM kind) {
    HWND d = asDialog(dialog);
    if (d == nullptr) return false;
    // Only a restored size is clamped. For example, with a minimum of 200x100, a request of
    // 150x300 becomes 200x300, and a set maximum then caps it.
    if (kind == SIZE_RESTORED) {
        if (d->hasMinTrack) {
            clientWidth = std::max(clientWidth, d->minTrack.x);
            clientHeight = std::max(clientHeight, d->minTrack.y);
        }
        if (d->hasMaxTrack) {
            clientWidth = std::min(clientWidth, d->maxTrack.x);
            clientHeight = std::min(clientHeight, d->maxTrack.y);
        }
    }
    // Negative sizes become 0. The procedure may destroy the dialog while handling WM_SIZE, hence
    // the live check.
    clientResized(d, std::max(clientWidth, 0), std::max(clientHeight, 0), kind);
    if (live(d)) backend().moved(d);
    return true;
}

bool userChooseMenuCommand(HWND dialog, UINT command) {
    HWND d = asDialog(dialog);
    if (d == nullptr || findEnabledCommand(d->menu, command) == nullptr) return false;
    menuCommand(d, command);
    return true;
}

}  // namespace wdl

namespace wdl::detail {

void comboPicked(HWND combo, int index) {
    if (!live(combo) || combo->kind != ControlKind::ComboBox) return;
    // An out-of-range index clears the selection to -1 instead of being refused.
    combo->selection = index >= 0 && index < static_cast<int>(combo->items.size()) ? index : -1;
    notify(combo, CBN_SELCHANGE);
}

void buttonClicked(HWND button) {
    if (live(button)) notify(button, BN_CLICKED);
}

void checkToggled(HWND checkBox, bool checked) {
    if (!live(checkBox)) return;
    checkBox->check = checked ? BST_CHECKED : BST_UNCHECKED;
    notify(checkBox, BN_CLICKED);
}

void editTyped(HWND edit, const std::string& text) {
    if (!live(edit)) return;
    edit->text = text;
    notify(edit, EN_CHANGE);
}

}  // namespace wdl::detail
