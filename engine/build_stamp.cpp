/*
 * Builds a ten-character year, month, day, hour and minute stamp from the compiler's __DATE__ and
 * __TIME__, entirely at compile time, and returns a view of it.
 */
#include "engine/build_stamp.h"

#include <array>

namespace corvalune {
namespace {

// __DATE__ is "Mmm dd yyyy" (day padded with a space), __TIME__ "hh:mm:ss".
constexpr char kDate[] = __DATE__;
constexpr char kTime[] = __TIME__;

constexpr char digit(char c) { return c == ' ' ? '0' : c; }

// Gives 1 to 12 for a matching three-letter month abbreviation and 0 otherwise; the static_assert
// below stops the build on 0.
constexpr int monthOf(const char* d) {
    constexpr const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    for (int m = 0; m < 12; ++m)
        if (kMonths[3 * m] == d[0] && kMonths[3 * m + 1] == d[1] && kMonths[3 * m + 2] == d[2])
            return m + 1;
    return 0;
}

// Takes the year's last two digits, the month as two digits and the day with its padding space
// turned into a leading zero.
constexpr std::array<char, 10> makeStamp() {
    const int month = monthOf(kDate);
    return {kDate[9],          kDate[10],         char('0' + month / 10), char('0' + month % 10),
            digit(kDate[4]),   kDate[5],          kTime[0],               kTime[1],
            kTime[3],          kTime[4]};
}

constexpr std::array<char, 10> kStamp = makeStamp();
static_assert(monthOf(kDate) != 0, "unexpected __DATE__ format");

}  // namespace

std::string_view buildStamp() { return {kStamp.data(), kStamp.size()}; }

}  // namespace corvalune
