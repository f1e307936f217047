/*
 * Tests the JSON helpers that sit between the page and the instance. parseJson refuses nesting
 * deeper than kMaxJsonDepth, ignores brackets inside strings and returns a discarded value rather
 * than throwing on bad text. dumpJson copes with invalid UTF-8 and NaN, the argument readers treat
 * a wrong type, a bad index or a non-array as a missing argument, and truncatedInt turns page
 * numbers into a bounded int32_t without overflow.
 */
#include "instance/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "instance/call_args.h"

using namespace corvalune;

namespace {

// Builds depth opening brackets followed by as many closing ones, e.g. nested(2) gives "[[]]".
std::string nested(int depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

TEST(JsonText, NestingIsLimitedBeforeParsing) {
    // Exactly kMaxJsonDepth levels parse; one more is refused.
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth)).is_array());
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth + 1)).is_discarded());
    // A million levels is discarded as well rather than parsed.
    EXPECT_TRUE(parseJson(nested(1000000)).is_discarded());
    std::string objects;
    // kMaxJsonDepth objects, each holding the next under key a, with 1 innermost.
    for (int k = 0; k < kMaxJsonDepth; ++k) objects += "{\"a\":";
    EXPECT_TRUE(parseJson(objects + "1" + std::string(kMaxJsonDepth, '}')).is_object());
    // One more enclosing object passes the limit, and the whole text is discarded.
    EXPECT_TRUE(parseJson("{\"a\":" + objects + "1" + std::string(kMaxJsonDepth + 1, '}')).is_discarded());
    // Brackets inside strings, escaped quotes included, are text.
    const nlohmann::json text = parseJson(R"(["\"[[[[", ")" + std::string(500, '{') + "\"]");
    ASSERT_TRUE(text.is_array());
    // The 500 braces inside the string would be far past the limit if they were counted as
    // nesting.
    EXPECT_EQ(text[1], std::string(500, '{'));
    // What does not parse is discarded, never thrown.
    for (const char* bad : {"", "[", "{\"a\":}", "[1,]", "nul", "[1e400]", "\"\xff\""})
        EXPECT_TRUE(parseJson(bad).is_discarded()) << bad;
}

TEST(JsonText, DumpsTextThatIsNotUtf8WithReplacements) {
    const nlohmann::json value = {{"name", std::string("a\xff\xfe"
                                                       "b")},
                                  {"n", 1.5}};
    std::string text;
    ASSERT_NO_THROW(text = dumpJson(value));
    // Keys come out sorted, n before name, and each of the two invalid bytes becomes the same
    // three-byte sequence.
    EXPECT_EQ(text,
              "{\"n\":1.5,\"name\":\"a\xef\xbf\xbd\xef\xbf\xbd"
              "b\"}");
    // An indent of 2 gives the pretty form with the same replacements.
    EXPECT_EQ(dumpJson(value, 2),
              "{\n  \"n\": 1.5,\n  \"name\": \"a\xef\xbf\xbd\xef\xbf\xbd"
              "b\"\n}");
    // NaN has no JSON form and is written as null.
    EXPECT_EQ(dumpJson(nlohmann::json(std::numeric_limits<double>::quiet_NaN())), "null");
    EXPECT_EQ(dumpJson(nlohmann::json("\xce\xb1")), "\"\xce\xb1\"");  // valid UTF-8 unescaped
}

TEST(JsonText, ArgumentsOfAnotherTypeCountAsMissing) {
    // Seven values of different types; index 7 is past the end and -1 before the start.
    const nlohmann::json args = parseJson(R"(["text", 2.5, true, -7, 18446744073709551615, null, [1]])");
    EXPECT_EQ(argString(args, 0), "text");
    // argString takes strings only: numbers, the boolean, null, the array and both bad indexes all
    // give the empty string.
    for (int i : {1, 2, 5, 6, 7, -1}) EXPECT_EQ(argString(args, i), "") << i;
    EXPECT_EQ(argNumber(args, 1, 9), 2.5);
    EXPECT_EQ(argNumber(args, 3, 9), -7);
    // The largest unsigned 64-bit value is read as a double, not refused.
    EXPECT_EQ(argNumber(args, 4, 9), 18446744073709551615.0);
    for (int i : {0, 2, 5, 6, 7, -1}) EXPECT_EQ(argNumber(args, i, 9), 9) << i;
    EXPECT_TRUE(argBool(args, 2, false));
    // argBool takes booleans only: the string, the numbers and a missing index all give the
    // fallback false.
    for (int i : {0, 1, 3, 5, 7}) EXPECT_FALSE(argBool(args, i, false)) << i;
    EXPECT_EQ(argAt(args, 6), nlohmann::json::array({1}));
    // Past the end, argAt gives null.
    EXPECT_TRUE(argAt(args, 7).is_null());
    // Arguments that are not an array leave every argument missing.
    for (const nlohmann::json& other : {parseJson(R"({"0":"x"})"), parseJson("\"x\""), nlohmann::json()}) {
        EXPECT_EQ(argString(other, 0), "");
        EXPECT_EQ(argNumber(other, 0, 3), 3);
        EXPECT_TRUE(argAt(other, 0).is_null());
    }
}

TEST(JsonText, PageNumbersBecomeIntegersWithoutOverflow) {
    const struct {
        double x;
        int32_t lo, hi, expected;
    } cases[] = {
        {60.9, 0, 127, 60},
        {-0.9, 0, 127, 0},
        {1e20, 0, 127, 127},
        {-1e20, 0, 127, 0},
        {1e20, INT32_MIN, INT32_MAX, INT32_MAX},
        {-1e20, INT32_MIN, INT32_MAX, INT32_MIN},
        {std::numeric_limits<double>::infinity(), 0, 16, 16},
        {-std::numeric_limits<double>::infinity(), 0, 16, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 16, 0},
        {std::numeric_limits<double>::quiet_NaN(), 1, 16, 1},
        {-4.9, INT32_MIN, INT32_MAX, -4},
    };
    // Each value is truncated toward zero (60.9 gives 60, -4.9 gives -4), then clamped to lo..hi;
    // infinities clamp to the nearer bound and NaN gives lo.
    for (const auto& c : cases) EXPECT_EQ(truncatedInt(c.x, c.lo, c.hi), c.expected) << c.x;
}

}  // namespace
