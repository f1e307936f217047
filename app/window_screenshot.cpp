/*
 * Renders a window's GTK widgets into an ARGB image of the window's allocated size and encodes it
 * as a PNG. When a page surface is given, it is painted over the first web view found below the
 * window, clipped to that view's area. The PNG bytes are collected in memory first, so no file is
 * touched unless encoding succeeds. ScreenshotPath builds the file name from a folder and a
 * timestamp.
 */
#include "app/window_screenshot.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

#include "app/wdl/gtk_backend.h"

namespace {

// Cairo calls this for each chunk of PNG output, with the std::string passed as the closure; it
// only appends and always reports success.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The first web view among the widget's descendants, depth first.
GtkWidget* webViewIn(GtkWidget* widget) {
    if (WEBKIT_IS_WEB_VIEW(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    // The loop stops at the first child whose subtree holds a web view.
    for (GList* child = children; child != nullptr && found == nullptr; child = child->next)
        found = webViewIn(GTK_WIDGET(child->data));
    // This frees only the list; the child widgets stay owned by their container.
    g_list_free(children);
    return found;
}

}  // namespace

bool SaveWindowScreenshot(HWND window, const char* path, cairo_surface_t* page) {
    if (window == nullptr || path == nullptr) return false;
    GtkWidget* native = wdl::gtk::window(window);
    // An unrealized widget has nothing to draw, so no capture is attempted.
    if (native == nullptr || !gtk_widget_get_realized(native)) return false;
    const int width = gtk_widget_get_allocated_width(native);
    const int height = gtk_widget_get_allocated_height(native);
    if (width <= 0 || height <= 0) return false;

    // The widgets draw themselves into an image of their own, so a window that
    // is covered or reaches past the screen's edge still comes out whole.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    gtk_widget_draw(native, cr);
    GtkWidget* view = page != nullptr ? webViewIn(native) : nullptr;
    int x = 0;
    int y = 0;
    // If the view's origin cannot be mapped into the window, the page is skipped and the widgets'
    // own drawing stays.
    if (view != nullptr && gtk_widget_translate_coordinates(view, native, 0, 0, &x, &y)) {
        cairo_rectangle(cr, x, y, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view));
        cairo_clip(cr);
        cairo_set_source_surface(cr, page, x, y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    // The surface is flushed so its pixels are complete before the PNG encoder reads them.
    cairo_surface_flush(image);

    std::string png;
    // An image that failed to be created or drawn has an error status, and then no PNG is written.
    const bool encoded = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
                         cairo_surface_write_to_png_stream(image, appendPng, &png) == CAIRO_STATUS_SUCCESS &&
                         !png.empty();
    cairo_surface_destroy(image);
    if (!encoded) return false;

    // Written beside the target and moved into place.
    return g_file_set_contents(path, png.data(), static_cast<gssize>(png.size()), nullptr) != FALSE;
}

std::string ScreenshotPath(const char* folder, const std::tm& time) {
    char stamp[32];
    // With a four-digit year the stamp is 15 characters, which fits the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &time);
    char path[512];
    std::snprintf(path, sizeof path, "%s%s_screenshot_%s.png", folder ? folder : "/tmp/", "Corvalune", stamp);
    return path;
}
