#ifndef SYNTHPLAN_ROWS_CALIBRATION_HPP
#define SYNTHPLAN_ROWS_CALIBRATION_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

namespace synthplan {

// One counter reading: the desired frequency that was planned, and the
// output measured for it, in microhertz.
struct calibration_reading {
  std::int32_t desired;
  std::int64_t measured_microhertz;
  std::uint64_t line = 0; // of its file, from 1; 0 for a reading of no file
};

// The readings of a calibration file, or what is wrong with it.
struct calibration_readings {
  std::vector<calibration_reading> readings;
  std::string error; // "NAME:LINE: ...", or "NAME has no readings"; "" for none
};

// Reads "DESIRED MEASURED" a line, the two separated by any run of spaces,
// tabs, commas or semicolons (a spreadsheet's CSV), which may end the line
// too: DESIRED plain decimal digits with a plan on b, MEASURED hertz with up
// to six decimals, above 0 and at most 4294967295.999999; the decimal mark
// is the point, and quotes are not read. The first line that is not a
// comment or blank is a header, and skipped, where it holds no digit.
// Blank lines, "#" comments, a byte-order mark and CR LF are taken as
// --list takes them. name is the file as messages show it.
calibration_readings read_calibration(std::string_view text, std::string_view name, const board& b);

// How the readings were planned: by a rule, or by a search (the nearest
// rule over its r1 range and limits), each reading then with the r1 its
// choice names.
struct readings_planned {
  plan_rule rule = plan_rule::ordinary;
  std::optional<search> searched;

  readings_planned(plan_rule by) : rule(by) {} // NOLINT: a rule is how they were planned
  readings_planned(plan_rule by, std::optional<search> over) : rule(by), searched(over) {}
};

// What synthplan-sweep --calibrate writes for readings planned on b by
// rule and the fitted clock: "--clock HZ.ddd", the header, and a row a
// reading of desired_hz, measured_hz, expected_hz, residual_hz and
// residual_ppb, each with six decimals correctly rounded from the exact
// value (a tie to even, and 0.000000 with no sign for a value that rounds
// to 0). The readings each have a plan on b.
std::string calibration_text(const board& b, const readings_planned& rule,
                             const std::vector<calibration_reading>& readings,
                             std::int64_t fitted_millihertz);

// A fitted clock's offset from b's, (F - B) / B, in ppm and in ppb, each
// with three decimals correctly rounded and its sign always written
// ("+0.002", "-0.000" for a value that rounds to 0 from below).
struct clock_offset {
  std::string ppm, ppb;
  bool beyond_1000_ppm;
};
clock_offset offset_of(const board& b, std::int64_t fitted_millihertz);

// What a fit says of itself on standard error: one line, "fitted clock F
// Hz, +X ppm (+Y ppb) from the board's B Hz; worst residual R Hz (P ppb) at
// D Hz" (the worst the largest |residual_ppb|, the first of equals), and a
// warning where the clock is more than 1000 ppm from the board's or the
// worst residual above 1 ppm, either of which a reading of another
// frequency makes. Each without the program's name or a newline; name is
// the file as messages show it.
struct fit_summary {
  std::string line;
  std::vector<std::string> warnings;
};
fit_summary summarize_fit(const board& b, const readings_planned& rule,
                          const std::vector<calibration_reading>& readings,
                          std::int64_t fitted_millihertz, std::string_view name);

// Why a fitted clock is refused for being more than max_milli_ppm thousandths
// of a ppm from b's, in words naming both and the bound; "" where it is
// within.
std::string offset_fault(const board& b, std::int64_t fitted_millihertz,
                         std::int64_t max_milli_ppm);

// The clock in millihertz that readings planned on b by rule fit, into
// *fitted: "", or why there is none (no clock below 2^63 mHz fits, or
// fitted_clock_fault's reason), without the readings' name. The one fit of
// the command, the page and the Python package. Readings of a search, whose
// outputs are C * n * w / (2^32 * 1000 * r1) with r1 their own, are fitted
// exactly over L, the least common multiple of their r1, at most 2^32.
std::string fit_readings(const board& b, const readings_planned& rule,
                         const std::vector<calibration_reading>& readings, std::int64_t& fitted);

// Why a fitted clock is refused with b's other values, naming the fitted
// clock and the bound it breaks; "" where it is taken.
std::string fitted_clock_fault(const board& b, std::int64_t fitted_millihertz);

// A magnitude in units of 10^-decimals, every digit of it, with the point
// (the exact texts of the fit, and of a hop table's ratios).
std::string unsigned_decimals(detail::u256 units, int decimals);

} // namespace synthplan

#endif
