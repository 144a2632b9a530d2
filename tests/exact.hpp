#ifndef SYNTHPLAN_TESTS_EXACT_HPP
#define SYNTHPLAN_TESTS_EXACT_HPP

// Exact integer arithmetic wider than 64 bits, and exact rounding to double,
// for the models that check the plan another way than the library makes it.
#include <cmath>
#include <cstdint>

namespace synthplan::testing::exact {

// An unsigned 128-bit product as two 64-bit halves, so that the model runs
// the same on CPUs without a 128-bit integer type (32-bit ARM and x86).
struct u128 {
  std::uint64_t high, low;
};

inline u128 multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xffffffff, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xffffffff, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffff) + (p10 & 0xffffffff);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffff)};
}

inline int bit_length(u128 m) {
  int bits = 0;
  for (std::uint64_t word = m.high != 0 ? m.high : m.low; word != 0; word >>= 1) {
    ++bits;
  }
  return m.high != 0 ? bits + 64 : bits;
}

inline bool bit(u128 m, int i) { return ((i < 64 ? m.low >> i : m.high >> (i - 64)) & 1) != 0; }

// Whether any bit below bit i is set.
inline bool any_below(u128 m, int i) {
  if (i <= 64) {
    return i > 0 && (m.low << (64 - i)) != 0;
  }
  return m.low != 0 || (m.high << (128 - i)) != 0;
}

// m >> n, for a result that fits in 64 bits; 0 < n < 128.
inline std::uint64_t shift_right(u128 m, int n) {
  if (n >= 64) {
    return m.high >> (n - 64);
  }
  return (m.low >> n) | (m.high << (64 - n));
}

// m * 2^e rounded to the nearest double, an exact tie to the even mantissa.
// The results here are all normal numbers.
inline double round_to_double(u128 m, int e) {
  const int excess = bit_length(m) - 53;
  std::uint64_t mantissa = m.low;
  if (excess > 0) {
    mantissa = shift_right(m, excess);
    e += excess;
    if (bit(m, excess - 1) && (any_below(m, excess - 1) || (mantissa & 1) != 0)) {
      ++mantissa; // may reach 2^53, which is still exact
    }
  }
  return std::ldexp(static_cast<double>(mantissa), e);
}

// A positive double as its exact integer mantissa and exponent.
inline void split(double value, std::uint64_t& mantissa, int& exponent) {
  int e = 0;
  const double fraction = std::frexp(value, &e);
  mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent = e - 53;
}

// m << n, for a result below 2^128; 0 <= n < 128.
inline u128 shift_left(u128 m, int n) {
  if (n == 0) {
    return m;
  }
  if (n >= 64) {
    return {m.low << (n - 64), 0};
  }
  return {(m.high << n) | (m.low >> (64 - n)), m.low << n};
}

// n / d and n % d, one bit at a time, for d < 2^63.
inline u128 divide(u128 n, std::uint64_t d, std::uint64_t& remainder) {
  u128 q{0, 0};
  std::uint64_t r = 0;
  for (int i = 127; i >= 0; --i) {
    r = (r << 1) | (bit(n, i) ? 1 : 0);
    q = shift_left(q, 1);
    if (r >= d) {
      r -= d;
      q.low |= 1;
    }
  }
  remainder = r;
  return q;
}

// The double nearest to n / d, an exact tie to even, for n > 0, d < 2^63
// and a normal result. n is first scaled to 126 bits, so the quotient has
// 63 to 126 bits, and one more bit below it tells whether anything is left.
inline double nearest_quotient(u128 n, std::uint64_t d) {
  const int k = 126 - bit_length(n);
  std::uint64_t remainder = 0;
  u128 q = divide(shift_left(n, k), d, remainder);
  // What is left below the quotient's last bit decides only a tie: a bit
  // below it all, set when anything is left.
  q = shift_left(q, 1);
  q.low |= remainder != 0 ? 1 : 0;
  return round_to_double(q, -k - 1);
}

} // namespace synthplan::testing::exact

#endif
