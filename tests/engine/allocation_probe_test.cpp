#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/engine/allocation_probe.h"

using namespace corvalune;

namespace {

// Keeps the optimiser from dropping an allocation that is freed unused.
void* volatile gSink = nullptr;
template <class T>
T* kept(T* p) {
    gSink = p;
    return p;
}

}  // namespace

// The no-allocation tests prove something only if the counter sees every way
// of allocating.
TEST(AllocationProbe, SeesEveryWayOfAllocating) {
    struct Way {
        const char* name;
        void (*allocate)();
    };
    const Way ways[] = {
        {"operator new", [] { delete kept(new int(1)); }},
        {"aligned new",
         [] {
             struct alignas(64) Wide {
                 float x[16];
             };
             delete kept(new Wide{});
         }},
        {"malloc", [] { std::free(kept(std::malloc(24))); }},
        {"calloc", [] { std::free(kept(std::calloc(3, 8))); }},
        {"aligned_alloc", [] { std::free(kept(std::aligned_alloc(64, 128))); }},
    };
    if (!probe::countingAvailable()) GTEST_SKIP() << "this build counts no allocations (sanitizer)";
    for (const Way& way : ways) {
        probe::startCounting();
        way.allocate();
        EXPECT_GE(probe::stopCounting(), 1) << way.name;
    }
    probe::startCounting();
    EXPECT_EQ(probe::stopCounting(), 0) << "counting nothing";
}
