#ifndef SYNTHPLAN_ROWS_TEXT_NUMBERS_HPP
#define SYNTHPLAN_ROWS_TEXT_NUMBERS_HPP

// The number readers and writers of the options, messages and rows: every
// one exact, none locale-dependent, none through a stream.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <synthplan/detail/wide_integer.hpp>
#include <synthplan/plan.hpp>

#include "rows/text/fixed_point.hpp"

namespace synthplan {

// Plain decimal digits, at least one. Values past 10^15 stop growing: that
// is beyond every limit checked, so they are rejected or clamped all the
// same.
std::optional<std::int64_t> plain_number(std::string_view text);

// An optionally signed ("+" or "-") plain number, its magnitude capped as
// plain_number's.
std::optional<std::int64_t> signed_number(std::string_view text);

// Hertz with up to three decimals, as millihertz; past 10^12 Hz the value
// stops growing.
std::optional<std::int64_t> clock_millihertz(std::string_view text);

// Millihertz as hertz, with three decimals where it is not whole:
// "1000000", "4294967295.999".
std::string hertz_text(std::int64_t millihertz);

// "A:B", each side a fixed-point number as fixed_point reads it (no sign),
// in units of 10^-decimals. Or why not.
struct range_value {
  std::int64_t low = 0, high = 0;
  fixed_point_fault fault = fixed_point_fault::none;
};
range_value range_of(std::string_view text, int decimals, int integer_digits);

// A double with up to six decimals, the trailing zeros (and a bare point)
// left out: a limit's value as the user wrote it.
std::string short_decimal(double value);

// The phase detector's frequency of word ftw with r1 on board b (which
// passes board_check with that r1), exactly C * ftw / (2^32 * 1000 * r1) Hz,
// with six decimals correctly rounded (a tie to even): what no row holds.
std::string pfd_text(const board& b, std::int32_t r1, std::int64_t ftw);

// A magnitude in units of 10^-decimals, every digit of it, with the point
// (the exact texts of the fit, and of a hop table's ratios).
std::string unsigned_decimals(detail::u256 units, int decimals);

// Millihertz as hertz with its three decimals, always: "80000000.160".
std::string hertz_three_decimals(std::int64_t millihertz);

// num / den (den above 0) to the given decimals (at most 18), exactly, the
// last rounded to the nearest, a tie to even.
std::string ratio_decimals(std::uint64_t num, std::uint64_t den, int decimals);

// x micro-units with six decimals, "-" before a negative value (and before
// "-0.000000" where the exact value below rounds to 0, as "%.6f" writes a
// small negative double). Returns the end.
char* write_micro_units(char* out, bool negative, std::uint64_t magnitude);

// A large count to two significant digits, as "4.4e9" (x at least 1 and
// finite; below 10, its digits with one decimal: "2.0"): what a run's
// estimate of its work says.
std::string two_digits_scientific(double x);

} // namespace synthplan

#endif
