// SPDX-License-Identifier: MIT
// The plan's texts: the six-decimal writer every row and report uses, and
// the message for a desired below a board's lowest plan.
#ifndef SYNTHPLAN_TEXT_HPP
#define SYNTHPLAN_TEXT_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "export.h"
#include "ordinary.hpp"

namespace synthplan {

// Longest text that write_fixed6 can produce: a sign, the 309 integer digits
// of the largest double, the point and six decimals.
inline constexpr int fixed6_max = 317;

// Writes value in fixed point with exactly six decimals, as "%.6f" does in
// the C locale: correctly rounded, an exact tie to even, "." as the decimal
// mark, no grouping, no exponent; "inf" and "nan" with their sign. The same
// text on every platform and in every locale, in 64-bit integer arithmetic.
// out must have room for fixed6_max characters; returns the end of the text
// written.
SYNTHPLAN_API char* write_fixed6(char* out, double value);

// Longest text of write_no_plan_message: its words and ten digits.
inline constexpr int no_plan_message_max = 34;

// Writes "no plan exists below N Hz", N the smallest desired with a plan on
// board b (lowest_desired_of), which passes board_check: what the commands
// and the page say of a desired below it. Returns the end of the text; no
// NUL is written.
constexpr char* write_no_plan_message(char* out, const board& b) {
  constexpr char words[] = "no plan exists below ";
  for (const char* c = words; *c != '\0'; ++c) {
    *out++ = *c;
  }
  char digits[10] = {};
  int count = 0;
  for (std::int32_t n = lowest_desired_of(b); n > 0 || count == 0; n /= 10) {
    digits[count++] = static_cast<char>('0' + n % 10);
  }
  while (count > 0) {
    *out++ = digits[--count];
  }
  *out++ = ' ';
  *out++ = 'H';
  *out++ = 'z';
  return out;
}

// The message for the nominal board.
inline constexpr char no_plan_message[] = "no plan exists below 462813 Hz";

namespace detail {
// Whether text, ended by a NUL, is the no-plan message of board b.
constexpr bool is_no_plan_message(const char* text, const board& b) {
  char message[no_plan_message_max] = {};
  const char* end = write_no_plan_message(message, b);
  const char* c = message;
  for (; c != end; ++c, ++text) {
    if (*text != *c) {
      return false;
    }
  }
  return *text == '\0';
}

// Whether text holds the decimal digits of value: a usage that names a
// limit is checked against the constant it names.
constexpr bool names_number(std::string_view text, std::int32_t value) {
  char digits[10] = {};
  int count = 0;
  for (; value > 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  for (std::size_t at = 0; at + static_cast<std::size_t>(count) <= text.size(); ++at) {
    int i = 0;
    while (i < count && text[at + static_cast<std::size_t>(i)] == digits[count - 1 - i]) {
      ++i;
    }
    if (i == count) {
      return true;
    }
  }
  return false;
}
} // namespace detail

static_assert(detail::is_no_plan_message(no_plan_message, nominal_board),
              "no_plan_message is the nominal board's message");

} // namespace synthplan

#endif
