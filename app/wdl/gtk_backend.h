#pragma once

#include <gtk/gtk.h>

#include "app/wdl/win32_types.h"

// The GTK 3 back end: every dialog is a GtkWindow with an optional menu bar
// above its client area, the controls sit at their template positions, timers
// are GLib timeouts on the default main context (so they keep firing while a
// modal dialog, a message box or a menu runs its nested loop), a modal dialog
// runs a nested main loop, and message boxes are GtkMessageDialogs.
namespace wdl::gtk {

// Starts GTK when needed (argc/argv may be null) and makes this the active
// back end. False when there is no display, or while windows of another back
// end exist. The numeric locale stays "C" so that numbers print and parse the
// same everywhere in the program.
bool use(int* argc = nullptr, char*** argv = nullptr);
bool active();

// The dialog's GtkWindow; null for other handles and under another back end.
GtkWidget* window(HWND dialog);
// A GtkOverlay that is the dialog's client area: a view added with
// gtk_overlay_add_overlay (and left to fill) covers it, above the controls.
GtkWidget* clientArea(HWND dialog);
// The widget of a control.
GtkWidget* widget(HWND control);

}  // namespace wdl::gtk
