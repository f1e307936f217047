#pragma once

#include <cstdint>
#include <functional>

namespace iplug {

// A repeating timer on the main thread's run loop (GLib's default main
// context). Modal dialogs and menus run nested loops on that same context, so
// the timer keeps firing while they are open. Made and destroyed on the main
// thread; the tick runs there too.
class Timer {
public:
    Timer(std::function<void()> tick, uint32_t intervalMs);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

private:
    static int onTimeout(void* self);

    std::function<void()> tick;
    unsigned int sourceId = 0;
};

}  // namespace iplug
