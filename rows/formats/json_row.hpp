#ifndef SYNTHPLAN_ROWS_JSON_ROW_HPP
#define SYNTHPLAN_ROWS_JSON_ROW_HPP

#include <cstddef>

#include "rows/formats/csv_row.hpp"
#include "rows/formats/load_columns.hpp"

namespace synthplan {

// The longest JSON Lines row: a CSV row's fields, its fourteen keys and
// their quotes, colons, braces, "false" for the band check and "null" for
// each missing spur or alias.
inline constexpr int json_row_max = csv_row_max + 256;

// Writes a CSV row (text to end, ending in its newline, as write_csv_row,
// --in-band and --phase-bits make it) as one JSON object on one line: the
// same numbers as they stand, in_band (where with_in_band says the row has
// it) as true or false, an empty spur field as null. out must have room for
// json_row_max characters; returns the end.
char* write_json_row(char* out, const char* csv, const char* csv_end, bool with_in_band);

// The same for rows that hold the optional columns columns says.
char* write_json_row(char* out, const char* csv, const char* csv_end, const row_columns& columns);

// The most a search's two columns add to a row: "\"rank\":100,\"r1\":65535,".
inline constexpr int search_columns_max = 32;

// The most that one row of any format takes without a layout's columns,
// and with them.
inline constexpr int row_max = json_row_max + search_columns_max;
inline constexpr int loaded_row_max = row_max + load_columns_max;

} // namespace synthplan

#endif
