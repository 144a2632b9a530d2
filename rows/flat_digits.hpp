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
#include <synthplan/detail/fixed6_parts.hpp>

#if defined(__SSE2__) && defined(__x86_64__) && defined(__BYTE_ORDER__) &&                         \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && !defined(__OPTIMIZE_SIZE__)
#define SYNTHPLAN_FLAT_DIGITS_SSE2 1
#include <emmintrin.h>
#else
#define SYNTHPLAN_FLAT_DIGITS_SSE2 0
#endif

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

#if SYNTHPLAN_FLAT_DIGITS_SSE2

// parts (whole < 10^8) as write_fixed6_parts writes them: the whole part's
// eight digits and the fraction's, 00 and its six, made together in the
// 16-bit lanes of one register, each four digits split in two pairs and
// each pair in two digits by multiplying; then the leading zeros shifted
// out and the point put in place of a fraction's 0. Stores n + 8 bytes
// for a text of n + 7.
inline char* put_fixed6_below_1e8(char* out, detail::fixed6_parts parts) {
  const auto whole = static_cast<std::uint32_t>(parts.whole);
  // 32-bit lanes 0 and 2: the whole part and the fraction.
  const __m128i values =
      _mm_set_epi32(0, static_cast<int>(parts.micro), 0, static_cast<int>(whole));
  // Each / 10^4: x * ceil(2^45 / 10^4) >> 45, exact below 2^32.
  const __m128i high =
      _mm_srli_epi64(_mm_mul_epu32(values, _mm_set1_epi32(static_cast<int>(0xd1b71759u))), 45);
  const __m128i low = _mm_sub_epi32(values, _mm_mul_epu32(high, _mm_set1_epi32(10'000)));
  // 32-bit lanes: whole / 10^4, whole % 10^4, micro / 10^4, micro % 10^4;
  // then each in both halves of its lane.
  const __m128i fours = _mm_or_si128(high, _mm_slli_epi64(low, 32));
  const __m128i twice = _mm_or_si128(fours, _mm_slli_epi32(fours, 16));
  // Each / 100 (x * 5243 >> 19, exact below 43,699) in the even 16-bit
  // lanes, each % 100 in the odd: the pairs, first to last.
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(twice, _mm_set1_epi16(5243)), 3);
  const __m128i odd = _mm_set1_epi32(static_cast<int>(0xffff0000u));
  const __m128i pairs =
      _mm_sub_epi16(twice, _mm_and_si128(_mm_mullo_epi16(hundreds, _mm_set1_epi16(100)), odd));
  const __m128i pair_values =
      _mm_or_si128(_mm_andnot_si128(odd, hundreds), _mm_and_si128(odd, pairs));
  // Each pair's tens (x * 6554 >> 16, exact below 100) in its low byte
  // and ones in its high: the digits in order, one a byte.
  const __m128i tens = _mm_mulhi_epu16(pair_values, _mm_set1_epi16(6554));
  const __m128i ones = _mm_sub_epi16(pair_values, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  const __m128i digits =
      _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
  const auto whole_digits = static_cast<std::uint64_t>(_mm_cvtsi128_si64(digits));
  const auto fraction_digits =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(digits, digits)));
  const int width = 1 + (whole >= 10) + (whole >= 100) + (whole >= 1'000) + (whole >= 10'000) +
                    (whole >= 100'000) + (whole >= 1'000'000) + (whole >= 10'000'000);
  const std::uint64_t leading = whole_digits >> (8 * (8 - width));
  // "00dddddd" less its first 0, and the second made the point.
  const std::uint64_t fraction = (fraction_digits >> 8 & ~std::uint64_t{0xff}) | '.';
  std::memcpy(out, &leading, 8);
  std::memcpy(out + width, &fraction, 8);
  return out + width + 7;
}

#else

inline char* put_fixed6_below_1e8(char* out, detail::fixed6_parts parts) {
  out = put_decimal_below_1e8(out, static_cast<std::uint32_t>(parts.whole));
  return detail::fixed6::put_fraction(out, parts.micro);
}

#endif

#else

inline char* put_decimal_below_1e8(char* out, std::uint32_t value) {
  return detail::digits::put_decimal32(out, value);
}

inline char* put_decimal_below_100(char* out, std::uint32_t value) {
  return detail::digits::put_decimal32(out, value);
}

inline char* put_fixed6_below_1e8(char* out, detail::fixed6_parts parts) {
  return detail::write_fixed6_parts(out, parts);
}

#endif

} // namespace synthplan

#endif
