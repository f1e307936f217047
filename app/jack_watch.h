#pragma once

#include <atomic>
#include <chrono>
#include <memory>

struct _jack_client;

namespace iplug {

// Notices that the JACK server went away. Every JACK client of this process
// dies with its server, and a later call into one of them (closing a port,
// closing the client) can crash the process once libjack has let go of the
// server's shared memory; so whoever owns JACK objects asks here before it
// touches them again. The watch is a client of its own, without ports, that
// hears the server's shutdown.
class JackWatch {
public:
    // A watch on the running server (never starting one); null when no
    // server runs.
    static std::unique_ptr<JackWatch> Open();
    // Closes its client, unless the server has gone: a dead client is left
    // as it is (a few bytes), never called into.
    ~JackWatch();
    JackWatch(const JackWatch&) = delete;
    JackWatch& operator=(const JackWatch&) = delete;

    // Any thread.
    bool lost() const { return lost_.load(std::memory_order_acquire); }
    // When the shutdown was heard; meaningful once lost().
    std::chrono::steady_clock::time_point lostAt() const {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(lostAt_.load(std::memory_order_acquire)));
    }

private:
    JackWatch() = default;
    static void onShutdown(void* self);

    _jack_client* client = nullptr;
    std::atomic<bool> lost_{false};
    std::atomic<std::chrono::steady_clock::rep> lostAt_{0};
};

}  // namespace iplug
