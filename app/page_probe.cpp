/*
 * Serves a local socket where each client sends script expressions, one per line, and gets one
 * answer line for each. The incoming handler makes a Client for each connection, and that Client
 * cycles through readNextLine, lineRead, the page's answer and back again. Every Client shares the
 * Listener's one GCancellable, and the destructor cancels it to stop pending reads and answers.
 */
#include "app/page_probe.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/iplug/web_view.h"

namespace {

// A script longer than this is not a probe's question: the connection ends.
constexpr gsize kMaxLineBytes = 1 << 20;

// One client's connection; lives until the client goes or the probe ends.
// Either a read or a question is pending for it, never both: whichever
// finishes last ends it.
struct Client {
    GSocketConnection* connection = nullptr;
    GDataInputStream* input = nullptr;
    GCancellable* cancel = nullptr;
    iplug::IWebView* page = nullptr;
};

void readNextLine(Client* client);

// Undoes what the incoming handler set up: it closes the connection before dropping its reference
// and drops the client's share of the cancellable.
void endClient(Client* client) {
    g_object_unref(client->input);
    g_io_stream_close(G_IO_STREAM(client->connection), nullptr, nullptr);
    g_object_unref(client->connection);
    g_object_unref(client->cancel);
    delete client;
}

// Writes synchronously on the main thread and ignores errors; a client that has gone away is ended
// by its next read, not here.
void answer(Client* client, const std::string& line) {
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(client->connection));
    const std::string text = line + "\n";
    g_output_stream_write_all(out, text.data(), text.size(), nullptr, nullptr, nullptr);
}

void lineRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* client = static_cast<Client*>(data);
    gsize length = 0;
    GError* error = nullptr;
    gchar* line = g_data_input_stream_read_line_finish_utf8(G_DATA_INPUT_STREAM(source), result, &length, &error);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    // A null line means end of stream, so the client ends; so does a 2 MiB line, which is over the
    // 1 MiB limit and gets no answer.
    if (cancelled || line == nullptr || length > kMaxLineBytes) {
        g_free(line);
        endClient(client);
        return;
    }
    const std::string expression(line, length);
    g_free(line);
    // The answer comes back on the main thread; the next question is read
    // only then, so that answers keep the order of the questions.
    GCancellable* cancel = G_CANCELLABLE(g_object_ref(client->cancel));
    client->page->AskPageJson(expression, [client, cancel](bool ok, const std::string& text) {
        // The probe was destroyed while the page was evaluating, so the client is freed without
        // writing an answer.
        const bool gone = g_cancellable_is_cancelled(cancel);
        g_object_unref(cancel);
        if (gone) {
            endClient(client);
            return;
        }
        // A value of 42 comes back as "ok 42".
        answer(client, (ok ? "ok " : "error ") + text);
        readNextLine(client);
    });
}

void readNextLine(Client* client) {
    // Passing the shared cancellable lets the probe's destructor interrupt this read, which then
    // reaches lineRead as G_IO_ERROR_CANCELLED.
    g_data_input_stream_read_line_async(client->input, G_PRIORITY_DEFAULT, client->cancel, lineRead, client);
}

}  // namespace

struct PageProbe::Listener {
    GSocketService* service = nullptr;
    GCancellable* cancel = nullptr;
    std::string path;
    iplug::IWebView* page = nullptr;
};

std::unique_ptr<PageProbe> PageProbe::FromEnvironment(iplug::IWebView& page) {
    const char* path = std::getenv(kVariable);
    // An unset or empty variable means no socket at all.
    if (path == nullptr || *path == '\0') return nullptr;
    auto listener = std::make_unique<Listener>();
    listener->path = path;
    listener->page = &page;
    listener->cancel = g_cancellable_new();
    listener->service = g_socket_service_new();
    GSocketAddress* address = g_unix_socket_address_new(path);
    GError* error = nullptr;
    const bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(listener->service), address,
                                                         G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                                         nullptr, &error);
    g_object_unref(address);
    if (!listening) {
        std::fprintf(stderr, "page probe: cannot listen on %s: %s\n", path, error ? error->message : "");
        if (error) g_error_free(error);
        g_object_unref(listener->service);
        g_object_unref(listener->cancel);
        return nullptr;
    }
    // Each client is read from as its lines come.
    using Incoming = gboolean (*)(GSocketService*, GSocketConnection*, GObject*, gpointer);
    // The lambda captures nothing, so it converts to a plain function pointer for G_CALLBACK.
    // Returning TRUE claims the connection, and the Client's own reference keeps it open
    // afterwards.
    const Incoming incoming = [](GSocketService*, GSocketConnection* connection, GObject*, gpointer data) -> gboolean {
        auto* from = static_cast<Listener*>(data);
        auto* client = new Client;
        client->connection = G_SOCKET_CONNECTION(g_object_ref(connection));
        client->input = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
        client->cancel = G_CANCELLABLE(g_object_ref(from->cancel));
        client->page = from->page;
        readNextLine(client);
        return TRUE;
    };
    g_signal_connect(listener->service, "incoming", G_CALLBACK(incoming), listener.get());
    g_socket_service_start(listener->service);
    return std::unique_ptr<PageProbe>(new PageProbe(std::move(listener)));
}

PageProbe::PageProbe(std::unique_ptr<Listener> listener) : listener(std::move(listener)) {}

PageProbe::~PageProbe() {
    // Disconnecting before stopping means no new Client is made from a Listener that is about to
    // be freed.
    g_signal_handlers_disconnect_by_data(listener->service, listener.get());
    g_socket_service_stop(listener->service);
    g_socket_listener_close(G_SOCKET_LISTENER(listener->service));
    g_object_unref(listener->service);
    // Clients still waiting on a read or an answer see this and stop.
    g_cancellable_cancel(listener->cancel);
    g_object_unref(listener->cancel);
    // Removes the socket file, since a path that already exists cannot be bound again.
    unlink(listener->path.c_str());
}
