/*
 * Registers a GLib timeout on the default main context when constructed; its callback runs the
 * tick and returns G_SOURCE_CONTINUE, so it repeats until the destructor removes the source.
 */
#include "app/iplug/timer.h"

#include <glib.h>

#include <utility>

namespace iplug {

Timer::Timer(std::function<void()> newTick, uint32_t intervalMs) : tick(std::move(newTick)) {
    sourceId = g_timeout_add_full(G_PRIORITY_DEFAULT, intervalMs, &Timer::onTimeout, this, nullptr);
}

Timer::~Timer() {
    if (sourceId != 0) g_source_remove(sourceId);
}

int Timer::onTimeout(void* self) {
    auto* timer = static_cast<Timer*>(self);
    if (timer->tick) timer->tick();
    return G_SOURCE_CONTINUE;
}

}  // namespace iplug
