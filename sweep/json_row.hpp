#ifndef SYNTHPLAN_SWEEP_JSON_ROW_HPP
#define SYNTHPLAN_SWEEP_JSON_ROW_HPP

#include <cstddef>

#include "sweep/csv_row.hpp"

namespace synthplan {

// The keys of a JSON Lines row, in the CSV header's order, and the longest
// row: a CSV row's fields, its keys and their quotes, colons, braces and
// "false" for the band check.
inline constexpr int json_row_max = csv_row_max + 96;

// Writes a CSV row (text to end, ending in its newline, as write_csv_row
// and --in-band make it) as one JSON object on one line: the same numbers
// as they stand, in_band as true or false. out must have room for
// json_row_max characters; returns the end.
char* write_json_row(char* out, const char* csv, const char* csv_end);

// The most that one row of any format takes.
inline constexpr int row_max = json_row_max;

} // namespace synthplan

#endif
