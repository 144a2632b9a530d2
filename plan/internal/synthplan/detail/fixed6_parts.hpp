#ifndef SYNTHPLAN_DETAIL_FIXED6_PARTS_HPP
#define SYNTHPLAN_DETAIL_FIXED6_PARTS_HPP

// The rounding and the digits of the six-decimal text, for write_fixed6 and
// for the sweep, which compiles them into its rows and works out each row's
// error from its PLL output. Internal to the build, not installed. The
// functions are static, so the plan library and the sweep may each build
// them with their own choice of 128-bit integers.
#include <cstdint>
#include <cstring>

#include <synthplan/detail/decimal_digits.hpp>

namespace synthplan::detail {

// A magnitude rounded to six decimals: whole + micro / 10^6.
struct fixed6_parts {
  std::uint64_t whole;
  std::uint32_t micro; // below 10^6
};

namespace fixed6 {

using namespace digits;

static constexpr std::uint64_t one_bit(int n) { return std::uint64_t{1} << n; }

// The parts of a double: value = (-1)^negative * m * 2^e, m < 2^53.
struct binary {
  bool negative;
  int biased; // the raw exponent field; 0x7ff for infinities and NaNs
  std::uint64_t m;
  int e;
};

static inline binary decode(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>(bits >> 52 & 0x7ff);
  const std::uint64_t fraction = bits & (one_bit(52) - 1);
  if (biased == 0) {
    return {bits >> 63 != 0, biased, fraction, -1074}; // zero or subnormal
  }
  return {bits >> 63 != 0, biased, fraction | one_bit(52), biased - 1075};
}

// Nine digits of value < 10^9, leading zeros included.
static inline void put_nine(char* out, std::uint32_t value) {
  *out = static_cast<char>('0' + value / 100'000'000);
  put_eight(out + 1, value % 100'000'000);
}

// value in decimal, no leading zeros; 32-bit steps where they do, since a
// small CPU divides 64-bit numbers in software.
static inline char* put_decimal64(char* out, std::uint64_t value) {
  if (value > 0xffffffff) {
    // At most 20 digits: the top ones, then groups of nine.
    const std::uint32_t low = static_cast<std::uint32_t>(value % 1'000'000'000);
    out = put_decimal64(out, value / 1'000'000'000);
    put_nine(out, low);
    return out + 9;
  }
  return put_decimal32(out, static_cast<std::uint32_t>(value));
}

// The point and six decimals of micro < 10^6.
static inline char* put_fraction(char* out, std::uint32_t micro) {
  *out = '.';
  put_six(out + 1, micro);
  return out + 7;
}

// q + 1 where the rest beyond q is above half, or is half and q is odd:
// round to nearest, an exact tie to even. One comparison, so no branch for
// the CPU to guess: rest + (q & 1) > half holds exactly in those cases.
template <class Wide>
static inline std::uint64_t round_half_even(std::uint64_t q, Wide rest, Wide half) {
  return q + (rest + (q & 1) > half ? 1 : 0);
}

// r * 15625 / 2^j rounded to nearest, an exact tie to even, for r < 2^53 and
// j >= 1. The product needs up to 67 bits.
static inline std::uint64_t round_product(std::uint64_t r, int j) {
  if (j >= 68) {
    return 0; // the product is below 2^67, at most half of 2^j
  }
  if (r < one_bit(50)) {
    // The product fits in 64 bits: the path of every value from 4 up.
    const std::uint64_t x = r * 15625;
    if (j >= 64) {
      return 0; // x < 2^64 is at most half of 2^j
    }
    return round_half_even(x >> j, x & (one_bit(j) - 1), one_bit(j - 1));
  }
  // WebAssembly's 128-bit arithmetic comes from a runtime library, which the
  // page's module has not.
#if defined(__SIZEOF_INT128__) && !defined(SYNTHPLAN_NO_INT128) && !defined(__wasm__)
  __extension__ typedef unsigned __int128 u128;
  const u128 x = u128{r} * 15625;
  return round_half_even(static_cast<std::uint64_t>(x >> j), x & ((u128{1} << j) - 1),
                         u128{1} << (j - 1));
#else
  // The product as hi * 2^64 + lo, from 32-bit halves of r.
  const std::uint64_t low = (r & 0xffffffff) * 15625; // < 2^46
  const std::uint64_t high = (r >> 32) * 15625;       // < 2^35
  const std::uint64_t lo = low + (high << 32);
  const std::uint64_t hi = (high >> 32) + (lo < low ? 1 : 0); // < 8
  // Split hi:lo at bit j into the quotient q and the rest, beside the half.
  std::uint64_t q = 0, rest_hi = 0, rest_lo = lo, half_hi = 0, half_lo = 0;
  if (j < 64) {
    q = lo >> j | hi << (64 - j);
    rest_lo = lo & (one_bit(j) - 1);
    half_lo = one_bit(j - 1);
  } else {
    const int s = j - 64; // 0 to 3
    q = hi >> s;
    rest_hi = hi & (one_bit(s) - 1);
    half_hi = s == 0 ? 0 : one_bit(s - 1);
    half_lo = s == 0 ? one_bit(63) : 0;
  }
  const bool above = rest_hi > half_hi || (rest_hi == half_hi && rest_lo > half_lo);
  const bool tie = rest_hi == half_hi && rest_lo == half_lo;
  return (above || (tie && (q & 1) != 0)) ? q + 1 : q;
#endif
}

// |value| = m / 2^k with k >= 1, so below 2^52: the integer part and the six
// decimals of the fraction, each in 64 bits.
static inline fixed6_parts round_with_fraction(std::uint64_t m, int k) {
  std::uint64_t whole = 0;
  std::uint64_t fraction = m; // the bits below the point, < 2^k
  if (k < 64) {
    whole = m >> k;
    fraction = m & (one_bit(k) - 1);
  }
  // fraction / 2^k * 10^6 = fraction * 15625 / 2^(k - 6). A tie to even at
  // the sixth decimal is a tie to even of whole * 10^6 + micro too.
  std::uint64_t micro =
      k <= 6 ? fraction * 15625 << (6 - k) : round_product(fraction, k - 6); // k <= 6: exact
  if (micro == 1'000'000) {
    ++whole;
    micro = 0;
  }
  return {whole, static_cast<std::uint32_t>(micro)};
}

} // namespace fixed6

// value rounded as write_fixed6 rounds it: to nearest, an exact tie to even.
// Requires a finite 0 <= value < 2^52.
static inline fixed6_parts round_fixed6(double value) {
  const fixed6::binary b = fixed6::decode(value);
  return b.e < 0 ? fixed6::round_with_fraction(b.m, -b.e) : fixed6_parts{b.m << b.e, 0};
}

// Writes parts as write_fixed6 writes the value they came from; out must
// have room for fixed6_max characters. Returns the end.
static inline char* write_fixed6_parts(char* out, fixed6_parts parts) {
  // Every plan frequency takes the first way.
  out = parts.whole <= 0xffffffff
            ? digits::put_decimal32(out, static_cast<std::uint32_t>(parts.whole))
            : fixed6::put_decimal64(out, parts.whole);
  return fixed6::put_fraction(out, parts.micro);
}

} // namespace synthplan::detail

#endif
