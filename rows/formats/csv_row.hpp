#ifndef SYNTHPLAN_ROWS_CSV_ROW_HPP
#define SYNTHPLAN_ROWS_CSV_ROW_HPP

#include <string_view>

#include <synthplan/plan.hpp>

#include "rows/formats/alias_columns.hpp"
#include "rows/formats/settle_columns.hpp"
#include "rows/formats/spur_columns.hpp"
#include "rows/text/columns.hpp"

namespace synthplan {

// Longest row the writers here can produce: three integers of at most
// twenty characters, three six-decimal numbers, five commas, the newline,
// room for ",1" of the band check, the spur, alias and settling columns.
inline constexpr int csv_row_max =
    3 * 20 + 3 * fixed6_max + 6 + 2 + spur_columns_max + alias_columns_max + settle_columns_max;

// Writes one CSV row of a plan, newline included: desired_hz, ndiv and ftw
// as integers, then ddsout, pllout and pllout - desired with six decimals.
// out must have room for csv_row_max characters; returns the end.
// For the nominal 80 MHz clock, whose ddsout is a multiple of 2^-22 Hz.
char* write_csv_row(char* out, const plan& p);

// The same row for a plan of any board.
char* write_board_csv_row(char* out, const plan& p);

// The row of plan p on the planner's board: on the nominal board its
// ddsout's digits straight from its word.
inline char* write_csv_row(const planner& board_planner, char* out, const plan& p) {
  return board_planner.nominal() ? write_csv_row(out, p) : write_board_csv_row(out, p);
}

} // namespace synthplan

#endif
