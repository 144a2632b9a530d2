#ifndef SYNTHPLAN_ROWS_OPTIONS_CALIBRATION_HPP
#define SYNTHPLAN_ROWS_OPTIONS_CALIBRATION_HPP

// A calibration's counter readings as --calibrate and the page read them,
// and the clock they fit, checked as a board's clock is.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <synthplan/plan.hpp>

#include "rows/kernels/calibration_fit.hpp"

namespace synthplan {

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

// A measured output as a reading holds it: hertz with up to six decimals,
// above 0 and at most 4294967295.999999, as microhertz into *microhertz;
// "" or why not ("not a number", "more than 6 decimals", "a measured value
// above 4294967295.999999 Hz", "a measured value of 0"), for the caller to
// say where.
std::string read_measured(std::string_view text, std::int64_t& microhertz);

// The clock in millihertz that readings planned on b by rule fit, into
// *fitted: "", or why there is none (no clock below 2^63 mHz fits, or
// fitted_clock_fault's reason), without the readings' name. The one fit of
// the command, the page and the Python package. Readings of a search, whose
// outputs are C * n * w / (2^32 * 1000 * r1) with r1 their own, are fitted
// exactly over L, the least common multiple of their r1, below 2^64; the
// reading whose r1 takes L past that is named.
std::string fit_readings(const board& b, const readings_planned& rule,
                         const std::vector<calibration_reading>& readings, std::int64_t& fitted);

// Why a fitted clock is refused with b's other values, naming the fitted
// clock and the bound it breaks; "" where it is taken.
std::string fitted_clock_fault(const board& b, std::int64_t fitted_millihertz);

} // namespace synthplan

#endif
