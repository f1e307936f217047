/*
 * Runs the application around one program procedure, kept in file statics with the main loop.
 * runApplication starts GTK, then calls the procedure with load, launched and destroy, running the
 * GLib main loop between the last two. gTerminating lets terminateApplication, when called during
 * load or launched, skip the rest of the launch and the loop. SIGINT and SIGTERM reach
 * terminateApplication through GLib sources on the main loop.
 */
#include "app/wdl/app_main.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>

#include "app/wdl/gtk_backend.h"

namespace wdl {

namespace {

AppMainProc gAppMain = nullptr;
GMainLoop* gLoop = nullptr;
bool gTerminating = false;

gboolean onSignal(gpointer) {
    terminateApplication();
    // The source is kept, so a later signal ends the loop again.
    return G_SOURCE_CONTINUE;
}

}  // namespace

void setAppMainProc(AppMainProc proc) { gAppMain = proc; }

AppMainProc appMainProc() { return gAppMain; }

int runApplication(int argc, char** argv, AppMainProc proc) {
    // This also installs the GTK back end, which every window call needs.
    if (!gtk::use(&argc, &argv)) {
        std::fprintf(stderr, "Cannot open a display.\n");
        return 1;
    }
    setAppMainProc(proc);
    // GLib delivers these signals as main-loop events, not in an asynchronous handler, so
    // terminateApplication runs on the main thread.
    g_unix_signal_add(SIGINT, onSignal, nullptr);
    g_unix_signal_add(SIGTERM, onSignal, nullptr);
    // Cleared before the first call, so only terminateApplication calls from this run count.
    gTerminating = false;
    if (proc) proc(kAppMainLoad, 0, 0);
    if (proc && !gTerminating) proc(kAppMainLaunched, 0, 0);
    if (!gTerminating) {
        // gLoop is non-null only while the loop exists, which is how terminateApplication knows
        // whether there is a loop to quit.
        gLoop = g_main_loop_new(nullptr, FALSE);
        g_main_loop_run(gLoop);
        g_main_loop_unref(gLoop);
        gLoop = nullptr;
    }
    // Destroy is sent even when the loop never ran because load or launched asked to terminate.
    if (proc) proc(kAppMainDestroy, 0, 0);
    setAppMainProc(nullptr);
    return 0;
}

void terminateApplication() {
    // The flag is set first, so a call made before the loop exists keeps runApplication from
    // starting it.
    gTerminating = true;
    if (gLoop) g_main_loop_quit(gLoop);
}

}  // namespace wdl
