#pragma once

// The float power of two of the maths library, four lanes at a time, giving
// the library's bits for every argument below 128 in size; other arguments
// (not numbers, overflows and underflows), and every argument where the
// processor lacks AVX2 and FMA or the library is not the one the lanes
// follow, go to the library one by one.

namespace corvalune {

// The arguments the lanes work out themselves: |x| below this.
inline constexpr float kExp2LanesLimit = 128.0f;

// Whether this build's maths library is the one whose power of two the lanes
// follow, and the processor runs the form of it they follow.
bool exp2LanesAvailable();

// out[i] = std::exp2(x[i]) for i < count, bit for bit.
void exp2Lanes(const float* x, float* out, int count);

}  // namespace corvalune
