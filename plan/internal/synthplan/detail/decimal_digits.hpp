#ifndef SYNTHPLAN_DETAIL_DECIMAL_DIGITS_HPP
#define SYNTHPLAN_DETAIL_DECIMAL_DIGITS_HPP

// Decimal digits of 32-bit integers, two at a time: for the six-decimal text
// and for the sweep's rows, which write millions of them. Internal to the
// build, not installed: synthplan::detail is no part of the interface.
#include <cstdint>
#include <cstring>

namespace synthplan::detail::digits {

#if defined(__OPTIMIZE_SIZE__)

// Built for size (firmware at -Os): a digit at a time, with no table, in
// less flash than the two-at-a-time writers below. The same text.

// n digits of value < 10^n, leading zeros included.
inline void put_digits(char* out, std::uint32_t value, int n) {
  while (n-- > 0) {
    out[n] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

inline void put_eight(char* out, std::uint32_t value) { put_digits(out, value, 8); }
inline void put_six(char* out, std::uint32_t value) { put_digits(out, value, 6); }
inline void put_four(char* out, std::uint32_t value) { put_digits(out, value, 4); }

// value in decimal, no leading zeros.
inline char* put_decimal32(char* out, std::uint32_t value) {
  int n = 1;
  for (std::uint32_t rest = value / 10; rest != 0; rest /= 10) {
    ++n;
  }
  put_digits(out, value, n);
  return out + n;
}

#else

// "00" to "99": two digits per division halves the divisions, which a small
// CPU does in software and a sweep does millions of times.
inline constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324"
                                      "25262728293031323334353637383940414243444546474849"
                                      "50515253545556575859606162636465666768697071727374"
                                      "75767778798081828384858687888990919293949596979899";

inline void put_pair(char* out, std::uint32_t pair) { std::memcpy(out, digit_pairs + 2 * pair, 2); }

// The digits come from a fixed-point fraction rather than a division per
// pair: y holds value / 100^(n-1) with 32 bits below the point, each pair is
// its integer part, and multiplying what is below the point by 100 brings
// up the next. The multipliers round 2^32 / 100^(n-1) up, so y is never
// below the true fraction and stays within 2^32 / 100^(n-1) of it, which
// keeps every pair exact (a test checks each value).

// Eight digits of value < 10^8, leading zeros included. 2^32 / 10^6 rounded
// up would err by too much over eight digits, so the multiplier is 2^48 /
// 10^6 rounded up, less 16 bits after the product, and the + 1 makes up for
// what the shift drops: an error below 442, under 2^32 / 10^6 = 4294.
inline void put_eight(char* out, std::uint32_t value) {
  std::uint64_t y = (std::uint64_t{value} * 281'474'977 >> 16) + 1;
  put_pair(out, static_cast<std::uint32_t>(y >> 32));
  y = (y & 0xffffffff) * 100;
  put_pair(out + 2, static_cast<std::uint32_t>(y >> 32));
  y = (y & 0xffffffff) * 100;
  put_pair(out + 4, static_cast<std::uint32_t>(y >> 32));
  y = (y & 0xffffffff) * 100;
  put_pair(out + 6, static_cast<std::uint32_t>(y >> 32));
}

// Six digits of value < 10^6, leading zeros included.
inline void put_six(char* out, std::uint32_t value) {
  std::uint64_t y = std::uint64_t{value} * 429'497; // 2^32 / 10^4, rounded up
  put_pair(out, static_cast<std::uint32_t>(y >> 32));
  y = (y & 0xffffffff) * 100;
  put_pair(out + 2, static_cast<std::uint32_t>(y >> 32));
  y = (y & 0xffffffff) * 100;
  put_pair(out + 4, static_cast<std::uint32_t>(y >> 32));
}

// Four digits of value < 10^4, leading zeros included.
inline void put_four(char* out, std::uint32_t value) {
  std::uint64_t y = std::uint64_t{value} * 42'949'673; // 2^32 / 100, rounded up
  put_pair(out, static_cast<std::uint32_t>(y >> 32));
  y = (y & 0xffffffff) * 100;
  put_pair(out + 2, static_cast<std::uint32_t>(y >> 32));
}

// value < 10^4 with no leading zeros.
inline char* put_up_to_four(char* out, std::uint32_t value) {
  if (value >= 100) {
    if (value >= 1'000) {
      put_four(out, value);
      return out + 4;
    }
    *out = static_cast<char>('0' + value / 100);
    put_pair(out + 1, value % 100);
    return out + 3;
  }
  if (value >= 10) {
    put_pair(out, value);
    return out + 2;
  }
  *out = static_cast<char>('0' + value);
  return out + 1;
}

// value in decimal, no leading zeros. The digits go straight to out, so no
// load has to wait for the small stores before it. Eight digits, the most
// common width of a plan's numbers, take one fixed-width conversion.
inline char* put_decimal32(char* out, std::uint32_t value) {
  if (value >= 100'000'000) {
    out = put_up_to_four(out, value / 100'000'000);
    put_eight(out, value % 100'000'000);
    return out + 8;
  }
  if (value >= 10'000'000) {
    put_eight(out, value);
    return out + 8;
  }
  if (value >= 10'000) {
    out = put_up_to_four(out, value / 10'000);
    put_four(out, value % 10'000);
    return out + 4;
  }
  return put_up_to_four(out, value);
}

#endif

} // namespace synthplan::detail::digits

#endif
