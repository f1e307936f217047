#pragma once

// Counts the allocations this test binary makes while counting is on; the
// binary's operator new passes through here.
namespace allocation_counter {

void start();
// Stops counting and returns the allocations made since start().
long stop();

}  // namespace allocation_counter
