// Every shutdown callback registered in this process, RtAudio's included,
// runs with thread cancellation held off.
//
// libjack calls a client's shutdown callback on one of its own threads,
// which it lets be cancelled at any instruction, and closing that client
// cancels the very same thread. RtAudio's callback starts a thread that
// closes the stream's client, then writes a notice to std::cerr: when that
// close cancels the callback's thread while it is inside the stream code's
// noexcept destructors, the whole program ends in std::terminate, the
// moment the player's JACK server stops. Held off, the cancel waits until
// the callback has returned, where libjack's own code takes it.
//
// The definition here stands in for libjack's (the program's own symbols
// come first for the libraries it loads) and hands each registration on to
// it, wrapped.

#include <dlfcn.h>
#include <jack/jack.h>
#include <pthread.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct Registration {
    JackShutdownCallback callback = nullptr;
    void* arg = nullptr;
};

using Register = void (*)(jack_client_t*, JackShutdownCallback, void*);

// One entry a client: a client registers again over its own entry, and a
// closed client's address is taken over by the next client given it. An
// entry is read on libjack's thread only while its client is open, so it is
// never rewritten under a running callback.
std::mutex registrationsLock;
std::map<jack_client_t*, Registration> registrations;

void heldOff(void* arg) {
    const Registration* registration = static_cast<const Registration*>(arg);
    int state = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state);
    registration->callback(registration->arg);
    // A cancel that came meanwhile is taken here, in libjack's frames.
    pthread_setcancelstate(state, nullptr);
}

}  // namespace

extern "C" void jack_on_shutdown(jack_client_t* client, JackShutdownCallback callback, void* arg) {
    static const Register libjack = reinterpret_cast<Register>(dlsym(RTLD_NEXT, "jack_on_shutdown"));
    if (libjack == nullptr) {
        std::fprintf(stderr, "libjack's jack_on_shutdown is missing\n");
        return;
    }
    if (callback == nullptr) {
        libjack(client, callback, arg);
        return;
    }
    Registration* registration = nullptr;
    {
        const std::lock_guard<std::mutex> lock(registrationsLock);
        registration = &registrations[client];
        *registration = Registration{callback, arg};
    }
    libjack(client, &heldOff, registration);
}
