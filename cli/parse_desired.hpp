#ifndef SYNTHPLAN_CLI_PARSE_DESIRED_HPP
#define SYNTHPLAN_CLI_PARSE_DESIRED_HPP

#include <cstdint>
#include <string_view>

namespace synthplan {

// Reads the desired frequency from a command-line argument, leniently:
// leading white space (space, \t, \n, \v, \f, \r) is skipped; one "+" or "-"
// may follow; then decimal digits are read up to the first non-digit, and the
// rest is ignored. No digits read as 0. A value beyond the signed 32-bit
// range saturates to its nearest end. Defined for any bytes of any length.
std::int32_t parse_desired(std::string_view text);

} // namespace synthplan

#endif
