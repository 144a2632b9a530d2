// SPDX-License-Identifier: MIT
// synthplan's wide integers, all in one place and under one set of names
// (plus, minus, times, is_less, divide): 128-bit products as two 64-bit
// halves, the quotient of a * 2^32 by a clock without 128-bit division,
// and unsigned 256-bit integers for exact fits over any number of terms.
// constexpr and the same on every CPU; a 32-bit one makes each product of
// 64-bit halves from 32-bit ones. In synthplan::detail, no part of the
// interface.
#ifndef SYNTHPLAN_DETAIL_WIDE_INTEGER_HPP
#define SYNTHPLAN_DETAIL_WIDE_INTEGER_HPP

#include <cstdint>

namespace synthplan::detail {

// The number of bits of x > 0.
constexpr int bit_width(std::uint64_t x) {
#if defined(__GNUC__)
  return 64 - __builtin_clzll(x);
#else
  int bits = 0;
  for (; x != 0; x >>= 1) {
    ++bits;
  }
  return bits;
#endif
}

// A product of two 64-bit numbers as high * 2^64 + low.
struct wide {
  std::uint64_t high, low;
};

// x * y, from 32-bit halves where the CPU has no 64-bit product. The choice
// rests on the target alone, so every file that includes this header makes
// the same function. WebAssembly's 128-bit products come from a runtime
// library, which the page's module has not.
constexpr wide times(std::uint64_t x, std::uint64_t y) {
#if defined(__SIZEOF_INT128__) && !defined(__wasm__)
  __extension__ typedef unsigned __int128 u128; // one instruction where the CPU has it
  const u128 p = static_cast<u128>(x) * y;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  const std::uint64_t x0 = x & 0xffffffff, x1 = x >> 32;
  const std::uint64_t y0 = y & 0xffffffff, y1 = y >> 32;
  const std::uint64_t ll = x0 * y0, lh = x0 * y1, hl = x1 * y0, hh = x1 * y1;
  const std::uint64_t middle = (ll >> 32) + (lh & 0xffffffff) + (hl & 0xffffffff);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xffffffff)};
#endif
}

// a + b, a - b (a >= b) and a < b on two 64-bit halves.
constexpr wide plus(wide a, std::uint64_t b) {
  const std::uint64_t low = a.low + b;
  return {a.high + (low < b ? 1 : 0), low};
}
constexpr wide minus(wide a, wide b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}
constexpr bool is_less(wide a, wide b) {
  return a.high < b.high || (a.high == b.high && a.low < b.low);
}

// floor(a * 2^32 / m) for 0 <= a < 2^57 and 0 < m < 2^42, in 64-bit steps:
// a / m, then two digits of base 2^16, each remainder below m so that it
// takes 16 more bits in 64. Unsigned, as every division of a plan, so that
// a small CPU needs only one 64-bit division routine. A tuning word.
constexpr std::int64_t times_2_32_over(std::int64_t a, std::int64_t m) {
  const auto ua = static_cast<std::uint64_t>(a), um = static_cast<std::uint64_t>(m);
  std::uint64_t q = ua / um, r = ua % um;
  for (int step = 0; step < 2; ++step) {
    r <<= 16; // below 2^58
    q = (q << 16) + r / um;
    r %= um;
  }
  return static_cast<std::int64_t>(q);
}

// a * b, for a product below 2^128.
constexpr wide times(wide a, std::uint64_t b) {
  const wide low = times(a.low, b);
  return {low.high + a.high * b, low.low};
}

// x / d and x % d for 0 < d < 2^32, in 32-bit steps that never leave 64
// bits (no 128-bit division, which 32-bit CPUs and firmware lack).
struct wide_division {
  wide quotient;
  std::uint64_t remainder;
};
constexpr wide_division divide_small(wide x, std::uint32_t d) {
  const std::uint64_t chunks[4] = {x.high >> 32, x.high & 0xffffffff, x.low >> 32,
                                   x.low & 0xffffffff};
  std::uint64_t q[4] = {};
  std::uint64_t r = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t current = (r << 32) | chunks[i];
    q[i] = current / d;
    r = current % d;
  }
  return {{(q[0] << 32) | q[1], (q[2] << 32) | q[3]}, r};
}

// a * 2^32 as quotient * m + remainder.
struct quotient_remainder {
  std::uint64_t quotient, remainder;
};

// a * 2^32 divided by m, for a < 2^57 and 0 < m < 2^42: the quotient as
// times_2_32_over makes it, and the remainder, below m, from the low 64
// bits of a * 2^32 - quotient * m, which wrap to it.
constexpr quotient_remainder times_2_32_divided(std::uint64_t a, std::uint64_t m) {
  const auto q = static_cast<std::uint64_t>(
      times_2_32_over(static_cast<std::int64_t>(a), static_cast<std::int64_t>(m)));
  return {q, (a << 32) - q * m};
}

// Unsigned 256-bit integers: four 64-bit limbs.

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
    const wide p = times(a.limb[i], b);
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
