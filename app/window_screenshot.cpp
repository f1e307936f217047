#include "app/window_screenshot.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "app/wdl/gtk_backend.h"

namespace {

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool SaveWindowScreenshot(HWND window, const char* path) {
    if (window == nullptr || path == nullptr) return false;
    GtkWidget* native = wdl::gtk::window(window);
    if (native == nullptr || !gtk_widget_get_realized(native)) return false;
    const int width = gtk_widget_get_allocated_width(native);
    const int height = gtk_widget_get_allocated_height(native);
    if (width <= 0 || height <= 0) return false;

    // The widgets draw themselves into an image of their own, so a window that
    // is covered or reaches past the screen's edge still comes out whole.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    gtk_widget_draw(native, cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);

    std::string png;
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
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &time);
    char path[512];
    std::snprintf(path, sizeof path, "%s%s_screenshot_%s.png", folder ? folder : "/tmp/", "Corvalune", stamp);
    return path;
}
