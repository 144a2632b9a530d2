// SPDX-License-Identifier: MIT
// synthplan's unsigned 256-bit integers, for exact fits: sums of products
// of 64-bit numbers over any number of terms, and their quotients. Four
// 64-bit limbs, constexpr, and the same on every CPU; a 32-bit one makes
// each product of 64-bit halves from 32-bit ones. In synthplan::detail, no
// part of the interface.
#ifndef SYNTHPLAN_DETAIL_WIDE_INTEGER_HPP
#define SYNTHPLAN_DETAIL_WIDE_INTEGER_HPP

#include <cstdint>

#include "exact_double.hpp"

namespace synthplan::detail {

struct u256 {
  std::uint64_t limb[4]; // least significant first
};

constexpr u256 to_u256(std::uint64_t x) { return {{x, 0, 0, 0}}; }

constexpr bool is_less(const u256& a, const u256& b) {
  for (int i = 3; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) {
      return a.limb[i] < b.limb[i];
    }
  }
  return false;
}

constexpr bool is_zero(const u256& a) {
  return (a.limb[0] | a.limb[1] | a.limb[2] | a.limb[3]) == 0;
}

// a + b and a - b (a >= b), modulo 2^256.
constexpr u256 plus(const u256& a, const u256& b) {
  u256 sum{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t partial = a.limb[i] + b.limb[i];
    const std::uint64_t total = partial + carry;
    carry = (partial < a.limb[i] ? 1 : 0) + (total < partial ? 1 : 0);
    sum.limb[i] = total;
  }
  return sum;
}

constexpr u256 minus(const u256& a, const u256& b) {
  u256 difference{};
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t partial = a.limb[i] - b.limb[i];
    difference.limb[i] = partial - borrow;
    borrow = (a.limb[i] < b.limb[i] ? 1 : 0) + (partial < borrow ? 1 : 0);
  }
  return difference;
}

// a * b for a product below 2^256.
constexpr u256 times(const u256& a, std::uint64_t b) {
  u256 product{};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const wide p = multiply(a.limb[i], b);
    const std::uint64_t low = p.low + carry;
    carry = p.high + (low < p.low ? 1 : 0);
    product.limb[i] = low;
  }
  return product;
}

constexpr u256 times(const u256& a, const u256& b) {
  u256 product{};
  for (int i = 0; i < 4; ++i) {
    if (b.limb[i] == 0) {
      continue;
    }
    u256 partial = times(a, b.limb[i]);
    for (int shift = 0; shift < i; ++shift) { // a limb up
      partial = {{0, partial.limb[0], partial.limb[1], partial.limb[2]}};
    }
    product = plus(product, partial);
  }
  return product;
}

// a / b and a % b (b > 0), a bit at a time.
struct u256_division {
  u256 quotient, remainder;
};

constexpr u256_division divide(const u256& a, const u256& b) {
  u256_division result{};
  for (int bit = 255; bit >= 0; --bit) {
    // remainder = remainder * 2 + the next bit of a
    u256& r = result.remainder;
    r = {{r.limb[0] << 1 | (a.limb[bit / 64] >> (bit % 64) & 1), r.limb[1] << 1 | r.limb[0] >> 63,
          r.limb[2] << 1 | r.limb[1] >> 63, r.limb[3] << 1 | r.limb[2] >> 63}};
    if (!is_less(r, b)) {
      r = minus(r, b);
      result.quotient.limb[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
  return result;
}

// a / b rounded to the nearest integer, an exact tie to even.
constexpr u256 divide_nearest(const u256& a, const u256& b) {
  const u256_division d = divide(a, b);
  const u256 twice = plus(d.remainder, d.remainder);
  const bool up = is_less(b, twice) || (!is_less(twice, b) && (d.quotient.limb[0] & 1) != 0);
  return up ? plus(d.quotient, to_u256(1)) : d.quotient;
}

} // namespace synthplan::detail

#endif
