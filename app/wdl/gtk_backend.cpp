/*
 * Shows the window layer's model with GTK. Each model dialog gets a DialogNative: a toplevel
 * window holding a vertical box, with an optional menu bar on top and an overlay below whose
 * GtkFixed holds each control's widget at its model pixel position. The model calls the Backend
 * methods after each change it makes, and the widgets' signals call back into the model
 * (comboPicked, buttonClicked, checkToggled, editTyped, clientResized, menuCommand). The updating
 * flag keeps the signals that a model-driven refresh causes from being reported back. Timers
 * become GLib timeouts keyed by their serial, modal dialogs run a nested GMainLoop, and use() must
 * succeed before window, clientArea and widget answer anything.
 */
#include "app/wdl/gtk_backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <clocale>
#include <string>

#include "app/wdl/app_main.h"
#include "app/wdl/backend.h"
#include "app/wdl/menu_model.h"
#include "app/wdl/window.h"
#include "app/wdl/window_model.h"

namespace wdl::gtk {

namespace {

using namespace wdl::detail;

// Owned through the dialog's native pointer from created until destroying deletes it.
struct DialogNative {
    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;
    GtkWidget* menubar = nullptr;
    // Natural height of the menu bar above the client area; model window heights and size limits
    // count it in.
    int menuHeight = 0;
    GtkWidget* overlay = nullptr;
    GtkWidget* fixed = nullptr;
    GtkAccelGroup* accel = nullptr;
    // Non-null only while runModal runs; endModal and destroying quit it.
    GMainLoop* modalLoop = nullptr;
    bool maximized = false;
    bool minimized = false;
    bool frameAsked = false;  // the window manager was asked for the frame's extents
};

// Owned through the control's native pointer, made in created and deleted in destroying.
struct ControlNative {
    GtkWidget* widget = nullptr;
    bool updating = false;  // the change comes from the model: no notification
};

// Both answer null for a handle that is not a live dialog, or not a live control, so a signal that
// arrives with a stale handle does nothing.
DialogNative* dialogNative(HWND d) { return asDialog(d) ? static_cast<DialogNative*>(d->native) : nullptr; }
ControlNative* controlNative(HWND c) {
    return live(c) && !c->dialog ? static_cast<ControlNative*>(c->native) : nullptr;
}

// Win32 marks mnemonics with '&', GTK with '_'; text after a tab is a
// shortcut hint, which GTK draws from the accelerator itself.
std::string gtkLabel(const std::string& text) {
    // Examples: "&Save\tCtrl+S" becomes "_Save", "A && B" becomes "A & B", and "my_file" becomes
    // "my__file" so that GTK shows the underscore rather than taking it as a mnemonic.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\t') break;
        if (ch == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                out += '_';
            }
        } else if (ch == '_') {
            out += "__";
        } else {
            out += ch;
        }
    }
    return out;
}

WPARAM sizeKind(const DialogNative* n) {
    // Minimized takes precedence when the window manager reports both states.
    if (n->minimized) return SIZE_MINIMIZED;
    return n->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// The window manager's frame --------------------------------------------------

// How long to wait for a window manager that said it answers a request for
// the frame's extents: the answer takes one round trip through it.
constexpr int kFrameAnswerWaitMs = 500;
// Between 0 and 500 in steps of 5, the wait loop reads the property up to 101 times.
constexpr int kFrameAnswerPollMs = 5;
// _NET_FRAME_EXTENTS holds left, right, top and bottom.
constexpr int kFrameExtentsFields = 4;

// What the window manager has said of the frame around the window, if it has.
bool readFrameExtents(GdkWindow* window, RECT& extents) {
    GdkDisplay* display = gdk_window_get_display(window);
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The error trap swallows an X error from the query, for example on a window already gone,
    // instead of letting it reach GDK's default handler.
    gdk_x11_display_error_trap_push(display);
    const int status = XGetWindowProperty(x, GDK_WINDOW_XID(window),
                                          gdk_x11_get_xatom_by_name_for_display(display, "_NET_FRAME_EXTENTS"), 0,
                                          kFrameExtentsFields, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    // The property counts only if it holds exactly four 32-bit cardinals; any other shape is
    // treated as absent.
    const bool found = status == Success && type == XA_CARDINAL && format == 32 && count == kFrameExtentsFields;
    if (found) {
        // Xlib hands 32-bit items as longs.
        const long* v = reinterpret_cast<const long*>(data);
        // The property's order is left, right, top, bottom, while RECT's is left, top, right,
        // bottom. Example: 2, 2, 28, 2 becomes RECT{2, 28, 2, 2}.
        extents = RECT{static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3])};
    }
    // XGetWindowProperty can hand back data even when the checks fail, so it is freed in both
    // cases.
    if (data) XFree(data);
    return found;
}

// Asks the window manager, before the window is first shown, which frame it
// will draw, and waits a little for the answer.
bool askFrameExtents(GdkWindow* window, RECT& extents) {
    GdkDisplay* display = gdk_window_get_display(window);
    GdkScreen* screen = gdk_window_get_screen(window);
    // Nothing is sent unless the window manager lists the request among its supported hints.
    if (!gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
        return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    XEvent request{};
    // The request carries no data: the window it names is enough for the window manager to set
    // _NET_FRAME_EXTENTS on it.
    request.xclient.type = ClientMessage;
    request.xclient.window = GDK_WINDOW_XID(window);
    request.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    XSendEvent(x, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    // XSync sends the request and takes in the replies before each read. The loop blocks the main
    // thread for at most about half a second.
    for (int waited = 0; waited <= kFrameAnswerWaitMs; waited += kFrameAnswerPollMs) {
        XSync(x, False);
        if (readFrameExtents(window, extents)) return true;
        g_usleep(kFrameAnswerPollMs * 1000);
    }
    return false;
}

bool frameExtentsOf(DialogNative* n, RECT& extents) {
    GdkDisplay* display = gtk_widget_get_display(n->window);
    if (!GDK_IS_X11_DISPLAY(display)) return false;
    // Realizing creates the X window without showing it, so its property can be read or requested
    // before the first map.
    gtk_widget_realize(n->window);
    GdkWindow* window = gtk_widget_get_window(n->window);
    if (window == nullptr) return false;
    if (readFrameExtents(window, extents)) return true;
    // The request is made once per dialog, and only while the window has not been mapped yet;
    // after that a missing property just means no answer.
    if (n->frameAsked || gtk_widget_get_mapped(n->window)) return false;
    n->frameAsked = true;
    return askFrameExtents(window, extents);
}

// GTK places the window manager's frame; the window layer places the window
// rectangle inside it.
void moveWindow(DialogNative* n, const RECT& rect) {
    RECT extents{};
    GdkWindow* window = gtk_widget_get_realized(n->window) ? gtk_widget_get_window(n->window) : nullptr;
    if (window == nullptr || !GDK_IS_X11_DISPLAY(gdk_window_get_display(window)) || !readFrameExtents(window, extents))
        extents = RECT{};
    // gtk_window_move places the frame's outer corner, so the left and top extents are subtracted.
    // Example: rect at (100, 200) with a left edge of 2 and a title bar of 28 moves the frame to
    // (98, 172); unknown extents count as 0.
    gtk_window_move(GTK_WINDOW(n->window), rect.left - extents.left, rect.top - extents.top);
}

// Signals -------------------------------------------------------------------

void onComboChanged(GtkComboBox* combo, gpointer data) {
    HWND c = static_cast<HWND>(data);
    ControlNative* n = controlNative(c);
    // Skipped while refreshControl sets the widget from the model, so the model never hears back
    // its own change.
    if (n == nullptr || n->updating) return;
    comboPicked(c, gtk_combo_box_get_active(combo));
}

void onButtonClicked(GtkButton*, gpointer data) {
    HWND c = static_cast<HWND>(data);
    ControlNative* n = controlNative(c);
    if (n == nullptr || n->updating) return;
    buttonClicked(c);
}

void onCheckToggled(GtkToggleButton* button, gpointer data) {
    HWND c = static_cast<HWND>(data);
    ControlNative* n = controlNative(c);
    if (n == nullptr || n->updating) return;
    checkToggled(c, gtk_toggle_button_get_active(button));
}

void onEditChanged(GtkEditable* editable, gpointer data) {
    HWND c = static_cast<HWND>(data);
    ControlNative* n = controlNative(c);
    if (n == nullptr || n->updating) return;
    // GTK hands over a copy of the text, freed after the model has taken it.
    gchar* text = gtk_editable_get_chars(editable, 0, -1);
    editTyped(c, text ? text : "");
    g_free(text);
}

gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    HWND d = static_cast<HWND>(data);
    if (asDialog(d)) SendMessage(d, WM_CLOSE, 0, 0);
    // Returning TRUE stops GTK from destroying the window; it goes only if the WM_CLOSE handling
    // destroys it through the model.
    return TRUE;  // the procedure decides whether the window goes
}

gboolean onKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data) {
    HWND d = static_cast<HWND>(data);
    if (!asDialog(d)) return FALSE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
    if (AppMainProc app = appMainProc()) {
        DispatchScope scope;
        // A nonzero answer returns FALSE, which lets GTK deliver the key to the focused widget
        // unchanged.
        if (app(kAppMainKeyDown, reinterpret_cast<INT_PTR>(focus), reinterpret_cast<INT_PTR>(event)) != 0)
            return FALSE;
        // The program's procedure may have destroyed the dialog; TRUE then stops GTK from handling
        // the key for a window that is gone.
        if (!asDialog(d)) return TRUE;
    }
    const guint modifiers = GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK;
    // Keys with a modifier go on to GTK, so that accelerators such as Ctrl+Return still work.
    if (event->state & modifiers) return FALSE;
    int id = 0;
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
        id = IDOK;
        // Return clicks the last DefaultButton in the dialog's control order, or IDOK when the
        // dialog has none.
        for (HWND c : d->controls)
            if (c->kind == ControlKind::DefaultButton) id = c->id;
    } else if (event->keyval == GDK_KEY_Escape) {
        id = IDCANCEL;
    } else {
        return FALSE;
    }
    HWND control = findControl(d, id);
    // A disabled button swallows the key without a click. With no control of that id, the command
    // is still sent with a null control.
    if (control && !control->enabled) return TRUE;
    SendMessage(d, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
    return TRUE;
}

gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    HWND d = static_cast<HWND>(data);
    if (!asDialog(d)) return FALSE;
    // Only the position follows the window manager; the size the model holds is kept, and the
    // client size reaches the model through the overlay's allocation.
    const int width = d->rect.right - d->rect.left;
    const int height = d->rect.bottom - d->rect.top;
    d->rect.left = event->x;
    d->rect.top = event->y;
    d->rect.right = event->x + width;
    d->rect.bottom = event->y + height;
    // FALSE lets GTK go on with its own handling of the event.
    return FALSE;
}

gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    DialogNative* n = dialogNative(static_cast<HWND>(data));
    if (n == nullptr) return FALSE;
    n->maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    n->minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
}

void onClientAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    HWND d = static_cast<HWND>(data);
    DialogNative* n = dialogNative(d);
    // Hidden dialogs report no sizes, so allocations before the first show do not reach the model.
    if (n == nullptr || !d->visible) return;
    RECT client;
    GetClientRect(d, &client);
    // An allocation that matches the client rectangle the model already holds is not reported
    // again, so resizes the model made itself do not echo back.
    if (allocation->width == client.right && allocation->height == client.bottom) return;
    clientResized(d, allocation->width, allocation->height, sizeKind(n));
}

void onMenuActivate(GtkMenuItem* item, gpointer data) {
    HWND d = static_cast<HWND>(data);
    if (!asDialog(d)) return;
    // The command id is the one buildMenu stored on the item.
    menuCommand(d, GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "wdl-command")));
}

// The data is the timer's serial, not a pointer to it, so a timer that has been stopped is simply
// not found, and returning G_SOURCE_REMOVE ends its GLib source.
gboolean onTimer(gpointer data) { return fireTimer(GPOINTER_TO_SIZE(data)) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE; }

// Building ------------------------------------------------------------------

GtkWidget* buildMenu(HWND d, DialogNative* n, HMENU menu, bool bar) {
    // Submenus are built by recursion; only leaf items get a command id, an activate handler and
    // an accelerator.
    GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
    for (const auto& item : menu->items) {
        GtkWidget* entry;
        if (item.flags & MF_SEPARATOR) {
            entry = gtk_separator_menu_item_new();
        } else {
            entry = gtk_menu_item_new_with_mnemonic(gtkLabel(item.text).c_str());
            if (item.submenu) {
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), buildMenu(d, n, item.submenu, false));
            } else {
                g_object_set_data(G_OBJECT(entry), "wdl-command", GUINT_TO_POINTER(item.id));
                g_signal_connect(entry, "activate", G_CALLBACK(onMenuActivate), d);
                // Accelerators go into the dialog's accel group, so they work while that window
                // has the focus.
                if (item.key != 0) {
                    guint mods = 0;
                    if (item.modifiers & FCONTROL) mods |= GDK_CONTROL_MASK;
                    if (item.modifiers & FSHIFT) mods |= GDK_SHIFT_MASK;
                    if (item.modifiers & FALT) mods |= GDK_MOD1_MASK;
                    // The key is lowercased, so an item whose key is 'S' binds the same key as
                    // 's'; Shift comes only from FSHIFT.
                    const guint keyval = gdk_keyval_to_lower(gdk_unicode_to_keyval(static_cast<guint32>(item.key)));
                    gtk_widget_add_accelerator(entry, "activate", n->accel, keyval, static_cast<GdkModifierType>(mods),
                                               GTK_ACCEL_VISIBLE);
                }
            }
            // Grayed submenu parents are made insensitive as well, which also keeps their submenus
            // closed.
            gtk_widget_set_sensitive(entry, !(item.flags & MF_GRAYED));
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), entry);
    }
    return shell;
}

// Copies the control's whole model state into its widget. updating is held for the whole step, so
// signals GTK emits along the way are ignored.
void refreshControl(HWND c) {
    ControlNative* n = controlNative(c);
    if (n == nullptr) return;
    n->updating = true;
    GtkWidget* w = n->widget;
    switch (c->kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button:
        case ControlKind::CheckBox:
            gtk_button_set_label(GTK_BUTTON(w), gtkLabel(c->text).c_str());
            if (c->kind == ControlKind::CheckBox)
                gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), c->check == BST_CHECKED);
            break;
        case ControlKind::Label:
            gtk_label_set_text(GTK_LABEL(w), c->text.c_str());
            break;
        case ControlKind::GroupBox:
            gtk_frame_set_label(GTK_FRAME(w), c->text.c_str());
            break;
        case ControlKind::Edit:
            // The entry is left alone when it already shows the model's text, as it does after
            // editTyped has passed the user's own typing to the model.
            if (c->text != gtk_entry_get_text(GTK_ENTRY(w))) gtk_entry_set_text(GTK_ENTRY(w), c->text.c_str());
            break;
        case ControlKind::ComboBox:
            // The list is rebuilt on every refresh; a selection of -1 leaves no item active.
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
            for (const auto& item : c->items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), item.text.c_str());
            gtk_combo_box_set_active(GTK_COMBO_BOX(w), c->selection);
            break;
    }
    gtk_widget_set_sensitive(w, c->enabled);
    gtk_widget_set_visible(w, c->visible);
    n->updating = false;
}

// A combo box's texts are cut short with an ellipsis rather than widening
// the box over its neighbours; its opened list is as wide as its texts.
GtkWidget* newComboBox() {
    GtkWidget* w = gtk_combo_box_text_new();
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(w));
    for (GList* cell = cells; cell != nullptr; cell = cell->next)
        if (GTK_IS_CELL_RENDERER_TEXT(cell->data)) g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    g_list_free(cells);
    gtk_combo_box_set_popup_fixed_width(GTK_COMBO_BOX(w), FALSE);
    return w;
}

// Widgets start with empty texts; refreshControl fills them in. Labels are aligned left, as the
// templates lay them out.
GtkWidget* newWidget(ControlKind kind) {
    switch (kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button: return gtk_button_new_with_mnemonic("");
        case ControlKind::CheckBox: return gtk_check_button_new_with_mnemonic("");
        case ControlKind::Label: {
            GtkWidget* w = gtk_label_new("");
            gtk_label_set_xalign(GTK_LABEL(w), 0.0f);
            return w;
        }
        case ControlKind::GroupBox: return gtk_frame_new("");
        case ControlKind::Edit: return gtk_entry_new();
        case ControlKind::ComboBox: return newComboBox();
    }
    return nullptr;
}

// Each handler gets the control's handle as its data, and destroying disconnects by that same data
// before freeing the native.
GtkWidget* makeControlWidget(HWND c) {
    GtkWidget* w = newWidget(c->kind);
    switch (c->kind) {
        case ControlKind::DefaultButton:
        case ControlKind::Button: g_signal_connect(w, "clicked", G_CALLBACK(onButtonClicked), c); break;
        case ControlKind::CheckBox: g_signal_connect(w, "toggled", G_CALLBACK(onCheckToggled), c); break;
        case ControlKind::Edit: g_signal_connect(w, "changed", G_CALLBACK(onEditChanged), c); break;
        case ControlKind::ComboBox: g_signal_connect(w, "changed", G_CALLBACK(onComboChanged), c); break;
        case ControlKind::Label:
        case ControlKind::GroupBox: break;
    }
    return w;
}

void placeControl(HWND c) {
    ControlNative* n = controlNative(c);
    DialogNative* dn = dialogNative(c->parent);
    if (n == nullptr || dn == nullptr) return;
    // Positions and sizes are in client pixels, with the GtkFixed's origin at the top left of the
    // client area below the menu bar.
    gtk_fixed_move(GTK_FIXED(dn->fixed), n->widget, c->rect.left, c->rect.top);
    // A combo box's template height is its opened list: the closed box keeps
    // its natural height.
    const int height = c->kind == ControlKind::ComboBox ? -1 : c->rect.bottom - c->rect.top;
    gtk_widget_set_size_request(n->widget, c->rect.right - c->rect.left, height);
}

class GtkBackend final : public Backend {
public:
    void created(HWND d) override {
        // The window stays hidden here: changed shows it once the model makes the dialog visible.
        auto* n = new DialogNative;
        d->native = n;
        n->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(n->window), d->text.c_str());
        const bool resizable = (d->flags & kDialogResizable) != 0;
        gtk_window_set_resizable(GTK_WINDOW(n->window), resizable);
        if (DialogNative* owner = dialogNative(d->parent)) {
            gtk_window_set_transient_for(GTK_WINDOW(n->window), GTK_WINDOW(owner->window));
            gtk_window_set_position(GTK_WINDOW(n->window), GTK_WIN_POS_CENTER_ON_PARENT);
        }
        n->accel = gtk_accel_group_new();
        gtk_window_add_accel_group(GTK_WINDOW(n->window), n->accel);
        n->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_container_add(GTK_CONTAINER(n->window), n->box);
        n->overlay = gtk_overlay_new();
        // The overlay is packed at the end, so the menu bar that menuChanged packs at the start
        // sits above it.
        gtk_box_pack_end(GTK_BOX(n->box), n->overlay, TRUE, TRUE, 0);
        n->fixed = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(n->overlay), n->fixed);
        for (HWND c : d->controls) {
            auto* cn = new ControlNative;
            c->native = cn;
            cn->widget = makeControlWidget(c);
            gtk_fixed_put(GTK_FIXED(n->fixed), cn->widget, 0, 0);
            // Each control is placed before it is refreshed, so its size request is set before its
            // texts and list are filled in.
            placeControl(c);
            refreshControl(c);
        }
        const int width = d->rect.right - d->rect.left;
        const int height = d->rect.bottom - d->rect.top;
        // A resizable window only gets a default size, so the user can still shrink it down to its
        // limits; a fixed one gets a size request on its client area.
        if (resizable)
            gtk_window_set_default_size(GTK_WINDOW(n->window), std::max(width, 1), std::max(height, 1));
        else
            gtk_widget_set_size_request(n->overlay, width, height);
        g_signal_connect(n->window, "delete-event", G_CALLBACK(onDelete), d);
        g_signal_connect(n->window, "key-press-event", G_CALLBACK(onKeyPress), d);
        g_signal_connect(n->window, "configure-event", G_CALLBACK(onConfigure), d);
        g_signal_connect(n->window, "window-state-event", G_CALLBACK(onWindowState), d);
        g_signal_connect(n->overlay, "size-allocate", G_CALLBACK(onClientAllocate), d);
        // Only the inner widgets are shown, not the window itself.
        gtk_widget_show(n->box);
        gtk_widget_show(n->overlay);
        gtk_widget_show(n->fixed);
    }

    void destroying(HWND d) override {
        DialogNative* n = dialogNative(d);
        if (n == nullptr) return;
        for (HWND c : d->controls) {
            if (auto* cn = static_cast<ControlNative*>(c->native)) {
                // Handlers are disconnected before the widgets go, so the signals that destruction
                // emits cannot reach natives that are being freed.
                g_signal_handlers_disconnect_by_data(cn->widget, c);
                delete cn;
                c->native = nullptr;
            }
        }
        g_signal_handlers_disconnect_by_data(n->window, d);
        g_signal_handlers_disconnect_by_data(n->overlay, d);
        // A running runModal is made to return, so that it does not wait on a window that no
        // longer exists.
        if (n->modalLoop) g_main_loop_quit(n->modalLoop);
        gtk_widget_destroy(n->window);
        // Drops the reference from gtk_accel_group_new; the window holds its own reference until
        // it is destroyed.
        g_object_unref(n->accel);
        delete n;
        d->native = nullptr;
    }

    void changed(HWND w) override {
        if (!w->dialog) {
            refreshControl(w);
            return;
        }
        // For a dialog, only the title and visibility are applied; its controls refresh through
        // their own calls.
        DialogNative* n = dialogNative(w);
        if (n == nullptr) return;
        gtk_window_set_title(GTK_WINDOW(n->window), w->text.c_str());
        if (w->visible && !gtk_widget_get_visible(n->window)) {
            // Place the window where the model says before it maps.
            if (w->placed) moveWindow(n, w->rect);
            gtk_widget_show(n->window);
        } else if (!w->visible && gtk_widget_get_visible(n->window)) {
            gtk_widget_hide(n->window);
        }
    }

    void moved(HWND w) override {
        if (!w->dialog) {
            placeControl(w);
            return;
        }
        DialogNative* n = dialogNative(w);
        if (n == nullptr) return;
        // The size is kept at least 1 x 1 pixel.
        const int width = std::max(1, static_cast<int>(w->rect.right - w->rect.left));
        const int height = std::max(1, static_cast<int>(w->rect.bottom - w->rect.top));
        if (w->placed) moveWindow(n, w->rect);
        if (gtk_window_get_resizable(GTK_WINDOW(n->window)))
            gtk_window_resize(GTK_WINDOW(n->window), width, height);
        else
            gtk_widget_set_size_request(n->overlay, width, height - n->menuHeight);
    }

    void menuChanged(HWND d) override {
        DialogNative* n = dialogNative(d);
        if (n == nullptr) return;
        // The bar is rebuilt from scratch on every change; destroying the old one also drops its
        // accelerators' activate handlers.
        if (n->menubar) {
            gtk_widget_destroy(n->menubar);
            n->menubar = nullptr;
            n->menuHeight = 0;
        }
        if (d->menu == nullptr) return;
        n->menubar = buildMenu(d, n, d->menu, true);
        gtk_box_pack_start(GTK_BOX(n->box), n->menubar, FALSE, FALSE, 0);
        gtk_widget_show_all(n->menubar);
        int minimum = 0;
        int natural = 0;
        gtk_widget_get_preferred_height(n->menubar, &minimum, &natural);
        // The natural height is remembered for limitsChanged and moved, which count the bar into
        // the window size.
        n->menuHeight = natural;
    }

    void limitsChanged(HWND d) override {
        DialogNative* n = dialogNative(d);
        if (n == nullptr) return;
        GdkGeometry geometry{};
        int mask = 0;
        if (d->hasMinTrack) {
            geometry.min_width = d->minTrack.x;
            // Geometry hints apply to the window content, menu bar included, so menuHeight is
            // added to the model's client limits.
            geometry.min_height = d->minTrack.y + n->menuHeight;
            mask |= GDK_HINT_MIN_SIZE;
        }
        if (d->hasMaxTrack) {
            geometry.max_width = d->maxTrack.x;
            geometry.max_height = d->maxTrack.y + n->menuHeight;
            mask |= GDK_HINT_MAX_SIZE;
        }
        // With neither limit set, a null geometry and an empty mask are passed.
        gtk_window_set_geometry_hints(GTK_WINDOW(n->window), nullptr, mask ? &geometry : nullptr,
                                      static_cast<GdkWindowHints>(mask));
    }

    int menuBarHeight(HWND d) override {
        DialogNative* n = dialogNative(d);
        return n ? n->menuHeight : 0;
    }

    // Blocks in a nested main loop, so other events and timers keep running, until endModal or
    // destroying quits it.
    void runModal(HWND d) override {
        DialogNative* n = dialogNative(d);
        if (n == nullptr) return;
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        n->modalLoop = loop;
        gtk_window_set_modal(GTK_WINDOW(n->window), TRUE);
        gtk_window_present(GTK_WINDOW(n->window));
        g_main_loop_run(loop);
        // The dialog may be gone by now: only the loop is ours.
        if (DialogNative* still = dialogNative(d)) still->modalLoop = nullptr;
        g_main_loop_unref(loop);
    }

    void endModal(HWND d) override {
        DialogNative* n = dialogNative(d);
        if (n && n->modalLoop) g_main_loop_quit(n->modalLoop);
    }

    void timerStarted(Timer& timer) override {
        // A period of 0 is raised to 1 ms. The serial, not the Timer, is the data, because the
        // Timer may be gone before the source fires.
        timer.source = g_timeout_add(std::max<UINT>(timer.period, 1), onTimer, GSIZE_TO_POINTER(timer.serial));
    }

    void timerStopped(Timer& timer) override {
        if (timer.source != 0) g_source_remove(timer.source);
        timer.source = 0;
    }

    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        DialogNative* n = dialogNative(owner);
        GtkMessageType kind = GTK_MESSAGE_OTHER;
        // The icon nibble chooses the GTK message type; unknown icons show none.
        switch (type & 0xf0) {
            case MB_ICONERROR: kind = GTK_MESSAGE_ERROR; break;
            case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
            case MB_ICONWARNING: kind = GTK_MESSAGE_WARNING; break;
            case MB_ICONINFORMATION: kind = GTK_MESSAGE_INFO; break;
            default: break;
        }
        GtkWidget* box = gtk_message_dialog_new(n ? GTK_WINDOW(n->window) : nullptr, GTK_DIALOG_MODAL, kind,
                                                GTK_BUTTONS_NONE, "%s", text.c_str());
        gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
        const UINT buttons = type & 0xf;
        // closed is the answer when the box is dismissed without a button, which gtk_dialog_run
        // reports as a negative response. Example: an MB_YESNO box closed from its title bar
        // answers IDNO.
        int closed = IDOK;
        switch (buttons) {
            case MB_OKCANCEL:
                gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", IDCANCEL, "_OK", IDOK, nullptr);
                gtk_dialog_set_default_response(GTK_DIALOG(box), IDOK);
                closed = IDCANCEL;
                break;
            case MB_YESNO:
                gtk_dialog_add_buttons(GTK_DIALOG(box), "_No", IDNO, "_Yes", IDYES, nullptr);
                gtk_dialog_set_default_response(GTK_DIALOG(box), IDYES);
                closed = IDNO;
                break;
            case MB_YESNOCANCEL:
                gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", IDCANCEL, "_No", IDNO, "_Yes", IDYES, nullptr);
                gtk_dialog_set_default_response(GTK_DIALOG(box), IDYES);
                closed = IDCANCEL;
                break;
            default:
                gtk_dialog_add_button(GTK_DIALOG(box), "_OK", IDOK);
                gtk_dialog_set_default_response(GTK_DIALOG(box), IDOK);
                break;
        }
        const int response = gtk_dialog_run(GTK_DIALOG(box));
        gtk_widget_destroy(box);
        return response > 0 ? response : closed;
    }

    bool minimumSize(ControlKind kind, const std::string& text, int& width, int& height) override {
        // A group box's frame stretches; its title is what must fit.
        GtkWidget* w = newWidget(kind == ControlKind::GroupBox ? ControlKind::Label : kind);
        if (w == nullptr) return false;
        // Taking over the floating reference makes the unref below destroy the widget, since
        // nothing ever adds it to a container.
        g_object_ref_sink(w);
        switch (kind) {
            case ControlKind::DefaultButton:
            case ControlKind::Button:
            case ControlKind::CheckBox: gtk_button_set_label(GTK_BUTTON(w), gtkLabel(text).c_str()); break;
            case ControlKind::Label:
            case ControlKind::GroupBox: gtk_label_set_text(GTK_LABEL(w), text.c_str()); break;
            case ControlKind::ComboBox:
                // Closed, showing a line of text.
                gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), "Ag");
                gtk_combo_box_set_active(GTK_COMBO_BOX(w), 0);
                break;
            case ControlKind::Edit: break;
        }
        // A hidden widget asks for no room at all.
        gtk_widget_show_all(w);
        int natural = 0;
        // The minimum widths and heights are what is answered; the natural ones are read and
        // discarded.
        gtk_widget_get_preferred_width(w, &width, &natural);
        gtk_widget_get_preferred_height(w, &height, &natural);
        // An entry's width is whatever its template gives it.
        if (kind == ControlKind::Edit) width = 0;
        g_object_unref(w);
        return true;
    }

    void screenSize(int& width, int& height) override {
        // 1920 x 1080 stands when there is no display or no monitor; otherwise the primary monitor
        // is used, or the first one when none is primary.
        width = 1920;
        height = 1080;
        GdkDisplay* display = gdk_display_get_default();
        if (display == nullptr) return;
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
            monitor = gdk_display_get_monitor(display, 0);
        if (monitor == nullptr) return;
        GdkRectangle area;
        gdk_monitor_get_geometry(monitor, &area);
        width = area.width;
        height = area.height;
    }

    bool frameExtents(HWND d, RECT& extents) override {
        DialogNative* n = dialogNative(d);
        return n != nullptr && frameExtentsOf(n, extents);
    }

    RECT workArea() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
        if (monitor == nullptr && display && gdk_display_get_n_monitors(display) > 0)
            monitor = gdk_display_get_monitor(display, 0);
        // Without a monitor, the base class answers the whole screenSize rectangle.
        if (monitor == nullptr) return Backend::workArea();
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        return RECT{area.x, area.y, area.x + area.width, area.y + area.height};
    }
};

// A single instance lives for the whole process, so the address that active compares against stays
// the same.
GtkBackend& gtkBackend() {
    static GtkBackend instance;
    return instance;
}

}  // namespace

bool use(int* argc, char*** argv) {
    if (!gtk_init_check(argc, argv)) return false;
    // gtk_init_check sets the locale from the environment; LC_NUMERIC goes back to "C" so that
    // numbers are printed and parsed with '.' as the decimal mark, as in the settings file.
    std::setlocale(LC_NUMERIC, "C");
    // setBackend refuses while any window exists, and use then answers false.
    return setBackend(&gtkBackend());
}

bool active() { return &backend() == &gtkBackend(); }

GtkWidget* window(HWND dialog) {
    // Null while another back end is active or when the handle is not a live dialog.
    DialogNative* n = active() ? dialogNative(dialog) : nullptr;
    return n ? n->window : nullptr;
}

GtkWidget* clientArea(HWND dialog) {
    DialogNative* n = active() ? dialogNative(dialog) : nullptr;
    return n ? n->overlay : nullptr;
}

GtkWidget* widget(HWND control) {
    ControlNative* n = active() ? controlNative(control) : nullptr;
    return n ? n->widget : nullptr;
}

}  // namespace wdl::gtk
