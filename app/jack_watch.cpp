#include "app/jack_watch.h"

#include <jack/jack.h>

#include <chrono>
#include <thread>

namespace iplug {

namespace {

// A busy server (one just started, or one many clients come and go from)
// may turn a client away for a moment; asked again this often, this far apart.
constexpr int kOpenAttempts = 5;
constexpr auto kOpenRetryDelay = std::chrono::milliseconds(100);

}  // namespace

std::unique_ptr<JackWatch> JackWatch::Open() {
    std::unique_ptr<JackWatch> watch(new JackWatch);
    for (int attempt = 0; attempt < kOpenAttempts && watch->client == nullptr; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kOpenRetryDelay);
        jack_status_t status{};
        watch->client = jack_client_open("Corvalune watch", JackNoStartServer, &status);
        // No server at all: nothing to wait for.
        if (watch->client == nullptr && (status & JackServerFailed)) return nullptr;
    }
    if (watch->client == nullptr) return nullptr;
    // Registered before activation, so that no shutdown can slip by unheard.
    jack_on_shutdown(watch->client, &JackWatch::onShutdown, watch.get());
    if (jack_activate(watch->client) != 0) {
        if (!watch->lost()) jack_client_close(watch->client);
        watch->client = nullptr;
        return nullptr;
    }
    return watch;
}

JackWatch::~JackWatch() {
    if (client != nullptr && !lost()) jack_client_close(client);
}

// JACK's thread: the one thing done here is to note the moment and raise the flag.
void JackWatch::onShutdown(void* self) {
    auto* watch = static_cast<JackWatch*>(self);
    watch->lostAt_.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_release);
    watch->lost_.store(true, std::memory_order_release);
}

}  // namespace iplug
