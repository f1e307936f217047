#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "app/platform/file_panels.h"

namespace platform {

namespace {

// GTK wants UTF-8 for titles and names; anything else is shown repaired
// rather than refused.
std::string validUtf8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.c_str(), -1);
    std::string result = valid;
    g_free(valid);
    return result;
}

// GTK's patterns match case-sensitively; "*.[wW][aA][vV]" takes "x.WAV" too.
// The extensions are plain letters and digits already.
std::string caselessPattern(const std::string& extension) {
    std::string pattern = "*.";
    for (char c : extension) {
        const char lower = g_ascii_tolower(c), upper = g_ascii_toupper(c);
        if (lower == upper)
            pattern += c;
        else
            pattern += std::string("[") + lower + upper + "]";
    }
    return pattern;
}

// The panel sits over the window the user works in: the active one, or else
// the first visible one that is not itself a file chooser.
GtkWindow* parentWindow() {
    GList* windows = gtk_window_list_toplevels();
    GtkWindow* parent = nullptr;
    for (GList* item = windows; item; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (GTK_IS_FILE_CHOOSER_DIALOG(window) || !gtk_widget_get_visible(GTK_WIDGET(window))) continue;
        if (gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL) continue;
        if (gtk_window_is_active(window)) {
            parent = window;
            break;
        }
        if (!parent) parent = window;
    }
    g_list_free(windows);
    return parent;
}

void addFilter(GtkFileChooser* chooser, const std::vector<std::string>& extensions) {
    if (extensions.empty()) return;  // no types: every file may be chosen
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string name;
    for (const std::string& extension : extensions) {
        gtk_file_filter_add_pattern(filter, caselessPattern(extension).c_str());
        name += (name.empty() ? "*." : ", *.") + extension;
    }
    gtk_file_filter_set_name(filter, name.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
}

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::string path;
    if (response == GTK_RESPONSE_ACCEPT) {
        // Only local files have a path; anything else counts as no choice.
        if (gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            path = filename;
            g_free(filename);
        }
    }
    (*static_cast<Completion*>(data))(std::move(path));
    // The reference taken at creation; the signal emission holds its own until
    // this handler returns, and the finish object goes with the dialog.
    g_object_unref(dialog);
}

}  // namespace

void presentWithGtk(const FilePanelRequest& request, Completion finish) {
    if (!gdk_display_get_default()) {
        finish(std::string());
        return;
    }
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        validUtf8(request.message).c_str(), parentWindow(),
        request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    addFilter(chooser, request.extensions);
    if (!request.folder.empty()) gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
    if (request.save) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, validUtf8(request.defaultName).c_str());
    }
    // Modeless: the page and the rest of the application go on while it shows.
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), FALSE);
    g_signal_connect_data(
        native, "response", G_CALLBACK(onResponse), new Completion(std::move(finish)),
        [](gpointer data, GClosure*) { delete static_cast<Completion*>(data); }, GConnectFlags(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace platform
