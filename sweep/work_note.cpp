/*
 * Builds one-line notes on how much work a search will take and returns them as strings, leaving
 * the printing to the caller.
 */
#include "sweep/work_note.hpp"

#include "rows/text/numbers.hpp"

namespace synthplan {

std::string search_work_note(double per_row, double rows) {
  const double total = per_row * rows;
  // Negated so that a NaN total gives no note either; 4e9 settings over 5 rows make 2e10 and get
  // one.
  if (!(total > large_work_settings)) {
    return {};
  }
  std::string note =
      "note: the search weighs up to about " + two_digits_scientific(per_row) + " settings a row";
  if (rows > 1) {
    note += ", up to about " + two_digits_scientific(total) + " in all";
  }
  return note + "; a narrower --r1-range weighs fewer";
}

// Tests no threshold itself, so the caller decides when the note is due.
std::string list_work_note(double so_far, double per_row, std::uint64_t line) {
  return "note: the search has weighed up to about " + two_digits_scientific(so_far) +
         " settings by line " + std::to_string(line) + ", up to about " +
         two_digits_scientific(per_row) + " a row; a narrower --r1-range weighs fewer";
}

std::string hop_work_note(double settings) {
  if (!(settings > large_work_settings)) {
    return {};
  }
  return "note: the table weighs up to about " + two_digits_scientific(settings) +
         " settings; a narrower --r1-range weighs fewer";
}

} // namespace synthplan
