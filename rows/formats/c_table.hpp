#ifndef SYNTHPLAN_ROWS_C_TABLE_HPP
#define SYNTHPLAN_ROWS_C_TABLE_HPP

#include <string>
#include <string_view>
#include <vector>

#include <synthplan/plan.hpp>

#include "rows/text/c_names.hpp" // c_name_fault, which names a table

namespace synthplan {

// The table's name unless the command names another.
inline constexpr std::string_view default_table_name = "synthplan_rows";
// A hop table's, whose macros and array take the name with _R1, _NDIV,
// _ftw and _COUNT.
inline constexpr std::string_view default_hop_name = "synthplan_hop";

// The plans as a C99 header that firmware includes, NAME being the table's
// name:
//   struct synthplan_row { int32_t desired_hz; int32_t ndiv; uint32_t ftw; };
//   static const struct synthplan_row NAME[] = { ... };
//   #define NAME_COUNT (sizeof NAME / sizeof NAME[0])
// under the include guard SYNTHPLAN_TABLE_NAME_H, both macros keeping
// NAME's case (SYNTHPLAN_ROWS_COUNT and SYNTHPLAN_ROWS_H for the default
// table). The row type has a guard of its own, so tables of any two names
// can be included into one file.

// "/* COMMAND */\n": the command that made a table, each argument after a
// space, with anything but plain printable characters (letters, digits and
// -_.,:=+/@%) shown as '?', so no file name can end the comment.
std::string c_command_comment(const std::vector<std::string_view>& command);

// Everything before the first row: a comment with the command that made the
// table, the include guard, <stdint.h>, the row type and the start of the
// array. Each argument is shown with anything but plain printable characters
// as '?', so no file name can end the comment. name is a C identifier.
// With r1_rows, the rows of a search over r1, each naming its own:
//   struct synthplan_r1_row { int32_t desired_hz; int32_t r1; int32_t ndiv; uint32_t ftw; };
// under its own guard, SYNTHPLAN_R1_ROW_DEFINED.
// With load_types (a layout's, which define struct NAME_load where
// loaded_rows), each row holds its load words after its plan:
//   struct NAME_load_row { int32_t desired_hz; [int32_t r1;] int32_t ndiv;
//                          uint32_t ftw; struct NAME_load load; };
std::string c_table_start(const std::vector<std::string_view>& command, std::string_view name,
                          bool r1_rows = false, std::string_view load_types = {},
                          bool loaded_rows = false);

// Longest row write_c_row or write_c_r1_row can produce.
inline constexpr int c_row_max = 49 + 12;

// Writes one row of the array, newline included; out must have room for
// c_row_max characters. Returns the end.
char* write_c_row(char* out, const plan& p);

// The same with the row's r1 after desired_hz, for a synthplan_r1_row.
char* write_c_r1_row(char* out, std::int32_t r1, const plan& p);

// Everything after the last row: the end of the array, the count and the
// end of the include guard.
std::string c_table_end(std::string_view name);

} // namespace synthplan

#endif
