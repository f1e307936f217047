#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/exp2_lanes.h"
#include "engine/core/tangent_lanes.h"

using namespace corvalune;

namespace {

// Arguments for a lane form: every stride-th float of [from, to] by their
// bits, every float within `around` floats of each edge, and the arguments
// the lanes hand to the library.
struct Sweep {
    std::vector<float> x;

    void every(float from, float to, uint32_t stride) {
        for (uint64_t b = std::bit_cast<uint32_t>(from); b <= std::bit_cast<uint32_t>(to); b += stride)
            x.push_back(std::bit_cast<float>(static_cast<uint32_t>(b)));
    }
    void around(float edge, int floats) {
        const auto at = static_cast<int64_t>(std::bit_cast<uint32_t>(edge));
        for (int64_t b = at - floats; b <= at + floats; ++b) x.push_back(std::bit_cast<float>(static_cast<uint32_t>(b)));
    }
};

// Runs the lane form over the sweep in groups of every size from 1 to 11
// (full registers, short last groups) and counts the results whose bits
// differ from the library's.
template <typename Lanes, typename Library>
int differences(const Sweep& sweep, Lanes lanes, Library library) {
    const std::vector<float>& x = sweep.x;
    std::vector<float> got(x.size());
    for (size_t k = 0, run = 1; k < x.size(); k += run, run = run % 11 + 1)
        lanes(x.data() + k, got.data() + k, static_cast<int>(std::min(run, x.size() - k)));
    int differ = 0;
    for (size_t k = 0; k < x.size(); ++k) {
        const float want = library(x[k]);
        if (std::bit_cast<uint32_t>(want) != std::bit_cast<uint32_t>(got[k]) && ++differ <= 5)
            ADD_FAILURE() << std::hexfloat << x[k] << ": " << got[k] << " not " << want;
    }
    return differ;
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

// The tangent in lanes gives the library's bits across its range (checked
// float by float once over all of it; here a stride through it) and at every
// edge of the library's ways: the ends of the range, the reduction above
// pi/4, the kernel's turn to pi/4 - |x| (unreduced near 0.6744, reduced near
// pi/2 - 0.6744) and its short way within 2^-13 of pi/4, and arguments
// outside the range, which the library works out.
TEST(LibraryMathsLanes, TangentAsTheLibrary) {
    if (!tangentLanesAvailable()) GTEST_SKIP() << "the lanes follow another library or need AVX2";
    Sweep sweep;
    sweep.every(kTangentLanesLow, kTangentLanesHigh, 211);
    for (float edge : {kTangentLanesLow, kTangentLanesHigh, 0x1.921fb4p-1f, 0x1.594280p-1f, 0x1.cafceap-1f,
                       1.4137167f, 1.4959965f})
        sweep.around(edge, 64);
    // Within 2^-13 of pi/4, both sides: about 2^12 floats each way.
    sweep.around(0x1.921fb4p-1f, 4200);
    for (float outside : {0.0f, -0.0f, -0.5f, 1e-5f, 1.6f, 3.0f, 1e6f, kNan, kInf, -kInf}) sweep.x.push_back(outside);
    EXPECT_EQ(differences(sweep, tangentLanes, [](float x) { return std::tan(x); }), 0);
}

// The power of two in lanes likewise: a stride through +-128, every float
// near its ends, near 0, near the table's steps and where the results turn
// subnormal, and the not-numbers, overflows and underflows the library
// works out.
TEST(LibraryMathsLanes, PowerOfTwoAsTheLibrary) {
    if (!exp2LanesAvailable()) GTEST_SKIP() << "the lanes follow another library or need AVX2 and FMA";
    Sweep sweep;
    sweep.every(0, 127.99999f, 1999);
    sweep.every(-0.0f, -127.99999f, 1999);
    for (float edge : {128.0f, -128.0f, 0x1p-149f, -0x1p-149f, 1.0f / 64, -1.0f / 64, 3.0f / 64, 0.5f, -126.0f,
                       -127.0f, -149.0f, -150.0f})
        sweep.around(edge, 64);
    for (float outside : {kNan, kInf, -kInf, 200.0f, -200.0f, 1e30f, -1e30f}) sweep.x.push_back(outside);
    EXPECT_EQ(differences(sweep, exp2Lanes, [](float x) { return std::exp2(x); }), 0);
}
