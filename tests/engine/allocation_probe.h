#pragma once

// Counts the heap allocations the test binary makes between startCounting()
// and stopCounting(). The C allocator's entry points are interposed, so
// operator new, aligned new and direct malloc calls are all seen; counting is
// for the whole process, so only the code under test should run in between.

namespace corvalune::probe {

// False in sanitizer builds, whose own allocator the probe leaves alone: the
// tests that count then skip.
bool countingAvailable();
// Sets the count to zero and starts counting.
void startCounting();
// Stops counting and returns the allocations made since startCounting().
long stopCounting();

}  // namespace corvalune::probe
