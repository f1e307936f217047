/*
 * SendMessage handles each message synchronously inside a DispatchScope. A dialog's procedure
 * answers first through callProc; only a zero answer on a still-live dialog falls back to built-in
 * handling of close and text messages. Controls answer text messages from their own text, or a
 * combo box from its selected item, and then by kind: combo boxes edit their item list and
 * selection, buttons their check state and clicks. Each visible change is reported through
 * backend().changed.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "app/wdl/backend.h"
#include "app/wdl/window.h"
#include "app/wdl/window_model.h"

// Message dispatch, and the answers of the controls themselves.

using namespace wdl::detail;

namespace {

// A combo box shows its selected item, or nothing without a selection; the static empty string
// keeps the returned reference valid.
const std::string& shownText(HWND w) {
    static const std::string empty;
    if (!w->dialog && w->kind == wdl::ControlKind::ComboBox)
        return w->selection >= 0 ? w->items[static_cast<size_t>(w->selection)].text : empty;
    return w->text;
}

int findExact(HWND combo, WPARAM start, const char* text) {
    const int count = static_cast<int>(combo->items.size());
    if (text == nullptr || count == 0) return -1;
    // The search begins after the start item and wraps round to it; -1 (or any
    // index out of range) searches the whole list from the top.
    const int after = static_cast<int>(static_cast<intptr_t>(start));
    const int first = after >= 0 && after < count ? after + 1 : 0;
    // Example: with 3 items and start 1, items 2, 0 and then 1 are checked; matching is exact and
    // case sensitive.
    for (int n = 0; n < count; ++n) {
        const int i = (first + n) % count;
        if (combo->items[static_cast<size_t>(i)].text == text) return i;
    }
    return -1;
}

LRESULT textMessage(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (!w->dialog && w->kind == wdl::ControlKind::ComboBox) {
                // A drop-down list shows only its items: setting a text selects it.
                const int i = findExact(w, static_cast<WPARAM>(-1), text);
                // Text that is no item fails without changing the selection or reporting a change.
                if (i < 0) return CB_ERR;
                w->selection = i;
            } else {
                w->text = text;
            }
            backend().changed(w);
            return 1;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            if (buffer == nullptr || wParam == 0) return 0;
            const std::string& text = shownText(w);
            // wParam is the buffer size including the zero: "hello" with wParam 3 gives "he" and
            // answers 2.
            const size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
            std::memcpy(buffer, text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(shownText(w).size());
        default:
            return 0;
    }
}

LRESULT comboMessage(HWND c, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& items = c->items;
    const int count = static_cast<int>(items.size());
    // Going through intptr_t turns (WPARAM)-1 into -1, which the messages below treat as out of
    // range or, for insertion, as append.
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    const bool valid = index >= 0 && index < count;
    switch (message) {
        case CB_ADDSTRING: {
            const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            items.push_back({text, 0});
            backend().changed(c);
            // The count before the push is the new item's index.
            return count;
        }
        case CB_INSERTSTRING: {
            const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            if (index > count) return CB_ERR;
            // A negative index appends, as does an index equal to the count.
            const int at = index < 0 ? count : index;
            items.insert(items.begin() + at, {text, 0});
            // The selection moves with the items after the insertion point: selection 2 with an
            // insert at 1 becomes 3, still the same item.
            if (c->selection >= at) ++c->selection;
            backend().changed(c);
            return at;
        }
        case CB_DELETESTRING:
            if (!valid) return CB_ERR;
            items.erase(items.begin() + index);
            // Deleting the selected item clears the selection; deleting an earlier one keeps the
            // same item selected. The answer is the remaining count.
            if (c->selection == index)
                c->selection = -1;
            else if (c->selection > index)
                --c->selection;
            backend().changed(c);
            return count - 1;
        case CB_RESETCONTENT:
            items.clear();
            c->selection = -1;
            backend().changed(c);
            return CB_OKAY;
        case CB_GETCOUNT:
            return count;
        case CB_GETCURSEL:
            return c->selection;
        case CB_SETCURSEL:
            // An index out of range clears the selection and answers CB_ERR.
            c->selection = valid ? index : -1;
            backend().changed(c);
            return valid ? index : CB_ERR;
        case CB_GETLBTEXT: {
            if (!valid) return CB_ERR;
            const std::string& text = items[static_cast<size_t>(index)].text;
            if (char* buffer = reinterpret_cast<char*>(lParam)) {
                // The text and its zero are copied whole; the answer is the length without the
                // zero, and a null buffer only asks for that length.
                std::memcpy(buffer, text.c_str(), text.size() + 1);
            }
            return static_cast<LRESULT>(text.size());
        }
        case CB_GETLBTEXTLEN:
            return valid ? static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size()) : CB_ERR;
        case CB_FINDSTRINGEXACT: {
            const int i = findExact(c, wParam, reinterpret_cast<const char*>(lParam));
            return i < 0 ? CB_ERR : i;
        }
        case CB_SETITEMDATA:
            if (!valid) return CB_ERR;
            items[static_cast<size_t>(index)].data = lParam;
            return CB_OKAY;
        case CB_GETITEMDATA:
            return valid ? items[static_cast<size_t>(index)].data : CB_ERR;
        default:
            return 0;
    }
}

LRESULT buttonMessage(HWND b, UINT message, WPARAM wParam) {
    switch (message) {
        case BM_GETCHECK:
            // Only check boxes keep a state; other buttons answer unchecked.
            return b->kind == wdl::ControlKind::CheckBox ? b->check : BST_UNCHECKED;
        case BM_SETCHECK:
            if (b->kind == wdl::ControlKind::CheckBox && b->check != static_cast<UINT>(wParam)) {
                // Any value other than BST_CHECKED unchecks.
                b->check = static_cast<UINT>(wParam) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
                backend().changed(b);
            }
            return 0;
        case BM_CLICK:
            // A disabled button ignores the click; a check box toggles before BN_CLICKED is sent,
            // so the handler sees the new state.
            if (b->enabled) {
                if (b->kind == wdl::ControlKind::CheckBox) {
                    b->check = b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
                    backend().changed(b);
                }
                notify(b, BN_CLICKED);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A dead window answers 0 without entering a dispatch scope.
    if (!live(window)) return 0;
    DispatchScope scope;
    if (window->dialog) {
        const LRESULT result = callProc(window, message, wParam, lParam);
        // A nonzero answer is final, and a dialog destroyed by its own procedure gets no built-in
        // handling.
        if (result != 0 || !live(window)) return result;
        switch (message) {
            case WM_CLOSE:
                // An unhandled close request cancels the dialog, as Escape does.
                SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            reinterpret_cast<LPARAM>(findControl(window, IDCANCEL)));
                return 0;
            case WM_SETTEXT:
            case WM_GETTEXT:
            case WM_GETTEXTLENGTH:
                return textMessage(window, message, wParam, lParam);
            default:
                return 0;
        }
    }
    // Every control kind answers the text messages before its kind-specific ones.
    if (message == WM_SETTEXT || message == WM_GETTEXT || message == WM_GETTEXTLENGTH)
        return textMessage(window, message, wParam, lParam);
    switch (window->kind) {
        case wdl::ControlKind::ComboBox:
            return comboMessage(window, message, wParam, lParam);
        case wdl::ControlKind::Button:
        case wdl::ControlKind::DefaultButton:
        case wdl::ControlKind::CheckBox:
            return buttonMessage(window, message, wParam);
        default:
            return 0;
    }
}
