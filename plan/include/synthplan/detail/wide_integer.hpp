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

// Unsigned integers of N 64-bit limbs, least significant first: 256 bits
// for the exact fit and the texts, 512 for a fit over reference dividers
// whose least common multiple is up to 2^64.
template <int N> struct unsigned_limbs { std::uint64_t limb[N]; };
using u256 = unsigned_limbs<4>;
using u512 = unsigned_limbs<8>;

template <int N = 4> constexpr unsigned_limbs<N> to_unsigned(std::uint64_t x) {
  unsigned_limbs<N> value{};
  value.limb[0] = x;
  return value;
}
constexpr u256 to_u256(std::uint64_t x) { return to_unsigned<4>(x); }
constexpr u512 to_u512(std::uint64_t x) { return to_unsigned<8>(x); }

template <int N> constexpr bool is_less(const unsigned_limbs<N>& a, const unsigned_limbs<N>& b) {
  for (int i = N - 1; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) {
      return a.limb[i] < b.limb[i];
    }
  }
  return false;
}

template <int N> constexpr bool is_zero(const unsigned_limbs<N>& a) {
  std::uint64_t any = 0;
  for (int i = 0; i < N; ++i) {
    any |= a.limb[i];
  }
  return any == 0;
}

// Whether a is below 2^64, and so its low limb all of it.
template <int N> constexpr bool fits_64(const unsigned_limbs<N>& a) {
  for (int i = 1; i < N; ++i) {
    if (a.limb[i] != 0) {
      return false;
    }
  }
  return true;
}

// The bits a takes: 0 for 0, else one more than its highest set bit's place.
template <int N> constexpr int bit_length(const unsigned_limbs<N>& a) {
  for (int i = N - 1; i >= 0; --i) {
    if (a.limb[i] != 0) {
      return 64 * i + bit_width(a.limb[i]);
    }
  }
  return 0;
}

// a * 2^bits modulo 2^(64 N), and a / 2^bits rounded down, a limb at a
// time, for 0 <= bits < 64 N.
template <int N> constexpr unsigned_limbs<N> shifted_left(const unsigned_limbs<N>& a, int bits) {
  unsigned_limbs<N> out{};
  const int limbs = bits / 64, rest = bits % 64;
  for (int i = N - 1; i >= limbs; --i) {
    out.limb[i] = a.limb[i - limbs] << rest;
    if (rest != 0 && i - limbs - 1 >= 0) {
      out.limb[i] |= a.limb[i - limbs - 1] >> (64 - rest);
    }
  }
  return out;
}

template <int N> constexpr unsigned_limbs<N> shifted_right(const unsigned_limbs<N>& a, int bits) {
  unsigned_limbs<N> out{};
  const int limbs = bits / 64, rest = bits % 64;
  for (int i = 0; i + limbs < N; ++i) {
    out.limb[i] = a.limb[i + limbs] >> rest;
    if (rest != 0 && i + limbs + 1 < N) {
      out.limb[i] |= a.limb[i + limbs + 1] << (64 - rest);
    }
  }
  return out;
}

// Whether any of a's lowest bits (0 <= bits < 64 N) is set: what a right
// shift by them drops.
template <int N> constexpr bool any_below(const unsigned_limbs<N>& a, int bits) {
  const int limbs = bits / 64, rest = bits % 64;
  std::uint64_t any = rest != 0 ? a.limb[limbs] << (64 - rest) : 0;
  for (int i = 0; i < limbs; ++i) {
    any |= a.limb[i];
  }
  return any != 0;
}

// a + b and a - b (a >= b), modulo 2^(64 N).
template <int N>
constexpr unsigned_limbs<N> plus(const unsigned_limbs<N>& a, const unsigned_limbs<N>& b) {
  unsigned_limbs<N> sum{};
  std::uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const std::uint64_t partial = a.limb[i] + b.limb[i];
    const std::uint64_t total = partial + carry;
    carry = (partial < a.limb[i] ? 1 : 0) + (total < partial ? 1 : 0);
    sum.limb[i] = total;
  }
  return sum;
}

template <int N>
constexpr unsigned_limbs<N> minus(const unsigned_limbs<N>& a, const unsigned_limbs<N>& b) {
  unsigned_limbs<N> difference{};
  std::uint64_t borrow = 0;
  for (int i = 0; i < N; ++i) {
    const std::uint64_t partial = a.limb[i] - b.limb[i];
    difference.limb[i] = partial - borrow;
    borrow = (a.limb[i] < b.limb[i] ? 1 : 0) + (partial < borrow ? 1 : 0);
  }
  return difference;
}

// a * b for a product below 2^(64 N).
template <int N> constexpr unsigned_limbs<N> times(const unsigned_limbs<N>& a, std::uint64_t b) {
  unsigned_limbs<N> product{};
  std::uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const wide p = times(a.limb[i], b);
    const std::uint64_t low = p.low + carry;
    carry = p.high + (low < p.low ? 1 : 0);
    product.limb[i] = low;
  }
  return product;
}

template <int N>
constexpr unsigned_limbs<N> times(const unsigned_limbs<N>& a, const unsigned_limbs<N>& b) {
  unsigned_limbs<N> product{};
  for (int i = 0; i < N; ++i) {
    if (b.limb[i] == 0) {
      continue;
    }
    const unsigned_limbs<N> partial = times(a, b.limb[i]);
    unsigned_limbs<N> shifted{}; // i limbs up
    for (int k = i; k < N; ++k) {
      shifted.limb[k] = partial.limb[k - i];
    }
    product = plus(product, shifted);
  }
  return product;
}

// a / b and a % b (b > 0), a bit at a time.
template <int N> struct division_of { unsigned_limbs<N> quotient, remainder; };
using u256_division = division_of<4>;

template <int N>
constexpr division_of<N> divide(const unsigned_limbs<N>& a, const unsigned_limbs<N>& b) {
  division_of<N> result{};
  for (int bit = 64 * N - 1; bit >= 0; --bit) {
    // remainder = remainder * 2 + the next bit of a
    unsigned_limbs<N>& r = result.remainder;
    for (int i = N - 1; i > 0; --i) {
      r.limb[i] = r.limb[i] << 1 | r.limb[i - 1] >> 63;
    }
    r.limb[0] = r.limb[0] << 1 | (a.limb[bit / 64] >> (bit % 64) & 1);
    if (!is_less(r, b)) {
      r = minus(r, b);
      result.quotient.limb[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
  return result;
}

// a / b rounded to the nearest integer, an exact tie to even.
template <int N>
constexpr unsigned_limbs<N> divide_nearest(const unsigned_limbs<N>& a, const unsigned_limbs<N>& b) {
  const division_of<N> d = divide(a, b);
  const unsigned_limbs<N> twice = plus(d.remainder, d.remainder);
  const bool up = is_less(b, twice) || (!is_less(twice, b) && (d.quotient.limb[0] & 1) != 0);
  return up ? plus(d.quotient, to_unsigned<N>(1)) : d.quotient;
}

} // namespace synthplan::detail

#endif
