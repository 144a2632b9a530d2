// Doubles made from integers, as on a CPU without a double unit: each the
// bits the CPU's own double arithmetic gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include <synthplan/plan.hpp>

#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::bits_of;

TEST(ExactDouble, ProductsRoundAsTheCpuRounds) {
  std::mt19937_64 generator(20261225);
  std::uniform_int_distribution<std::uint64_t> mantissa(std::uint64_t{1} << 52,
                                                        (std::uint64_t{1} << 53) - 1);
  // With these exponents every product stays between about 2^-85 and 2^126, well inside the normal
  // doubles, so neither overflow nor subnormal rounding enters the comparison.
  std::uniform_int_distribution<int> exponent(-70, 10);
  // Every third y loses up to 49 of its 53 bits. A 53-bit mantissa times a 4-bit one has 56 or 57
  // bits and drops only 3 or 4, so exact products and ties are common there; between two full
  // mantissas they are very rare.
  for (int i = 0; i < 1'000'000; ++i) {
    const detail::dyadic x = {mantissa(generator), exponent(generator)};
    // Short mantissas too, where the product may be exact.
    const detail::dyadic y = detail::normalized(
        {i % 3 == 0 ? mantissa(generator) >> (i % 50) : mantissa(generator), exponent(generator)});
    const double product = detail::to_double(x) * detail::to_double(y);
    ASSERT_EQ(bits_of(detail::to_double(detail::multiply_rounded(x, y))), bits_of(product))
        << x.mantissa << " " << y.mantissa;
  }
}

TEST(ExactDouble, AHalfAndOneUnitMoreRoundsUp) {
  // (2^52 + 1) * (2^52 + 2^51 + 1) = 2^104 + 2^103 + 2^53 + 2^51 + 1: the
  // mantissa 2^52 + 2^51 + 2 is even, and what is dropped is exactly one
  // half (bit 51) and one unit of the lowest bit more: up, to + 3.
  const detail::dyadic x = {(std::uint64_t{1} << 52) + 1, -52};
  const detail::dyadic y = {(std::uint64_t{1} << 52) + (std::uint64_t{1} << 51) + 1, -52};
  // A multiplication that lost the lowest bit of the long product would see a plain tie here and
  // stay at the even mantissa, + 2.
  const detail::dyadic product = detail::multiply_rounded(x, y);
  EXPECT_EQ(detail::normalized(product).mantissa,
            (std::uint64_t{1} << 52) + (std::uint64_t{1} << 51) + 3);
  EXPECT_EQ(bits_of(detail::to_double(product)),
            bits_of(detail::to_double(x) * detail::to_double(y)));
  // And without the unit below, a tie: to the even mantissa, down.
  const detail::dyadic tie = detail::multiply_rounded({std::uint64_t{1} << 52, -52}, y);
  EXPECT_EQ(bits_of(detail::to_double(tie)), bits_of(detail::to_double(y)));
}

TEST(ExactDouble, TheReciprocalOfEveryDivider) {
  // Powers of two have exact reciprocals, such as 1/4 = 0.25; the other values, such as 3, check
  // the rounding.
  for (std::int32_t r = 1; r <= 65'535; ++r) {
    ASSERT_EQ(bits_of(detail::to_double(detail::reciprocal(r))), bits_of(1.0 / r)) << r;
  }
}

TEST(ExactDouble, FrequenciesOfAnyTuningWord) {
  // This rounds up to twice: once when a word wider than 53 bits becomes a double, and again in
  // the product. The clock converts exactly, and dividing by 2^32 only moves the exponent. The
  // integer version has to round at the same two places: with clock 1, the word 2^53 + 1 first
  // becomes 2^53 and gives exactly 2,097,152.
  const auto by_doubles = [](std::int32_t clock, std::int64_t word) {
    return static_cast<double>(clock) * static_cast<double>(word) / 4294967296.0;
  };
  constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const std::int32_t clocks[] = {80'000'000,
                                 1,
                                 -1,
                                 0,
                                 std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::min()};
  // The word -big - 1 is -2^63, whose magnitude no int64_t holds, so it cannot simply be negated.
  // The last word is -2^32, which makes the result exactly the clock negated.
  const std::int64_t words[] = {0,
                                1,
                                -1,
                                571'482'496,
                                (std::int64_t{1} << 53) + 1,
                                big,
                                -big - 1,
                                115'292'150'406,
                                -4'294'967'296};
  for (const std::int32_t clock : clocks) {
    for (const std::int64_t word : words) {
      // Compared as bits, the sign of a zero counts too: clock 0 with word -1 gives -0.0 in
      // doubles, which == would take as equal to +0.0.
      EXPECT_EQ(bits_of(detail::ftw_to_hz_in_integers(clock, word)),
                bits_of(by_doubles(clock, word)))
          << clock << " " << word;
    }
  }
  std::mt19937_64 generator(20261226);
  std::uniform_int_distribution<std::int64_t> any_word(-big - 1, big);
  std::uniform_int_distribution<std::int32_t> any_clock(std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 1'000'000; ++i) {
    const std::int32_t clock = any_clock(generator);
    // The shift, 0 to 63 places, spreads the words over all magnitudes and keeps their sign.
    // Unshifted, only about one in 1024 would be below 2^53 in magnitude, where the word converts
    // to a double without rounding.
    const std::int64_t word = any_word(generator) >> (i % 64);
    ASSERT_EQ(bits_of(detail::ftw_to_hz_in_integers(clock, word)), bits_of(by_doubles(clock, word)))
        << clock << " " << word;
  }
}

TEST(ExactDouble, TheNominalPlanBothWays) {
  // The exhaustive check compares every input; here a sample, in every
  // test build.
  for (std::int32_t desired = -5; desired < 30'000'000; desired += 997) {
    const std::optional<plan> a = detail::nominal_plan<true>(desired);
    const std::optional<plan> b = detail::nominal_plan<false>(desired);
    ASSERT_EQ(a.has_value(), b.has_value()) << desired;
    if (a) {
      ASSERT_EQ(bits_of(a->ddsout), bits_of(b->ddsout)) << desired;
      ASSERT_EQ(bits_of(a->pllout), bits_of(b->pllout)) << desired;
    }
  }
  // The integer-made plan's rounding tie at 93,401,200 Hz, which only the
  // exhaustive check reached: both ways give the same double.
  const std::optional<plan> tie = detail::nominal_plan<true>(93'401'200);
  ASSERT_TRUE(tie.has_value());
  EXPECT_EQ(bits_of(tie->pllout), bits_of(0x1.644c1bf689bd1p+26));
  EXPECT_EQ(bits_of(tie->ddsout), bits_of(0x1.4629a6f89ca8p+23));
  EXPECT_EQ(bits_of(detail::nominal_plan<false>(93'401'200)->pllout), bits_of(tie->pllout));
}

} // namespace
} // namespace synthplan
