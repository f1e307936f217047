#include "app/jack_watch.h"

#include <jack/jack.h>

namespace iplug {

std::unique_ptr<JackWatch> JackWatch::Open() {
    std::unique_ptr<JackWatch> watch(new JackWatch);
    jack_status_t status{};
    watch->client = jack_client_open("Corvalune watch", JackNoStartServer, &status);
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

// JACK's thread: the one thing done here is to raise the flag.
void JackWatch::onShutdown(void* self) { static_cast<JackWatch*>(self)->lost_.store(true, std::memory_order_release); }

}  // namespace iplug
