// The sweep's digits without a branch on their width against the ones with
// one: the same text for every width, at its edges and between, and no
// byte stored past the few the writer says it stores.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <synthplan/detail/decimal_digits.hpp>

#include "rows/text/flat_digits.hpp"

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

} // namespace
} // namespace synthplan
