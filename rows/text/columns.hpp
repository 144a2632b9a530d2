#ifndef SYNTHPLAN_ROWS_TEXT_COLUMNS_HPP
#define SYNTHPLAN_ROWS_TEXT_COLUMNS_HPP

// The columns of a table of plans, named once: the CSV headers, the JSON
// Lines keys and the Python package's array all read them here.
#include <cstddef>
#include <string_view>

namespace synthplan {

// In the order a row holds them: the plan's six, in_band where the band
// check is asked for, the four spur columns of --phase-bits, then the
// alias columns of --harmonics, the last of them with --harmonic-dbc, and
// the three of --settle.
inline constexpr std::string_view column_names[] = {"desired_hz",
                                                    "ndiv",
                                                    "ftw",
                                                    "ddsout_hz",
                                                    "pllout_hz",
                                                    "error_hz",
                                                    "in_band",
                                                    "spur_offset_hz",
                                                    "spur_dbc",
                                                    "loop_spur_offset_hz",
                                                    "loop_spur_dbc",
                                                    "alias_harmonic",
                                                    "alias_offset_hz",
                                                    "loop_alias_dbc",
                                                    "settle_us",
                                                    "overshoot_hz",
                                                    "relock"};
inline constexpr std::size_t plan_column_count = 6;
inline constexpr std::size_t in_band_column = 6;
inline constexpr std::size_t first_spur_column = 7;
inline constexpr std::size_t first_alias_column = 11;
inline constexpr std::size_t loop_alias_column = 13;
inline constexpr std::size_t first_settle_column = 14;
inline constexpr std::size_t column_count = sizeof column_names / sizeof column_names[0];

// Which of the optional columns a table's rows hold.
struct row_columns {
  bool in_band = false;
  bool spurs = false;
  bool aliases = false;
  bool loop_alias = false;
  bool settle = false;

  // Whether column i (an index of column_names) is in the rows.
  constexpr bool holds(std::size_t i) const {
    return i < in_band_column || (i == in_band_column && in_band) ||
           (i >= first_spur_column && i < first_alias_column && spurs) ||
           (i >= first_alias_column && i < loop_alias_column && aliases) ||
           (i == loop_alias_column && loop_alias) || (i >= first_settle_column && settle);
  }
};

// The columns a search adds right after desired_hz: rank (1 for the best)
// where alternatives are asked for, then r1 where the search ranges over it.
inline constexpr std::string_view rank_column_name = "rank";
inline constexpr std::string_view r1_column_name = "r1";
// The last column of a hop table's rows: how far the exact output's step
// from the row before misses the desired step.
inline constexpr std::string_view step_error_column_name = "step_error_hz";
// With a board's layout, after every other column: one column per
// register, named by it, then the registers a step writes.
inline constexpr std::string_view writes_column_name = "writes";

// Whether name is any table's column: a register may not take it.
constexpr bool is_column_name(std::string_view name) {
  for (const std::string_view column : column_names) {
    if (column == name) {
      return true;
    }
  }
  // and the Python package's hop rows' first field.
  return name == rank_column_name || name == r1_column_name || name == step_error_column_name ||
         name == writes_column_name || name == "desired_microhertz";
}

namespace detail {

// A header's text, made at compile time from the names.
struct header_text {
  char text[192] = {};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {text, size}; }
};

// The names of columns first to last (not included), each after a comma
// but the first where leading_comma is false, and a newline where asked.
constexpr header_text header_of(std::size_t first, std::size_t last, bool leading_comma,
                                bool newline) {
  header_text header;
  for (std::size_t i = first; i < last; ++i) {
    if (i != first || leading_comma) {
      header.text[header.size++] = ',';
    }
    for (const char c : column_names[i]) {
      header.text[header.size++] = c;
    }
  }
  if (newline) {
    header.text[header.size++] = '\n';
  }
  return header;
}

inline constexpr header_text csv_header_text = header_of(0, plan_column_count, false, true);
inline constexpr header_text csv_header_in_band_text =
    header_of(0, in_band_column + 1, false, true);
inline constexpr header_text spur_header_text =
    header_of(first_spur_column, first_alias_column, true, false);
inline constexpr header_text alias_header_text =
    header_of(first_alias_column, loop_alias_column, true, false);
inline constexpr header_text loop_alias_header_text =
    header_of(loop_alias_column, first_settle_column, true, false);
inline constexpr header_text settle_header_text =
    header_of(first_settle_column, column_count, true, false);

} // namespace detail

inline constexpr std::string_view csv_header = detail::csv_header_text.view();
// With the band check, a last column: 1 where ddsout is in the board's band.
inline constexpr std::string_view csv_header_in_band = detail::csv_header_in_band_text.view();
// The columns --phase-bits adds, after in_band where both are given.
inline constexpr std::string_view spur_header = detail::spur_header_text.view();
// The columns --harmonics adds, after the spur columns where both are
// given, and the one --harmonic-dbc adds after them.
inline constexpr std::string_view alias_header = detail::alias_header_text.view();
inline constexpr std::string_view loop_alias_header = detail::loop_alias_header_text.view();
// The columns --settle adds, after every other.
inline constexpr std::string_view settle_header = detail::settle_header_text.view();

static_assert(csv_header == "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz\n" &&
                  spur_header == ",spur_offset_hz,spur_dbc,loop_spur_offset_hz,loop_spur_dbc",
              "the headers every table has written since its first version");

} // namespace synthplan

#endif
