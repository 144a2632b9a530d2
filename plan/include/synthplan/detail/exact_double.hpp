// SPDX-License-Identifier: MIT
// synthplan's exact arithmetic behind the plan: tuning words as exact
// quotients, and doubles made from integers, rounded to nearest with ties
// to even as IEEE 754 rounds, bit for bit. Included by plan.hpp; all of it
// is in synthplan::detail, no part of the interface.
//
// A CPU without a double-precision unit (Cortex-M0+, M3, M4F, M33) would
// otherwise do the plan's few double operations in a software library of
// several kilobytes; these do them in integers, in less flash and time, with
// the same bits.
#ifndef SYNTHPLAN_EXACT_DOUBLE_HPP
#define SYNTHPLAN_EXACT_DOUBLE_HPP

#include <cstdint>
#include <cstring>

#include "wide_integer.hpp"

// Whether the plan's doubles come from integers at run time: on a CPU whose
// compiler does doubles in software, or as SYNTHPLAN_SOFT_DOUBLE (0 or 1)
// says. Both ways give the same bits.
#if !defined(SYNTHPLAN_SOFT_DOUBLE)
#if defined(__SOFTFP__) || (defined(__ARM_FP) && (__ARM_FP & 8) == 0)
#define SYNTHPLAN_SOFT_DOUBLE 1
#else
#define SYNTHPLAN_SOFT_DOUBLE 0
#endif
#endif

namespace synthplan::detail {

// Whether the call is being evaluated at compile time, where doubles cost
// nothing and memcpy is not allowed; false where the compiler cannot tell.
constexpr bool constant_evaluated() {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_is_constant_evaluated();
#else
  return false;
#endif
}

// A positive dyadic number, mantissa * 2^exponent, mantissa below 2^54: a
// double before it is rounded or assembled.
struct dyadic {
  std::uint64_t mantissa;
  int exponent;
};

// x with its mantissa in [2^52, 2^53], the same value: normal form, which
// the products below take and give.
constexpr dyadic normalized(dyadic x) {
  if (x.mantissa >> 52 == 1 || x.mantissa == std::uint64_t{1} << 53) {
    return x; // already, as every rounded result is
  }
  const int width = bit_width(x.mantissa);
  return width < 53 ? dyadic{x.mantissa << (53 - width), x.exponent - (53 - width)}
                    : dyadic{x.mantissa >> (width - 53), x.exponent + (width - 53)};
}

// q rounded to 53 bits, to nearest and an exact tie to even, where sticky
// says that something below q was dropped already; value q * 2^exponent,
// in normal form.
constexpr dyadic round_53(std::uint64_t q, bool sticky, int exponent) {
  const int drop = bit_width(q) - 53;
  if (drop <= 0) {
    return {q << -drop, exponent + drop}; // exact: nothing to drop
  }
  const std::uint64_t mantissa = q >> drop;
  const std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  // Up where the rest is above half, or is half and either something below
  // was dropped or the mantissa is odd; one comparison says it, with no
  // branch for the CPU to guess. 2^53 at most, still exact.
  const std::uint64_t tie_breaker = (mantissa & 1) | (sticky ? 1 : 0);
  return {mantissa + (rest + tie_breaker > half ? 1 : 0), exponent + drop};
}

// The exact product x * y of two numbers in normal form, rounded as a
// double multiplication rounds it, in normal form. The product lies in
// [2^104, 2^106], so its top 64 bits start at bit 41, 42 or 43 of the high
// half, and the rounding drops 11 of them: no bits to count.
constexpr dyadic multiply_rounded(dyadic x, dyadic y) {
  const wide p = times(x.mantissa, y.mantissa);
  const int shift = 41 + (p.high >> 41 != 0 ? 1 : 0) + (p.high >> 42 != 0 ? 1 : 0);
  const std::uint64_t q = (p.low >> shift) | (p.high << (64 - shift)); // 64 bits
  const bool sticky = (p.low & ((std::uint64_t{1} << shift) - 1)) != 0;
  const std::uint64_t mantissa = q >> 11;
  const std::uint64_t tie_breaker = (mantissa & 1) | (sticky ? 1 : 0);
  return {mantissa + ((q & 0x7ff) + tie_breaker > 0x400 ? 1 : 0),
          x.exponent + y.exponent + shift + 11};
}

// 2^n, exact for -1022 <= n <= 1023, by squaring.
constexpr double power_of_two(int n) {
  double factor = 1;
  double power = n < 0 ? 0.5 : 2.0;
  for (unsigned k = static_cast<unsigned>(n < 0 ? -n : n); k != 0; k >>= 1) {
    if ((k & 1) != 0) {
      factor *= power;
    }
    if (k > 1) {
      power *= power; // never past the power needed
    }
  }
  return factor;
}

// mantissa * 2^exponent, exact for mantissa < 2^54 and -128 < exponent <
// 64: one multiplication by a power of two.
constexpr double scaled(std::uint64_t mantissa, int exponent) {
  return static_cast<double>(mantissa) * power_of_two(exponent);
}

// The double x, a normal number: at compile time by arithmetic, at run time
// by its IEEE 754 bits, with no floating-point operation at all.
constexpr double to_double(dyadic x) {
  if (constant_evaluated()) {
    return scaled(x.mantissa, x.exponent);
  }
  x = normalized(x);
  if (x.mantissa >> 53 != 0) {
    x = {x.mantissa >> 1, x.exponent + 1}; // a rounded-up 2^53: nothing is lost
  }
  const std::uint64_t bits = static_cast<std::uint64_t>(x.exponent + 52 + 1023) << 52 |
                             (x.mantissa & ((std::uint64_t{1} << 52) - 1));
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The DDS output of a clock of m millihertz at tuning word ftw, m * ftw /
// (1000 * 2^32) rounded to a double, for m < 2^42 and 0 < ftw < 2^33.
// 1000 * 2^32 = 125 * 2^35. The product (below 2^74) is shifted to 63 bits,
// its dropped bits kept as a sticky flag, so that its quotient by 125 has 56
// or 57 bits: the mantissa and enough below it to round right.
constexpr dyadic dds_output(std::int64_t m, std::int64_t ftw) {
  const wide p = times(static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(ftw));
  const int length = p.high != 0 ? 64 + bit_width(p.high) : bit_width(p.low);
  const int shift = length - 63;
  std::uint64_t x = 0;
  bool sticky = false;
  if (shift > 0) { // at most 11
    x = (p.low >> shift) | (p.high << (64 - shift));
    sticky = (p.low & ((std::uint64_t{1} << shift) - 1)) != 0;
  } else {
    x = p.low << -shift;
  }
  return round_53(x / 125, sticky || x % 125 != 0, shift - 35);
}

// The double nearest to 1 / r, an exact tie to even, for 1 <= r < 2^16: what
// 1.0 / r gives, in integers. With 2^e <= r < 2^(e+1), 2^(53+e) / r lies in
// (2^52, 2^53], and is taken in two steps of 2^16 to stay within 64 bits.
constexpr dyadic reciprocal(std::int32_t r) {
  const auto d = static_cast<std::uint64_t>(r);
  const int e = bit_width(d) - 1;
  const std::uint64_t top = std::uint64_t{1} << (37 + e);
  std::uint64_t q = top / d;
  std::uint64_t rest = top % d;
  q = (q << 16) + (rest << 16) / d;
  rest = (rest << 16) % d;
  if (2 * rest > d || (2 * rest == d && (q & 1) != 0)) {
    ++q;
  }
  return {q, -(53 + e)};
}

// pllout = (ddsout * ndiv) * r1inv, each product rounded as a double
// multiplication rounds it.
constexpr double pll_output(dyadic ddsout, std::int32_t ndiv, dyadic r1inv) {
  const dyadic divider = normalized({static_cast<std::uint64_t>(ndiv), 0});
  return to_double(multiply_rounded(multiply_rounded(normalized(ddsout), divider), r1inv));
}

// (clock * word) / 2^32 as ftw_to_hz defines it, for any clock and word:
// the word rounded to a double where it is beyond 2^53, the product of the
// two rounded, the division by 2^32 exact.
inline double ftw_to_hz_in_integers(std::int32_t clock, std::int64_t word) {
  const bool negative = (clock < 0) != (word < 0);
  const std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
  // Magnitudes: 2^31 and 2^63 fit unsigned.
  const std::uint64_t c =
      clock < 0 ? 0 - static_cast<std::uint64_t>(clock) : static_cast<std::uint64_t>(clock);
  const std::uint64_t w =
      word < 0 ? 0 - static_cast<std::uint64_t>(word) : static_cast<std::uint64_t>(word);
  std::uint64_t bits = sign; // a zero keeps the sign of the product
  if (c != 0 && w != 0) {
    const double magnitude =
        to_double(multiply_rounded(normalized({c, 0}), round_53(w, false, -32)));
    std::memcpy(&bits, &magnitude, sizeof bits);
    bits |= sign;
  }
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

static_assert(to_double(reciprocal(1)) == 1.0 && to_double(reciprocal(3)) == 1.0 / 3 &&
                  to_double(reciprocal(23)) == 1.0 / 23 &&
                  to_double(reciprocal(65'535)) == 1.0 / 65'535,
              "reciprocal(r) is the double nearest to 1 / r");

} // namespace synthplan::detail

#endif
