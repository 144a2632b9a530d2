#ifndef SYNTHPLAN_SWEEP_C_TABLE_HPP
#define SYNTHPLAN_SWEEP_C_TABLE_HPP

#include <string>
#include <string_view>
#include <vector>

#include <synthplan/plan.hpp>

namespace synthplan {

// The plans as a C99 header that firmware includes:
//   static const struct synthplan_row { int32_t desired_hz; int32_t ndiv;
//   uint32_t ftw; } synthplan_rows[] = { ... };

// Everything before the first row: a comment with the command that made the
// table, the include guard, <stdint.h> and the start of the array. Each
// argument is shown with anything but plain printable characters as '?', so
// no file name can end the comment.
std::string c_table_start(const std::vector<std::string_view>& command);

// Longest row write_c_row can produce.
inline constexpr int c_row_max = 48;

// Writes one row of the array, newline included; out must have room for
// c_row_max characters. Returns the end.
char* write_c_row(char* out, const plan& p);

// Everything after the last row.
inline constexpr std::string_view c_table_end = "};\n\n#endif\n";

} // namespace synthplan

#endif
