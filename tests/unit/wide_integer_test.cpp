// The wide integers' shifts against products and sums: a left shift by k
// is the product by 2^k (in two products past 63 bits), a right shift
// undoes it where no bit left the top, and the dropped bits are what a
// shift back up does not give again; seeded 256-bit values, every shift.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include <synthplan/detail/wide_integer.hpp>

namespace synthplan::detail {
namespace {

bool same(const u256& a, const u256& b) { return !is_less(a, b) && !is_less(b, a); }

TEST(WideInteger, ShiftsAgainstProducts) {
  std::mt19937_64 generator(256);
  for (int i = 0; i < 200; ++i) {
    u256 a{};
    const int limbs = 1 + i % 4;
    for (int l = 0; l < limbs; ++l) {
      a.limb[l] = generator();
    }
    if (i % 7 == 0) {
      a.limb[0] = 0; // a value whose low limb drops nothing
    }
    for (int k = 0; k < 256; ++k) {
      // a * 2^k modulo 2^256, by products of at most 2^63 each.
      u256 product = a;
      for (int left = k; left > 0; left -= 63) {
        product = times(product, std::uint64_t{1} << (left < 63 ? left : 63));
      }
      ASSERT_TRUE(same(shifted_left(a, k), product)) << i << " << " << k;
      const u256 down = shifted_right(a, k);
      const u256 back = shifted_left(down, k);
      ASSERT_EQ(any_below(a, k), !same(back, a)) << i << " >> " << k;
      ASSERT_TRUE(is_less(minus(a, back), shifted_left(to_u256(1), k)) || k == 0) << i << " " << k;
      if (bit_length(a) + k <= 256) {
        ASSERT_TRUE(same(shifted_right(shifted_left(a, k), k), a)) << i << " " << k;
        ASSERT_EQ(bit_length(shifted_left(a, k)), is_zero(a) ? 0 : bit_length(a) + k);
      }
    }
  }
  EXPECT_EQ(bit_length(u256{}), 0);
  EXPECT_EQ(bit_length(to_u256(1)), 1);
  EXPECT_EQ(bit_length(u256{{0, 0, 0, std::uint64_t{1} << 63}}), 256);
}

} // namespace
} // namespace synthplan::detail
