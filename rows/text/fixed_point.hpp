#ifndef SYNTHPLAN_ROWS_FIXED_POINT_HPP
#define SYNTHPLAN_ROWS_FIXED_POINT_HPP

#include <cstdint>
#include <string_view>

namespace synthplan {

// Why a text is not a fixed-point number.
enum class fixed_point_fault {
  none,
  not_a_number,      // empty, a byte other than a digit, a lone point
  too_many_decimals, // digits, but more decimals than the reader takes
  too_many_digits    // more integer digits than the reader takes, leading zeros aside
};

struct fixed_point_number {
  std::int64_t units = 0; // the value times 10^decimals, exactly
  fixed_point_fault fault = fixed_point_fault::none;
};

// [-]DIGITS[.DECIMALS], the "-" only where negative_allowed: at least one
// digit before the point, and after a point at least one and at most
// decimals of them; leading zeros count as nothing, so "0000000001" is 1,
// and past them at most integer_digits digits. decimals + integer_digits
// is at most 18, so the units fit in 64 bits.
fixed_point_number fixed_point(std::string_view text, int decimals, int integer_digits,
                               bool negative_allowed);

} // namespace synthplan

#endif
