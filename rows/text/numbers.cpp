/*
 * Converts between decimal text and numbers, using integers wherever a fraction has to be exact.
 * The readers report malformed text through an empty optional or a fault, while plain_number and
 * clock_millihertz clamp values that are merely huge. Several writers add a leading 1 to the
 * fraction before to_string and then cut it off, which keeps the fraction's own leading zeros.
 * pfd_text and ratio_decimals multiply in wide integers first and round in a single division;
 * ratio_decimals then has unsigned_decimals place the point.
 */
#include "rows/text/numbers.hpp"

#include <algorithm>
#include <cstddef>

#include <synthplan/detail/fixed6_parts.hpp>

#include "rows/text/fixed_point.hpp"

namespace synthplan {

std::optional<std::int64_t> plain_number(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  constexpr std::int64_t cap = 1'000'000'000'000'000;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    // Clamping at each digit keeps value * 10 + 9 near 10^16 at most, so text of any length cannot
    // overflow. The loop still runs to the end, so a bad character after the cap is rejected.
    value = std::min(cap, value * 10 + (c - '0'));
  }
  return value;
}

std::optional<std::int64_t> signed_number(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  // One sign at most is removed: "+-5" and a bare "-" both fail in plain_number.
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    text.remove_prefix(1);
  }
  const std::optional<std::int64_t> magnitude = plain_number(text);
  if (!magnitude) {
    return std::nullopt;
  }
  return negative ? -*magnitude : *magnitude;
}

std::optional<std::int64_t> clock_millihertz(std::string_view text) {
  // Past 10^12 Hz a clock is as far out of bounds as any larger one.
  constexpr std::int64_t far_millihertz = 1'000'000'000'000'000;
  const fixed_point_number read = fixed_point(text, 3, 15, false);
  // Too many digits means a huge clock, not bad text, so it gets the clamped value; other faults
  // give none.
  if (read.fault == fixed_point_fault::too_many_digits) {
    return far_millihertz;
  }
  if (read.fault != fixed_point_fault::none) {
    return std::nullopt;
  }
  return std::min(read.units, far_millihertz);
}

std::string hertz_text(std::int64_t millihertz) {
  std::string text = std::to_string(millihertz / 1000);
  if (millihertz % 1000 != 0) {
    // 1050 mHz: the remainder 50 becomes "1050", then "050", giving "1.050".
    const std::string fraction = std::to_string(1000 + millihertz % 1000);
    text += "." + fraction.substr(1);
  }
  return text;
}

range_value range_of(std::string_view text, int decimals, int integer_digits) {
  range_value range;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    range.fault = fixed_point_fault::not_a_number;
    return range;
  }
  const fixed_point_number low =
      fixed_point(text.substr(0, colon), decimals, integer_digits, false);
  const fixed_point_number high =
      fixed_point(text.substr(colon + 1), decimals, integer_digits, false);
  // When both sides are bad, the low side's fault is reported. A low above high is no fault here.
  range.fault = low.fault != fixed_point_fault::none ? low.fault : high.fault;
  range.low = low.units;
  range.high = high.units;
  return range;
}

std::string short_decimal(double value) {
  char text[fixed6_max];
  std::string written(text, write_fixed6(text, value));
  // The point stops this loop, so the zeros of a whole part survive: "100.000000" becomes "100.",
  // then "100".
  while (written.back() == '0') {
    written.pop_back();
  }
  if (written.back() == '.') {
    written.pop_back();
  }
  return written;
}

std::string pfd_text(const board& b, std::int32_t r1, std::int64_t ftw) {
  // In microhertz: M * ftw * 1000 / (2^32 * r1), the numerator below 2^84
  // and the quotient below 2^64.
  const detail::u256 made =
      detail::times(detail::times(detail::to_u256(static_cast<std::uint64_t>(b.ddsclk_millihertz)),
                                  static_cast<std::uint64_t>(ftw)),
                    1000);
  // r1 is widened before the shift, which 32 bits could not hold.
  const std::uint64_t micro =
      detail::divide_nearest(made, detail::to_u256(static_cast<std::uint64_t>(r1) << 32)).limb[0];
  const std::string fraction = std::to_string(1'000'000 + micro % 1'000'000);
  return std::to_string(micro / 1'000'000) + "." + fraction.substr(1);
}

std::string unsigned_decimals(detail::u256 units, int decimals) {
  // Eighteen digits at a time from the top limbs down; most values are
  // below 2^64 and take one step.
  std::string digits;
  constexpr std::uint64_t eighteen_digits = 1'000'000'000'000'000'000;
  while (units.limb[1] != 0 || units.limb[2] != 0 || units.limb[3] != 0) {
    const detail::u256_division step = detail::divide(units, detail::to_u256(eighteen_digits));
    // The remainder is padded to eighteen digits, or its leading zeros would vanish between
    // chunks. 2^64 leaves 446744073709551616 here and quotient 18, which goes in front unpadded.
    digits.insert(0, std::to_string(eighteen_digits + step.remainder.limb[0]).substr(1));
    units = step.quotient;
  }
  digits.insert(0, std::to_string(units.limb[0]));
  // At least one digit before the point.
  const auto places = static_cast<std::size_t>(decimals);
  // 5 units at three decimals: "5" is padded to "0005", then becomes "0.005".
  if (digits.size() < places + 1) {
    digits.insert(0, places + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - places, 1, '.');
  return digits;
}

std::string hertz_three_decimals(std::int64_t millihertz) {
  const auto f = static_cast<std::uint64_t>(millihertz);
  return std::to_string(f / 1000) + "." + std::to_string(1000 + f % 1000).substr(1);
}

std::string ratio_decimals(std::uint64_t num, std::uint64_t den, int decimals) {
  // 10^18 still fits 64 bits, hence the limit on decimals. For 2 / 3 to four decimals, 20000 / 3
  // rounds to 6667, written "0.6667".
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) {
    scale *= 10;
  }
  return unsigned_decimals(
      detail::divide_nearest(detail::times(detail::to_u256(num), scale), detail::to_u256(den)),
      decimals);
}

char* write_micro_units(char* out, bool negative, std::uint64_t magnitude) {
  if (negative) {
    *out++ = '-';
  }
  return detail::write_fixed6_parts(
      out, {magnitude / 1'000'000, static_cast<std::uint32_t>(magnitude % 1'000'000)});
}

std::string two_digits_scientific(double x) {
  int exponent = 0;
  // An infinite x would never leave this loop.
  while (x >= 10) {
    x /= 10;
    ++exponent;
  }
  // One decimal, rounded; 9.96 becomes 1.0 of the next power.
  auto tenths = static_cast<std::int64_t>(x * 10 + 0.5);
  // x is below 10 here, so tenths is at most 100 and one step is enough: 9.96 gives 100, then 10,
  // written "1.0e1".
  if (tenths >= 100) {
    tenths /= 10;
    ++exponent;
  }
  std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  return exponent == 0 ? text : text + "e" + std::to_string(exponent);
}

} // namespace synthplan
