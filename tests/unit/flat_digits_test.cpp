// The sweep's digits without a branch on their width against the ones with
// one: the same text for every width, at its edges and between, and no
// byte stored past the few the writer says it stores; the six-decimal
// text of an offset, its whole part and fraction made together, as
// write_fixed6 writes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <synthplan/detail/decimal_digits.hpp>
#include <synthplan/detail/fixed6_parts.hpp>

#include "rows/flat_digits.hpp"

namespace synthplan {
namespace {

std::string by_widths(std::uint32_t value) {
  char text[16];
  return {text, detail::digits::put_decimal32(text, value)};
}

// The text of write(out, value), and that it stored nothing past stored
// bytes: the rest of the buffer keeps its marks.
template <class Write> std::string flat(Write write, std::uint32_t value, int stored) {
  char text[32];
  std::memset(text, '#', sizeof text);
  const char* const end = write(text, value);
  for (int i = stored; i < static_cast<int>(sizeof text); ++i) {
    EXPECT_EQ(text[i], '#') << value << " byte " << i;
  }
  return std::string(static_cast<const char*>(text), end);
}

TEST(FlatDigits, BelowTenToTheEightAsWithBranches) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t power = 1; power <= 10'000'000; power *= 10) {
    for (const std::uint32_t v : {power - 1, power, power + 1, 2 * power, 9 * power}) {
      values.push_back(v);
    }
  }
  values.push_back(99'999'999);
  values.push_back(40'000'000); // above the largest alias offset, 2^31 words
  std::mt19937 generator(8);
  for (int i = 0; i < 200'000; ++i) {
    values.push_back(static_cast<std::uint32_t>(generator() % 100'000'000) >> (generator() % 27));
  }
  for (const std::uint32_t v : values) {
    ASSERT_EQ(flat(put_decimal_below_1e8, v, 8), by_widths(v));
  }
}

TEST(FlatDigits, BelowAHundredAsWithBranches) {
  for (std::uint32_t v = 0; v < 100; ++v) {
    ASSERT_EQ(flat(put_decimal_below_100, v, 2), by_widths(v));
  }
}

// An offset's six-decimal text: the whole part of every width, fractions
// with leading zeros, 0 and the largest, as write_fixed6_parts writes them,
// storing at most a byte past the text.
TEST(FlatDigits, SixDecimalsAsWithBranches) {
  std::vector<detail::fixed6_parts> values;
  for (std::uint64_t power = 1; power <= 10'000'000; power *= 10) {
    for (const std::uint64_t whole : {power - 1, power, 9 * power + 1}) {
      for (const std::uint32_t micro : {0u, 1u, 9u, 10u, 99'999u, 100'000u, 500'000u, 999'999u}) {
        values.push_back({whole, micro});
      }
    }
  }
  values.push_back({99'999'999, 999'999});
  std::mt19937_64 generator(6);
  for (int i = 0; i < 200'000; ++i) {
    values.push_back({(generator() % 100'000'000) >> (generator() % 27),
                      static_cast<std::uint32_t>(generator() % 1'000'000)});
  }
  for (const detail::fixed6_parts& v : values) {
    char want[32];
    const char* const want_end = detail::write_fixed6_parts(want, v);
    const std::string text(static_cast<const char*>(want), want_end);
    char got[32];
    std::memset(got, '#', sizeof got);
    const char* const end = put_fixed6_below_1e8(got, v);
    ASSERT_EQ(std::string(static_cast<const char*>(got), end), text) << v.whole << " " << v.micro;
    for (auto i = text.size() + 1; i < sizeof got; ++i) {
      ASSERT_EQ(got[i], '#') << v.whole << " " << v.micro << " byte " << i;
    }
  }
}

} // namespace
} // namespace synthplan
