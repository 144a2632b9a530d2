// SPDX-License-Identifier: MIT
// synthplan's own sine and logarithm, for the spur levels: basic double
// operations in a fixed order, so that a level has the same bits on every
// CPU, where the C library's sin and log differ in their last bits. Both are
// accurate to a few units in the last place over the range the spurs use
// (relative error below 1e-15). In synthplan::detail, no part of the
// interface.
#ifndef SYNTHPLAN_ELEMENTARY_HPP
#define SYNTHPLAN_ELEMENTARY_HPP

namespace synthplan::detail {

inline constexpr double pi = 3.141592653589793;           // the double nearest to pi
inline constexpr double ln_2 = 0.6931471805599453;        // the double nearest to ln 2
inline constexpr double sqrt_2 = 1.4142135623730951;      // the double nearest to sqrt 2
inline constexpr double db_per_neper = 8.685889638065037; // 20 / ln 10, the nearest double

// 2^n, exact for -1022 <= n <= 1023, by squaring.
constexpr double power_of_two(int n) {
  double factor = 1;
  double power = n < 0 ? 0.5 : 2.0;
  for (unsigned k = static_cast<unsigned>(n < 0 ? -n : n); k != 0; k >>= 1) {
    if ((k & 1) != 0) {
      factor *= power;
    }
    power *= power;
  }
  return factor;
}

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

// ln x for 2^-127 <= x < 2^128. x = f * 2^e with f in [sqrt(2)/2, sqrt(2)]
// by exact scalings, then ln f = 2 * atanh(s), s = (f - 1) / (f + 1), with
// |s| <= 0.1716: the series to s^23 leaves less than 1e-20. f - 1 is exact,
// so ln x keeps its relative accuracy near x = 1 too.
constexpr double ln(double x) {
  int e = 0;
  for (int bits = 64; bits >= 1; bits /= 2) {
    if (x >= power_of_two(bits)) {
      x *= power_of_two(-bits);
      e += bits;
    }
  }
  for (int bits = 64; bits >= 1; bits /= 2) {
    if (x < power_of_two(1 - bits)) {
      x *= power_of_two(bits);
      e -= bits;
    }
  }
  if (x > sqrt_2) { // x was in [1, 2)
    x *= 0.5;
    ++e;
  }
  const double s = (x - 1.0) / (x + 1.0);
  const double s2 = s * s;
  // 1 / (2k + 1) for k = 11 down to 1, each the nearest double.
  constexpr double inverse_odd[] = {1.0 / 23, 1.0 / 21, 1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13,
                                    1.0 / 11, 1.0 / 9,  1.0 / 7,  1.0 / 5,  1.0 / 3};
  double sum = inverse_odd[0];
  for (int k = 1; k < 11; ++k) {
    sum = sum * s2 + inverse_odd[k];
  }
  const double series = 2.0 * s + 2.0 * s * (sum * s2);
  return static_cast<double>(e) * ln_2 + series;
}

// 20 * log10(x), in dB.
constexpr double decibels(double x) { return db_per_neper * ln(x); }

} // namespace synthplan::detail

#endif
