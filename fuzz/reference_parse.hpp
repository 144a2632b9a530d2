#ifndef SYNTHPLAN_FUZZ_REFERENCE_PARSE_HPP
#define SYNTHPLAN_FUZZ_REFERENCE_PARSE_HPP

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace synthplan::fuzz {

// The argument rules read as plainly as possible, to check parse_desired
// against: the significant digits decide the magnitude, clamped at the end.
inline std::int64_t reference_parse(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
  if (i == std::string_view::npos) {
    return 0;
  }
  const bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') {
    ++i;
  }
  const std::size_t end = std::min(text.find_first_not_of("0123456789", i), text.size());
  const std::string_view digits = text.substr(i, end - i);
  const std::size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
  const std::string_view kept = digits.substr(significant);
  std::int64_t magnitude = 0;
  if (kept.size() > 12) {
    magnitude = 999'999'999'999; // beyond either end of the 32-bit range
  } else {
    for (const char c : kept) {
      magnitude = magnitude * 10 + (c - '0');
    }
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, value));
}

} // namespace synthplan::fuzz

#endif
