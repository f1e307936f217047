#pragma once

// The float tangent of the maths library, eight lanes at a time, giving the
// library's bits for every argument of the range a low-pass cutoff can ask
// for (pi * cutoff / sample rate); other arguments, and every argument where
// the processor lacks AVX2 or the library is not the one the lanes follow,
// go to the library one by one.

namespace corvalune {

// The arguments the lanes work out themselves: from 2^-13, below which the
// library takes another path, to past pi * 0.45 (the highest cutoff over
// the sample rate) and short of pi / 2, near which the reduced argument
// takes that path again.
inline constexpr float kTangentLanesLow = 0x1p-13f;
inline constexpr float kTangentLanesHigh = 1.5625f;

// Whether this build's maths library is the one whose tangent the lanes
// follow, and the processor can run them.
bool tangentLanesAvailable();

// out[i] = std::tan(x[i]) for i < count, bit for bit (x and out apart).
void tangentLanes(const float* x, float* out, int count);

}  // namespace corvalune
