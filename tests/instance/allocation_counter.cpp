/*
 * Replaces the binary's global new and delete so allocations between start() and stop() are
 * counted; array forms pass through the single-object ones, so each new[] counts once.
 */
#include "tests/instance/allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

}  // namespace

namespace allocation_counter {

void start() {
    // The count is zeroed before counting is switched on, so each start() begins from nothing, and
    // stop() turns counting off before it reads the total.
    gAllocations.store(0);
    gCounting.store(true);
}

long stop() {
    gCounting.store(false);
    return gAllocations.load();
}

}  // namespace allocation_counter

// Counting is the only change: the replacement forwards to the library's
// aligned allocation so every operator delete still matches.
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return ::operator new(size, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { ::operator delete(p, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__}); }
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
