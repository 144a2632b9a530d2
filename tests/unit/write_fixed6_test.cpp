// The six-decimal text checked against the exact decimal value of each
// double: every finite double is an integer times a power of two, so its
// decimal expansion is finite and can be rounded by hand.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <synthplan/plan.hpp>

#include "tests/util.hpp"

namespace synthplan {
namespace {

// A non-negative integer in base 10^9, least significant limb first.
using big = std::vector<std::uint32_t>;

void multiply(big& n, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t x = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(x % 1'000'000'000);
    carry = x / 1'000'000'000;
  }
  for (; carry != 0; carry /= 1'000'000'000) {
    n.push_back(static_cast<std::uint32_t>(carry % 1'000'000'000));
  }
}

std::string digits_of(const big& n) {
  std::string text = std::to_string(n.empty() ? 0 : n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(n[i]);
    text += std::string(9 - limb.size(), '0') + limb;
  }
  return text;
}

// The exact decimal value of a finite double, as integer digits and all the
// fraction digits there are.
struct decimal {
  bool negative;
  std::string whole, fraction;
};

decimal exact_decimal(double value) {
  int e = 0;
  const double fraction = std::frexp(std::fabs(value), &e);
  std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, 64 - 11));
  e -= 64 - 11;
  big n{static_cast<std::uint32_t>(m % 1'000'000'000),
        static_cast<std::uint32_t>(m / 1'000'000'000 % 1'000'000'000),
        static_cast<std::uint32_t>(m / 1'000'000'000'000'000'000)};
  // m * 2^e: for e < 0 that is m * 5^-e / 10^-e.
  for (int i = 0; i < std::abs(e); ++i) {
    multiply(n, e < 0 ? 5 : 2);
  }
  std::string digits = digits_of(n);
  const std::size_t point = e < 0 ? static_cast<std::size_t>(-e) : 0;
  if (digits.size() <= point) {
    digits.insert(0, point + 1 - digits.size(), '0');
  }
  std::size_t lead = 0; // leading zeros of the integer part
  while (lead + 1 < digits.size() - point && digits[lead] == '0') {
    ++lead;
  }
  return {std::signbit(value), digits.substr(lead, digits.size() - point - lead),
          digits.substr(digits.size() - point)};
}

// Rounds the exact value to six decimals, an exact tie to even, and writes
// it as "%.6f" would.
std::string by_hand(double value) {
  const decimal d = exact_decimal(value);
  std::string kept = d.whole + (d.fraction + "000000").substr(0, 6);
  const std::string rest = d.fraction.size() > 6 ? d.fraction.substr(6) : "";
  // Above a half, or an exact half after an odd digit, rounds up.
  const bool odd = (kept.back() - '0') % 2 == 1;
  const bool above_half = rest.find_first_not_of('0', 1) != std::string::npos;
  if (!rest.empty() && (rest[0] > '5' || (rest[0] == '5' && (above_half || odd)))) {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') {
      kept[--i] = '0';
    }
    if (i == 0) {
      kept.insert(0, "1");
    } else {
      ++kept[i - 1];
    }
  }
  kept.insert(kept.size() - 6, ".");
  return (d.negative ? "-" : "") + kept;
}

std::string written(double value) {
  char text[fixed6_max];
  return {text, write_fixed6(text, value)};
}

void expect_exact(double value) {
  EXPECT_EQ(written(value), by_hand(value)) << std::hexfloat << value;
}

TEST(WriteFixed6, ExactTiesGoToEven) {
  EXPECT_EQ(written(10'808'715.8203125), "10808715.820312");
  EXPECT_EQ(written(10'808'715.8203135), "10808715.820314"); // not a tie in binary
  EXPECT_EQ(written(0.0000005), "0.000000");                 // just below a half in binary
  EXPECT_EQ(written(2.5 / 1'000'000 + 1), "1.000002");       // and so is this
  // A tie at the sixth decimal has its last bit at 2^-7: an odd multiple of 1/128.
  for (const double whole : {0.0, 1.0, 10'808'715.0, 2'147'483'647.0, 4'294'967'295.0}) {
    for (int j = 1; j < 128; j += 2) {
      const double tie = whole + j / 128.0;
      expect_exact(tie);
      expect_exact(std::nextafter(tie, 0.0));
      expect_exact(std::nextafter(tie, HUGE_VAL));
      expect_exact(-tie);
    }
  }
}

TEST(WriteFixed6, PlanFrequencies) {
  for (std::int32_t desired = lowest_desired; desired < 2'140'000'000; desired += 1'234'567) {
    const plan p = *make_plan(desired);
    expect_exact(p.ddsout);
    expect_exact(p.pllout);
    expect_exact(p.pllout - desired); // as the sweep's error column
  }
}

TEST(WriteFixed6, AnyMagnitude) {
  std::mt19937_64 generator(7);
  std::uniform_int_distribution<int> exponent(-40, 80);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  for (int i = 0; i < 20'000; ++i) {
    expect_exact(std::ldexp(mantissa(generator), exponent(generator)));
  }
  for (const double value : {0.0, -0.0, DBL_MIN, DBL_TRUE_MIN, 0.4999999, -1e-7, 1e15,
                             std::nextafter(1e12, 0.0), 1e12, DBL_MAX, -DBL_MAX}) {
    expect_exact(value);
  }
  EXPECT_EQ(written(-DBL_MAX).size(), std::size_t{fixed6_max});
}

// A second opinion from the C++ library, which the plan library itself must
// not use: any bit pattern, so every exponent, NaNs and infinities included.
TEST(WriteFixed6, SameAsToCharsForAnyBits) {
  std::mt19937_64 generator(1222);
  for (int i = 0, cases = testing::model_cases(20'000, 200'000); i < cases; ++i) {
    const std::uint64_t bits = generator();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    char expected[fixed6_max];
    char* end =
        std::to_chars(expected, expected + fixed6_max, value, std::chars_format::fixed, 6).ptr;
    ASSERT_EQ(written(value), std::string(expected, end)) << std::hexfloat << value;
  }
  EXPECT_EQ(written(HUGE_VAL), "inf");
  EXPECT_EQ(written(-HUGE_VAL), "-inf");
  EXPECT_EQ(written(std::nan("")), "nan");
  EXPECT_EQ(written(-std::nan("")), "-nan");
}

} // namespace
} // namespace synthplan
