#include "tests/engine/allocation_probe.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

[[maybe_unused]] void noteAllocation() {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

// A sanitizer brings its own allocator and interposes the same functions;
// replacing them again would break it, so such builds count nothing. g++ says
// so with __SANITIZE_ADDRESS__, clang only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVALUNE_PROBE_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(CORVALUNE_PROBE_UNDER_SANITIZER)
#define CORVALUNE_PROBE_COUNTS 0
#else
#define CORVALUNE_PROBE_COUNTS 1

// glibc's own allocator entry points: the replacements below count and forward
// to these, so memory still comes from (and goes back to) the one heap and the
// untouched free() matches every block.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}


extern "C" void* malloc(size_t size) noexcept {
    noteAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) noexcept {
    noteAllocation();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, size_t size) noexcept {
    noteAllocation();
    return __libc_realloc(p, size);
}
// libstdc++'s aligned operator new allocates here.
extern "C" void* aligned_alloc(size_t alignment, size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
extern "C" void* memalign(size_t alignment, size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    noteAllocation();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

#endif

namespace corvalune::probe {

void startCounting() {
    gAllocations.store(0, std::memory_order_relaxed);
    gCounting.store(true, std::memory_order_relaxed);
}

bool countingAvailable() { return CORVALUNE_PROBE_COUNTS != 0; }

long stopCounting() {
    gCounting.store(false, std::memory_order_relaxed);
    return gAllocations.load(std::memory_order_relaxed);
}

}  // namespace corvalune::probe
