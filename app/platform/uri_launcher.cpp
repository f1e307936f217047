#include "app/platform/uri_launcher.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <utility>

namespace platform {

namespace {

UriLauncher& launcherInPlace() {
    static UriLauncher launcher;
    return launcher;
}

}  // namespace

bool launchUriWithGio(const std::string& uri) {
    // With a display, the launch context carries it and the startup
    // notification to the launched program; without one GIO still launches.
    GAppLaunchContext* context = nullptr;
    if (GdkDisplay* display = gdk_display_get_default())
        context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
    GError* error = nullptr;
    const bool launched = g_app_info_launch_default_for_uri(uri.c_str(), context, &error);
    g_clear_error(&error);
    if (context) g_object_unref(context);
    return launched;
}

bool launchUri(const std::string& uri) {
    const UriLauncher& launcher = launcherInPlace();
    return launcher ? launcher(uri) : launchUriWithGio(uri);
}

UriLauncher setUriLauncher(UriLauncher launcher) { return std::exchange(launcherInPlace(), std::move(launcher)); }

}  // namespace platform
