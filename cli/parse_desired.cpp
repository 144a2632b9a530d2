#include "cli/parse_desired.hpp"

#include <algorithm>
#include <cstddef>

namespace synthplan {

namespace {

constexpr bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::int32_t parse_desired(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The magnitude stops growing at 2^31, the largest any result needs, so a
  // thousand digits cannot overflow it.
  constexpr std::int64_t magnitude_cap = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    magnitude = std::min(magnitude_cap, magnitude * 10 + (text[i] - '0'));
  }
  if (negative) {
    return static_cast<std::int32_t>(-magnitude);
  }
  return static_cast<std::int32_t>(std::min(magnitude, magnitude_cap - 1));
}

} // namespace synthplan
