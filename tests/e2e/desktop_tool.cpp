// What the end-to-end tests need of the desktop beyond key and mouse events:
//   desktop_tool panel HEIGHT   a panel of that height along the screen's
//                               bottom, reserving its strip (until killed)
//   desktop_tool shot FILE.png  the whole screen as a PNG
//   desktop_tool region X Y W H that part of the screen as it shows, as a
//                               binary PPM on standard output
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The strip a dock reserves, in the order of _NET_WM_STRUT_PARTIAL: left,
// right, top, bottom, then the start and end of each along its edge.
constexpr int kStrutPartialFields = 12;

int panel(int height) {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DOCK);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), area.width, height);
    gtk_window_move(GTK_WINDOW(window), area.x, area.y + area.height - height);
    gtk_widget_realize(window);
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    gulong strut[kStrutPartialFields] = {};
    strut[3] = static_cast<gulong>(height);
    strut[10] = static_cast<gulong>(area.x);
    strut[11] = static_cast<gulong>(area.x + area.width - 1);
    gdk_property_change(gdkWindow, gdk_atom_intern_static_string("_NET_WM_STRUT_PARTIAL"),
                        gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(strut), kStrutPartialFields);
    gdk_property_change(gdkWindow, gdk_atom_intern_static_string("_NET_WM_STRUT"),
                        gdk_atom_intern_static_string("CARDINAL"), 32, GDK_PROP_MODE_REPLACE,
                        reinterpret_cast<const guchar*>(strut), 4);
    gtk_widget_show_all(window);
    std::printf("panel up\n");
    std::fflush(stdout);
    gtk_main();
    return 0;
}

int shot(const char* file) {
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* picture =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (picture == nullptr) return 1;
    GError* error = nullptr;
    const bool saved = gdk_pixbuf_save(picture, file, "png", &error, nullptr);
    if (!saved) std::fprintf(stderr, "%s\n", error ? error->message : "cannot save");
    if (error) g_error_free(error);
    g_object_unref(picture);
    return saved ? 0 : 1;
}

int region(int x, int y, int width, int height) {
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height);
    if (picture == nullptr) return 1;
    const int channels = gdk_pixbuf_get_n_channels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    std::printf("P6\n%d %d\n255\n", width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) std::fwrite(pixels + row * stride + column * channels, 1, 3, stdout);
    g_object_unref(picture);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!gtk_init_check(&argc, &argv)) return 2;
    if (argc == 3 && std::strcmp(argv[1], "panel") == 0) return panel(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "shot") == 0) return shot(argv[2]);
    if (argc == 6 && std::strcmp(argv[1], "region") == 0)
        return region(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    std::fprintf(stderr, "usage: desktop_tool panel HEIGHT | shot FILE.png | region X Y W H\n");
    return 2;
}
