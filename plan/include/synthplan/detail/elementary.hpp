// SPDX-License-Identifier: MIT
// synthplan's own sine and logarithm, for the spur levels: basic double
// operations in a fixed order, so that a level has the same bits on every
// CPU, where the C library's sin and log differ in their last bits. Both are
// accurate to a few units in the last place over the range the spurs use
// (relative error below 1e-15). In synthplan::detail, no part of the
// interface.
#ifndef SYNTHPLAN_ELEMENTARY_HPP
#define SYNTHPLAN_ELEMENTARY_HPP

#include <cstdint>
#include <cstring>

#include <synthplan/detail/exact_double.hpp> // power_of_two

namespace synthplan::detail {

inline constexpr double pi = 3.141592653589793;           // the double nearest to pi
inline constexpr double ln_2 = 0.6931471805599453;        // the double nearest to ln 2
inline constexpr double sqrt_2 = 1.4142135623730951;      // the double nearest to sqrt 2
inline constexpr double db_per_neper = 8.685889638065037; // 20 / ln 10, the nearest double

// sin(pi * x) for 0 <= x <= 1/2. Above 1/4 it is cos(pi * (1/2 - x)), and
// 1/2 - x is exact there, so the series always takes |t| <= pi / 4, where
// Taylor's terms up to t^17 (sine) and t^18 (cosine) leave less than 1e-19.
// The factorials up to 18! are exact doubles, so every coefficient is the
// double nearest to its value, made by the compiler.
constexpr double sin_pi(double x) {
  const bool cosine = x > 0.25;
  const double t = pi * (cosine ? 0.5 - x : x);
  const double t2 = t * t;
  if (cosine) {
    double sum = 1.0 / 6'402'373'705'728'000.0; // 1 / 18!
    sum = sum * t2 - 1.0 / 20'922'789'888'000.0;
    sum = sum * t2 + 1.0 / 87'178'291'200.0;
    sum = sum * t2 - 1.0 / 479'001'600.0;
    sum = sum * t2 + 1.0 / 3'628'800.0;
    sum = sum * t2 - 1.0 / 40'320.0;
    sum = sum * t2 + 1.0 / 720.0;
    sum = sum * t2 - 1.0 / 24.0;
    sum = sum * t2 + 0.5;
    return 1.0 - sum * t2;
  }
  if (t < 0.125) {
    // The terms to t^11 leave less than 1e-21 here: most in-loop lines.
    double sum = 1.0 / 39'916'800.0; // 1 / 11!
    sum = sum * t2 - 1.0 / 362'880.0;
    sum = sum * t2 + 1.0 / 5'040.0;
    sum = sum * t2 - 1.0 / 120.0;
    sum = sum * t2 + 1.0 / 6.0;
    return t - t * (sum * t2);
  }
  double sum = 1.0 / 355'687'428'096'000.0; // 1 / 17!
  sum = sum * t2 - 1.0 / 1'307'674'368'000.0;
  sum = sum * t2 + 1.0 / 6'227'020'800.0;
  sum = sum * t2 - 1.0 / 39'916'800.0;
  sum = sum * t2 + 1.0 / 362'880.0;
  sum = sum * t2 - 1.0 / 5'040.0;
  sum = sum * t2 + 1.0 / 120.0;
  sum = sum * t2 - 1.0 / 6.0;
  return t + t * (sum * t2);
}

// x = f * 2^e with f in [1, 2), for a normal x > 0: at run time from its
// IEEE 754 bits, at compile time by exact scalings. The same f and e
// either way.
struct binary_parts {
  double f;
  int e;
};

constexpr binary_parts split_binary(double x) {
  int e = 0;
#if defined(__GNUC__) || defined(__clang__)
  if (!__builtin_is_constant_evaluated()) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    e = static_cast<int>(bits >> 52 & 0x7ff) - 1023;
    bits = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52);
    std::memcpy(&x, &bits, sizeof x);
    return {x, e};
  }
#endif
  for (int bits = 512; bits >= 1; bits /= 2) {
    if (x >= power_of_two(bits)) {
      x *= power_of_two(-bits);
      e += bits;
    }
  }
  for (int bits = 512; bits >= 1; bits /= 2) {
    if (x < power_of_two(1 - bits)) {
      x *= power_of_two(bits);
      e -= bits;
    }
  }
  return {x, e};
}

// ln f for f in [sqrt(2)/2, sqrt(2)]: 2 * atanh(s), s = (f - 1) / (f + 1),
// |s| <= 0.1716, by the series to s^23, which leaves less than 1e-20.
// Slow, for the table below, made by the compiler.
constexpr double ln_near_one(double f) {
  const double s = (f - 1.0) / (f + 1.0);
  const double s2 = s * s;
  double sum = 1.0 / 23;
  for (int k = 21; k >= 3; k -= 2) {
    sum = sum * s2 + 1.0 / k;
  }
  return 2.0 * s + 2.0 * s * (sum * s2);
}

// ln(i / 32) for i = 22 ... 46, the centres the logarithm reduces to.
struct ln_table {
  double value[25];
};
constexpr ln_table make_ln_table() {
  ln_table table{};
  for (int i = 0; i < 25; ++i) {
    table.value[i] = ln_near_one(static_cast<double>(22 + i) / 32);
  }
  return table;
}
inline constexpr ln_table ln_of_32nds = make_ln_table();

// ln x for a normal x > 0. x = f * 2^e with f in [sqrt(2)/2, sqrt(2)] (so
// that e * ln 2 and ln f never cancel), c = i / 32 the nearest 32nd to f,
// and ln f = ln c + 2 * atanh(s), s = (f - c) / (f + c), |s| <= 0.0114:
// the series to s^9 leaves less than 1e-20. f - c is exact, and c = 1 near
// x = 1, whose ln c is 0, so ln x keeps its relative accuracy there too.
constexpr double ln(double x) {
  binary_parts parts = split_binary(x);
  if (parts.f > sqrt_2) {
    parts.f *= 0.5;
    ++parts.e;
  }
  const int i = static_cast<int>(parts.f * 32 + 0.5); // 22 to 46
  const double c = static_cast<double>(i) * (1.0 / 32);
  const double s = (parts.f - c) / (parts.f + c);
  const double s2 = s * s;
  const double sum = 1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9)));
  const double series = 2.0 * s + 2.0 * s * (s2 * sum);
  return (static_cast<double>(parts.e) * ln_2 + ln_of_32nds.value[i - 22]) + series;
}

// 20 * log10(x), in dB.
constexpr double decibels(double x) { return db_per_neper * ln(x); }

} // namespace synthplan::detail

#endif
