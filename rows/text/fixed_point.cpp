/*
 * Reads a decimal text into a scaled integer without passing through floating point, so no digit
 * is lost. Shape is checked first, then decimals, then integer digits, and the first failure is
 * the fault told.
 */
#include "rows/text/fixed_point.hpp"

namespace synthplan {

fixed_point_number fixed_point(std::string_view text, int decimals, int integer_digits,
                               bool negative_allowed) {
  fixed_point_number result;
  // Where a sign is not allowed, the "-" stays in the text and fails the digit test.
  const bool negative = negative_allowed && !text.empty() && text[0] == '-';
  text.remove_prefix(negative ? 1 : 0);
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto all_digits = [](std::string_view part) {
    for (const char c : part) {
      if (c < '0' || c > '9') {
        return false;
      }
    }
    return true;
  };
  if (whole.empty() || !all_digits(whole) || !all_digits(fraction) ||
      (point != std::string_view::npos && fraction.empty())) {
    result.fault = fixed_point_fault::not_a_number;
    return result;
  }
  if (fraction.size() > static_cast<std::size_t>(decimals)) {
    result.fault = fixed_point_fault::too_many_decimals;
    return result;
  }
  // Keeps the last digit, so "000" is still 0.
  while (whole.size() > 1 && whole[0] == '0') {
    whole.remove_prefix(1);
  }
  if (whole.size() > static_cast<std::size_t>(integer_digits)) {
    result.fault = fixed_point_fault::too_many_digits;
    return result;
  }
  std::int64_t units = 0;
  for (const char c : whole) {
    units = units * 10 + (c - '0');
  }
  // Missing decimals count as zeros: "12.5" with 3 decimals goes 12, 125, 1250, 12500.
  for (int i = 0; i < decimals; ++i) {
    units = units * 10 + (static_cast<std::size_t>(i) < fraction.size() ? fraction[i] - '0' : 0);
  }
  result.units = negative ? -units : units;
  return result;
}

} // namespace synthplan
