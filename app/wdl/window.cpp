/*
 * Holds the model of all windows: a set of live handles, the top-level dialogs in creation order,
 * and a graveyard of destroyed windows. Every handle is checked against the live set before use,
 * so a destroyed handle reads as no window. DispatchScope counts nested calls into procedures, and
 * the graveyard is freed only when the outermost scope closes. This lets code still read a handle
 * that a procedure destroyed during the call. CreateDialogParam builds a dialog and its controls
 * from a template, scaled to fit the desktop's text, and DestroyWindow tears it down. The
 * Win32-style functions read and change the model and tell the back end.
 */
#include "app/wdl/window.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "app/wdl/app_main.h"
#include "app/wdl/backend.h"
#include "app/wdl/dialog_fit.h"
#include "app/wdl/window_model.h"

namespace wdl::detail {

namespace {

// A destroyed handle leaves this set at once, well before its memory is freed.
std::unordered_set<HWND> gLive;
std::vector<HWND> gDialogs;
std::vector<HWND> gGraveyard;
int gDepth = 0;

// Frees only at depth 0. The swap empties the graveyard before any delete runs.
void collect() {
    if (gDepth != 0) return;
    std::vector<HWND> dead;
    dead.swap(gGraveyard);
    for (HWND w : dead) delete w;
}

// A value below 0x10000 is a number packed by MAKEINTRESOURCE; anything else is read as decimal
// text. For example, "101" gives 101, and non-numeric text gives 0.
int resourceId(const char* resource) {
    const auto value = reinterpret_cast<uintptr_t>(resource);
    if (value < 0x10000) return static_cast<int>(value);
    return std::atoi(resource);
}

// Rounds halves away from zero: 10 units at scale 1.25 give 12.5, so 13.
int scaled(int units, double scale) { return static_cast<int>(std::lround(units * scale)); }

// If the back end could measure no control, fitFactors is skipped and default FitFactors are
// returned.
wdl::FitFactors fitToText(const wdl::DialogResource& res) {
    std::vector<wdl::PixelSize> sizes;
    bool measured = false;
    for (const wdl::ControlResource& cr : res.controls) {
        wdl::PixelSize size;
        // The call comes before the or, so every control is measured even after one succeeds.
        // sizes stays aligned with res.controls by index.
        measured = backend().minimumSize(cr.kind, cr.text, size.width, size.height) || measured;
        sizes.push_back(size);
    }
    return measured ? wdl::fitFactors(res, sizes) : wdl::FitFactors{};
}

// Asks the procedure for the client-area bounds of the user's resizing.
void queryLimits(HWND d) {
    // An untouched maximum of 32767 on both sides means no maximum.
    constexpr int kNone = 32767;
    MINMAXINFO info{};
    info.ptMaxTrackSize = {kNone, kNone};
    callProc(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The procedure may have destroyed the dialog while answering.
    if (!live(d)) return;
    // A minimum counts when either side is positive. For example, {300, 0} sets hasMinTrack with a
    // zero height that clamps nothing.
    d->hasMinTrack = info.ptMinTrackSize.x > 0 || info.ptMinTrackSize.y > 0;
    d->minTrack = info.ptMinTrackSize;
    d->hasMaxTrack = info.ptMaxTrackSize.x != kNone || info.ptMaxTrackSize.y != kNone;
    d->maxTrack = info.ptMaxTrackSize;
    backend().limitsChanged(d);
}

void sendSize(HWND d, WPARAM kind) {
    const int width = d->rect.right - d->rect.left;
    // The window rectangle includes the menu bar, so the client height leaves it out; negative
    // values become 0.
    const int height = d->rect.bottom - d->rect.top - menuBarHeight(d);
    callProc(d, WM_SIZE, kind, MAKELPARAM(std::max(width, 0), std::max(height, 0)));
}

}  // namespace

DispatchScope::DispatchScope() { ++gDepth; }
DispatchScope::~DispatchScope() {
    --gDepth;
    collect();
}

bool live(HWND window) { return window != nullptr && gLive.count(window) != 0; }

HWND asDialog(HWND window) { return live(window) && window->dialog ? window : nullptr; }

HWND findControl(HWND dialog, int id) {
    if (!asDialog(dialog)) return nullptr;
    for (HWND c : dialog->controls)
        if (c->id == id) return c;
    return nullptr;
}

// Answers 0 for a non-dialog or for a dialog without a procedure.
LRESULT callProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!asDialog(dialog) || dialog->proc == nullptr) return 0;
    DispatchScope scope;
    return dialog->proc(dialog, message, wParam, lParam);
}

// Sends WM_COMMAND to the parent dialog with the id in the low word and the code in the high word.
// For example, id 1001 with EN_CHANGE gives 0x030003E9.
void notify(HWND control, WORD code) {
    if (!live(control) || control->dialog) return;
    DispatchScope scope;
    SendMessage(control->parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(control->id), code),
                reinterpret_cast<LPARAM>(control));
}

int menuBarHeight(HWND dialog) { return asDialog(dialog) && dialog->menu ? backend().menuBarHeight(dialog) : 0; }

// Takes a client size and stores the window rectangle with the menu bar added back, then sends
// WM_SIZE of that client size.
void clientResized(HWND d, int width, int height, WPARAM kind) {
    if (!asDialog(d)) return;
    d->rect.right = d->rect.left + width;
    d->rect.bottom = d->rect.top + height + menuBarHeight(d);
    sendSize(d, kind);
}

void menuEdited(HMENU menu) {
    // Iterates a copy so that dialogs created or destroyed during the loop cannot invalidate it.
    for (HWND d : std::vector<HWND>(gDialogs))
        if (live(d) && d->menu && menuContains(d->menu, menu)) backend().menuChanged(d);
}

void menuCommand(HWND dialog, UINT command) {
    if (!asDialog(dialog)) return;
    DispatchScope scope;
    // When an app-main procedure is registered, it takes the command and the dialog gets no
    // WM_COMMAND.
    if (AppMainProc app = appMainProc()) {
        app(kAppMainCommand, static_cast<INT_PTR>(command), 0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void destroyEverything() {
    DispatchScope scope;
    for (HWND d : std::vector<HWND>(gDialogs))
        if (live(d)) DestroyWindow(d);
}

std::vector<HWND> liveDialogs() { return gDialogs; }

}  // namespace wdl::detail

using namespace wdl::detail;

HWND CreateDialogParam(HINSTANCE, const char* resource, HWND parent, DLGPROC proc, LPARAM param) {
    const wdl::DialogResource* res = wdl::findDialogResource(resourceId(resource));
    if (res == nullptr) return nullptr;
    // The scope keeps d allocated even if the procedure destroys it during WM_INITDIALOG, so the
    // live checks below read valid memory.
    DispatchScope scope;
    HWND d = new HWND__;
    d->dialog = true;
    d->id = res->id;
    // Only a live dialog can own; any other parent leaves the new dialog unowned.
    d->parent = asDialog(parent);
    d->text = res->title;
    d->proc = proc;
    d->flags = res->flags;
    // The units grow with the desktop's font when its texts need more room
    // than the template gives them.
    const wdl::FitFactors fit = fitToText(*res);
    // The dialog's size uses only the fit factors, while control geometry also uses res->scale.
    d->rect = {0, 0, scaled(res->width, fit.across), scaled(res->height, fit.down)};
    for (const wdl::ControlResource& cr : res->controls) {
        HWND c = new HWND__;
        c->kind = cr.kind;
        c->id = cr.id;
        c->parent = d;
        c->text = cr.text;
        // A control shows whenever its dialog does, since IsWindowVisible defers to the parent.
        c->visible = true;
        c->rect.left = scaled(cr.x, res->scale * fit.across);
        c->rect.top = scaled(cr.y, res->scale * fit.down);
        c->rect.right = c->rect.left + scaled(cr.width, res->scale * fit.across);
        c->rect.bottom = c->rect.top + scaled(cr.height, res->scale * fit.down);
        d->controls.push_back(c);
        gLive.insert(c);
    }
    gLive.insert(d);
    gDialogs.push_back(d);
    backend().created(d);
    // wParam carries the first control, or null for a template without controls.
    callProc(d, WM_INITDIALOG, reinterpret_cast<WPARAM>(d->controls.empty() ? nullptr : d->controls.front()), param);
    // A dialog destroyed during init makes this return null.
    if (!live(d)) return nullptr;
    // Limits are queried after WM_INITDIALOG, so the procedure can base them on state it set up
    // there.
    queryLimits(d);
    return live(d) ? d : nullptr;
}

INT_PTR DialogBoxParam(HINSTANCE instance, const char* resource, HWND parent, DLGPROC proc, LPARAM param) {
    // The scope keeps the handle readable after the dialog is destroyed.
    DispatchScope scope;
    HWND d = CreateDialogParam(instance, resource, parent, proc, param);
    if (d == nullptr) return -1;
    d->modal = true;
    // EndDialog called inside WM_INITDIALOG means the dialog is never shown or run.
    if (!d->ended) {
        ShowWindow(d, SW_SHOW);
        if (live(d) && !d->ended) backend().runModal(d);
    }
    // A dialog destroyed without EndDialog gives -1. d can still be read here because this
    // function's scope defers its deletion.
    const INT_PTR result = d->ended ? d->result : -1;
    if (live(d)) DestroyWindow(d);
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    HWND d = asDialog(dialog);
    if (d == nullptr) return 0;
    // Only the first EndDialog of a modal dialog ends the modal loop; later calls just replace the
    // result.
    const bool wasEnded = d->ended;
    d->ended = true;
    d->result = result;
    if (d->visible) {
        d->visible = false;
        backend().changed(d);
    }
    if (d->modal && !wasEnded) backend().endModal(d);
    return 1;
}

BOOL DestroyWindow(HWND window) {
    HWND d = asDialog(window);
    // The destroying flag refuses re-entry when WM_DESTROY or an owned dialog asks to destroy this
    // dialog again.
    if (d == nullptr || d->destroying) return 0;
    DispatchScope scope;
    d->destroying = true;
    // Owned dialogs are destroyed recursively, each before its owner receives WM_DESTROY.
    for (HWND owned : liveDialogs())
        if (live(owned) && owned->parent == d) DestroyWindow(owned);
    callProc(d, WM_DESTROY, 0, 0);
    killTimers(d);
    // A modal dialog destroyed without EndDialog still has its modal loop ended.
    if (d->modal && !d->ended) backend().endModal(d);
    backend().destroying(d);
    // The controls and the dialog leave the live set now but are freed only when the outermost
    // scope closes.
    for (HWND c : d->controls) {
        gLive.erase(c);
        gGraveyard.push_back(c);
    }
    gLive.erase(d);
    gDialogs.erase(std::remove(gDialogs.begin(), gDialogs.end(), d), gDialogs.end());
    gGraveyard.push_back(d);
    return 1;
}

BOOL IsWindow(HWND window) { return live(window) ? 1 : 0; }

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(findControl(dialog, id), message, wParam, lParam);
}

HWND GetDlgItem(HWND dialog, int id) { return findControl(dialog, id); }

// 0 for dialogs and dead handles.
int GetDlgCtrlID(HWND control) { return live(control) && !control->dialog ? control->id : 0; }

HWND GetParent(HWND window) { return live(window) ? window->parent : nullptr; }

BOOL SetWindowText(HWND window, const char* text) {
    return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? 1 : 0;
}

int GetWindowText(HWND window, char* buffer, int size) {
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(std::max(size, 0)),
                                        reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) { return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0)); }

BOOL SetDlgItemText(HWND dialog, int id, const char* text) { return SetWindowText(findControl(dialog, id), text); }

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND c = findControl(dialog, id);
    if (c == nullptr) {
        // A missing control still leaves an empty string in a usable buffer.
        if (buffer != nullptr && size > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(c, buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND c = findControl(dialog, id);
    if (c == nullptr) return 0;
    SendMessage(c, BM_SETCHECK, check, 0);
    return 1;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendMessage(findControl(dialog, id), BM_GETCHECK, 0, 0));
}

BOOL EnableWindow(HWND window, BOOL enable) {
    if (!live(window)) return 0;
    // Returns the previous state: nonzero if the window was disabled.
    const bool wasDisabled = !window->enabled;
    if (window->enabled != (enable != 0)) {
        window->enabled = enable != 0;
        backend().changed(window);
    }
    return wasDisabled ? 1 : 0;
}

BOOL IsWindowEnabled(HWND window) { return live(window) && window->enabled ? 1 : 0; }

BOOL ShowWindow(HWND window, int command) {
    if (!live(window)) return 0;
    const bool wasVisible = window->visible;
    // Any command other than SW_HIDE shows the window.
    const bool show = command != SW_HIDE;
    if (wasVisible != show) {
        window->visible = show;
        backend().changed(window);
    }
    return wasVisible ? 1 : 0;
}

BOOL IsWindowVisible(HWND window) {
    if (!live(window) || !window->visible) return 0;
    // A control counts as visible only if its dialog is visible too.
    return window->dialog ? 1 : IsWindowVisible(window->parent);
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!live(window) || rect == nullptr) return 0;
    const int width = window->rect.right - window->rect.left;
    const int height = window->rect.bottom - window->rect.top - menuBarHeight(window);
    *rect = {0, 0, std::max(width, 0), std::max(height, 0)};
    return 1;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!live(window) || rect == nullptr) return 0;
    *rect = window->rect;
    return 1;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    if (!live(window)) return 0;
    RECT r = window->rect;
    const int oldWidth = r.right - r.left;
    const int oldHeight = r.bottom - r.top;
    // Only an explicit move marks the window as placed.
    if (!(flags & SWP_NOMOVE)) {
        r.left = x;
        r.top = y;
        window->placed = true;
    }
    // With SWP_NOSIZE the old size is kept at the new position; negative sizes become 0.
    const int newWidth = (flags & SWP_NOSIZE) ? oldWidth : std::max(width, 0);
    const int newHeight = (flags & SWP_NOSIZE) ? oldHeight : std::max(height, 0);
    r.right = r.left + newWidth;
    r.bottom = r.top + newHeight;
    const bool resized = newWidth != oldWidth || newHeight != oldHeight;
    const bool movedAtAll = resized || r.left != window->rect.left || r.top != window->rect.top;
    window->rect = r;
    if (movedAtAll) backend().moved(window);
    // Only a dialog gets WM_SIZE, and only when its size changed, not on a pure move.
    if (resized && window->dialog) {
        DispatchScope scope;
        sendSize(window, SIZE_RESTORED);
    }
    return 1;
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
    // Any index other than GWLP_USERDATA is refused with 0; otherwise the previous value is
    // returned.
    if (!live(window) || index != GWLP_USERDATA) return 0;
    const LONG_PTR old = window->userData;
    window->userData = value;
    return old;
}

LONG_PTR GetWindowLongPtr(HWND window, int index) {
    return live(window) && index == GWLP_USERDATA ? window->userData : 0;
}

namespace wdl {

bool frameExtents(HWND dialog, RECT& extents) {
    return isDialog(dialog) && backend().frameExtents(dialog, extents);
}

bool isDialog(HWND window) { return asDialog(window) != nullptr; }

// False for a dialog, leaving kind untouched.
bool controlKind(HWND window, ControlKind& kind) {
    if (!live(window) || window->dialog) return false;
    kind = window->kind;
    return true;
}

std::vector<std::string> comboTexts(HWND combo) {
    std::vector<std::string> texts;
    if (live(combo) && !combo->dialog && combo->kind == ControlKind::ComboBox)
        for (const auto& item : combo->items) texts.push_back(item.text);
    return texts;
}

bool dialogResult(HWND dialog, INT_PTR& result) {
    HWND d = asDialog(dialog);
    if (d == nullptr || !d->ended) return false;
    result = d->result;
    return true;
}

std::vector<HWND> dialogs() { return detail::liveDialogs(); }

}  // namespace wdl
