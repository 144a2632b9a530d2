#ifndef SYNTHPLAN_PLAN_DECIMAL_DIGITS_HPP
#define SYNTHPLAN_PLAN_DECIMAL_DIGITS_HPP

// Decimal digits of 32-bit integers, two at a time: for the six-decimal text
// and for the sweep's rows, which write millions of them. Internal to the
// build, not installed.
#include <cstdint>
#include <cstring>

namespace synthplan::digits {

// "00" to "99": two digits per division halves the divisions, which a small
// CPU does in software and a sweep does millions of times.
inline constexpr char digit_pairs[] = "00010203040506070809101112131415161718192021222324"
                                      "25262728293031323334353637383940414243444546474849"
                                      "50515253545556575859606162636465666768697071727374"
                                      "75767778798081828384858687888990919293949596979899";

inline void put_pair(char* out, std::uint32_t pair) { std::memcpy(out, digit_pairs + 2 * pair, 2); }

// Eight digits of value < 10^8, leading zeros included. Split in halves
// first, so the divisions form a short tree rather than one long chain.
inline void put_eight(char* out, std::uint32_t value) {
  const std::uint32_t high = value / 10'000, low = value % 10'000;
  put_pair(out, high / 100);
  put_pair(out + 2, high % 100);
  put_pair(out + 4, low / 100);
  put_pair(out + 6, low % 100);
}

inline void put_four(char* out, std::uint32_t value) {
  put_pair(out, value / 100);
  put_pair(out + 2, value % 100);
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
// load has to wait for the small stores before it.
inline char* put_decimal32(char* out, std::uint32_t value) {
  const std::uint32_t high = value / 100'000'000, low = value % 100'000'000;
  if (high != 0) {
    out = put_up_to_four(out, high);
    put_eight(out, low);
    return out + 8;
  }
  if (low >= 10'000) {
    out = put_up_to_four(out, low / 10'000);
    put_four(out, low % 10'000);
    return out + 4;
  }
  return put_up_to_four(out, low);
}

} // namespace synthplan::digits

#endif
