/*
 * Checks parse_desired against a table of texts with their expected values, then against two
 * inputs built at run time: a thousand digits, and blanks in a buffer with no terminating byte.
 * Together the expectations fix how a text is read: leading white space passed over, one sign
 * taken, digits read up to the first other character. A text with no digit there gives 0, and a
 * value out of range gives the nearer int32 limit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <cstdint>
#include <string>
#include <string_view>

#include "cli/parse_desired.hpp"

namespace synthplan {
namespace {

constexpr std::int32_t int32_max = 2'147'483'647;
// Formed by subtraction because 2147483648 does not fit a 32-bit int, so negating that literal
// would work in a wider type.
constexpr std::int32_t int32_min = -int32_max - 1;

struct parse_case {
  std::string_view text;
  std::int32_t value;
};

using namespace std::string_view_literals;

// The sv suffix on the entry with a zero byte keeps all three characters; a plain literal would be
// measured up to the zero, and the 9 would not be in the text.
constexpr parse_case parse_cases[] = {
    {"55000002", 55'000'002},
    {"  +55000002", 55'000'002},
    {"55000002xyz", 55'000'002},
    {"55000002Hz", 55'000'002},
    {" \t\n\v\f\r60000000", 60'000'000},
    {"-5", -5},
    {"+0", 0},
    {"-0", 0},
    {"007", 7},
    {"7e6", 7},
    {"0x100", 0},
    {"3.9", 3},
    {"", 0},
    {"abc", 0},
    {"   ", 0},
    {"- 5", 0},
    {"+-5", 0},
    {"--5", 0},
    {"+", 0},
    {"\xa0"
     "5",
     0}, // a no-break space is not white space here
    {"5\0009"sv, 5},
    {"2147483647", int32_max},
    {"2147483648", int32_max},
    {"99999999999", int32_max},
    {"-2147483647", -int32_max},
    {"-2147483648", int32_min},
    {"-2147483649", int32_min},
    {"-99999999999", int32_min},
    {"00000000000000000000000000000002147483647", int32_max},
};

TEST(ParseDesired, Cases) {
  for (const parse_case& c : parse_cases) {
    EXPECT_EQ(parse_desired(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(ParseDesired, AThousandDigitsSaturate) {
  const std::string digits(1000, '9');
  EXPECT_EQ(parse_desired(digits), int32_max);
  EXPECT_EQ(parse_desired("-" + digits), int32_min);
  EXPECT_EQ(parse_desired(digits + "-"), int32_max);
}

TEST(ParseDesired, AllBlanksWithNoTerminatingByteReadNothingPastTheEnd) {
  // A buffer of exactly its blanks: under the address sanitizer a read past
  // its end would stop the test.
  for (const std::size_t size : {std::size_t{1}, std::size_t{6}, std::size_t{64}}) {
    const std::unique_ptr<char[]> blanks(new char[size]);
    std::memset(blanks.get(), ' ', size);
    EXPECT_EQ(parse_desired({blanks.get(), size}), 0) << size;
    // With a sign last, the end must be checked again after the sign is taken; at size 1 the sign
    // is the whole buffer.
    blanks[size - 1] = '+';
    EXPECT_EQ(parse_desired({blanks.get(), size}), 0) << size;
  }
}

} // namespace
} // namespace synthplan
