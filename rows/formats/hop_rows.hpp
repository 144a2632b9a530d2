#ifndef SYNTHPLAN_ROWS_HOP_ROWS_HPP
#define SYNTHPLAN_ROWS_HOP_ROWS_HPP

// The rows of a hop table: one divider for every value, each value's word,
// and their exact errors as six-decimal texts. Apart from any command.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/settle.hpp>

#include "rows/formats/alias_columns.hpp"
#include "rows/formats/settle_columns.hpp"
#include "rows/formats/spur_columns.hpp"

namespace synthplan {

// A signed number of micro-units.
struct micro_units_value {
  bool negative;
  std::uint64_t magnitude;

  // As a double, the nearest to the six-decimal value (one division of
  // exact doubles).
  double hz() const {
    const double value = static_cast<double>(magnitude) / 1e6;
    return negative ? -value : value;
  }
};

// The row's pllout minus the desired value d (microhertz), exactly, in
// micro-units: the double is m * 2^e, and m * 10^6 * 2^e - d is rounded to
// the nearest micro-unit, an exact tie to even.
micro_units_value exact_error_micro_units(double pllout, std::int64_t desired_microhertz);

// The same, written with six decimals. Returns the end.
char* write_exact_error(char* out, double pllout, std::int64_t desired_microhertz);

// Why there is no table of values (a status other than made or refused)
// on board b at the r1 of search s (null: the board's), in the sweep's
// words; r1_search names how a caller asks for a search over r1 (the
// sweep's --r1-range), for the hint where none was given.
std::string hop_failure_text(hop_status status, const board& b, const search* s,
                             const std::vector<std::int64_t>& values,
                             std::string_view r1_search = "--r1-range");

// One value's exact error, signed: C * n * w * 1000 - D * 2^32 * r1, in
// 128 bits (below 2^116 in magnitude).
struct hop_exact_error {
  bool negative;
  detail::wide magnitude;
};

// (b - a) / (2^32 * r1) micro-units, to nearest, an exact tie to even: how
// far the exact output's step from value a to value b misses the desired
// step. Returns the end of its six-decimal text.
micro_units_value step_error_micro_units(const hop_exact_error& a, const hop_exact_error& b,
                                         std::int32_t r1);
char* write_step_error(char* out, const hop_exact_error& a, const hop_exact_error& b,
                       std::int32_t r1);

// The loop a table's steps settle through, and the tolerance they settle
// to, as every table's settling columns take them.
using hop_settling = settle_loop;

// What a hop table's rows hold beside the plan's columns.
struct hop_row_options {
  bool r1_column = false; // r1 after desired_hz, where a search chose it
  bool in_band = false;
  const spur_columns* spurs = nullptr;
  const alias_columns* aliases = nullptr;
  std::optional<hop_settling> settling; // settle_us, overshoot_hz and relock after step_error_hz
  bool json = false;
};

// The rows of the table: a header line (CSV only) and then one row per
// value, handed to out(text) a row at a time.
class hop_rows {
public:
  hop_rows(const board& b, const hop& head, const hop_row_options& options);

  std::string header() const;
  // Row i of values and words: value d (microhertz) and its word w, the
  // value before (none for the first).
  std::string row(std::int64_t desired_microhertz, std::uint32_t w,
                  std::optional<std::int64_t> previous_microhertz,
                  std::optional<std::uint32_t> previous_w) const;

  // The exact error of value d with word w.
  hop_exact_error exact_error(std::int64_t desired_microhertz, std::uint32_t w) const;

  // The plan a row of value d and word w shows: its ddsout and pllout as
  // the board with the table's r1 makes them.
  plan plan_of(std::int64_t desired_microhertz, std::uint32_t w) const;

private:
  // settle_us, overshoot_hz and relock of the step from word a to b: a hop
  // table reloads no divider, so relock is 0.
  char* write_settling(char* out, std::uint32_t a, std::uint32_t b) const;

  planner board_planner_; // the board with the table's r1, and whether it is the nominal one
  hop head_;
  hop_row_options options_;
  // The settling columns, and the figures of each step size met (a tone
  // table's steps take a few sizes: six and five words for WSPR's).
  std::optional<settle_columns> settle_;
  mutable settle_columns::memo steps_;
};

// The C header of a hop table: the divider once, the words as an array,
// each with its desired value in a comment. name is a C identifier.
// With settling, a comment says the slowest step's settling time.
std::string hop_c_table(const std::vector<std::string_view>& command, std::string_view name,
                        const hop& head, const std::vector<std::int64_t>& desired_microhertz,
                        const std::vector<std::uint32_t>& words,
                        const std::optional<hop_settling>& settling = std::nullopt,
                        std::int64_t clock_millihertz = 0, const std::string& before_end = {});

} // namespace synthplan

#endif
