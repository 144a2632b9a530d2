#ifndef SYNTHPLAN_ROWS_FLAT_DIGITS_HPP
#define SYNTHPLAN_ROWS_FLAT_DIGITS_HPP

// Decimal numbers whose width changes from row to row, written without a
// branch on the width: the digits built in a register, the leading zeros
// shifted out, one store. An alias's order (one digit or two) and offset
// (one to eight digits before the point) change width at random along a
// band under the nearest rule, and a guessed width costs more than the
// digits. The same text as digits::put_decimal32; where the bytes of a
// number are not stored lowest first, put_decimal32 itself.
#include <cstdint>
#include <cstring>

#include <synthplan/detail/decimal_digits.hpp>

namespace synthplan {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&                        \
    !defined(__OPTIMIZE_SIZE__)

namespace flat_digits_detail {

inline std::uint64_t pair_bytes(std::uint32_t pair) { // pair < 100
  std::uint16_t bytes = 0;
  std::memcpy(&bytes, detail::digits::digit_pairs + 2 * pair, 2);
  return bytes;
}

} // namespace flat_digits_detail

// value < 10^8 in decimal, no leading zeros. Stores 8 bytes at out: those
// past the digits are zeros, for the caller's text after them to overwrite.
inline char* put_decimal_below_1e8(char* out, std::uint32_t value) {
  using flat_digits_detail::pair_bytes;
  // As digits::put_eight: the pairs from a fixed-point fraction.
  std::uint64_t y = (std::uint64_t{value} * 281'474'977 >> 16) + 1;
  std::uint64_t bytes = pair_bytes(static_cast<std::uint32_t>(y >> 32));
  for (int shift = 16; shift < 64; shift += 16) {
    y = (y & 0xffffffff) * 100;
    bytes |= pair_bytes(static_cast<std::uint32_t>(y >> 32)) << shift;
  }
  const int width = 1 + (value >= 10) + (value >= 100) + (value >= 1'000) + (value >= 10'000) +
                    (value >= 100'000) + (value >= 1'000'000) + (value >= 10'000'000);
  bytes >>= 8 * (8 - width); // the first digit lowest
  std::memcpy(out, &bytes, 8);
  return out + width;
}

// value < 100 in decimal, no leading zero. Stores 2 bytes at out.
inline char* put_decimal_below_100(char* out, std::uint32_t value) {
  const int width = 1 + (value >= 10);
  const auto bytes =
      static_cast<std::uint16_t>(flat_digits_detail::pair_bytes(value) >> (8 * (2 - width)));
  std::memcpy(out, &bytes, 2);
  return out + width;
}

#else

inline char* put_decimal_below_1e8(char* out, std::uint32_t value) {
  return detail::digits::put_decimal32(out, value);
}

inline char* put_decimal_below_100(char* out, std::uint32_t value) {
  return detail::digits::put_decimal32(out, value);
}

#endif

} // namespace synthplan

#endif
