#ifndef SYNTHPLAN_ROWS_FORMATS_CALIBRATION_TEXT_HPP
#define SYNTHPLAN_ROWS_FORMATS_CALIBRATION_TEXT_HPP

// What a calibration writes: the fitted clock and each reading's residual
// as rows, the fit's summary line and warnings, and the offset's bound.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <synthplan/plan.hpp>

#include "rows/kernels/calibration_fit.hpp"

namespace synthplan {

// A reading's row: its desired frequency and the measured, expected,
// residual_hz and residual_ppb columns, each as calibration_text writes it.
struct calibration_row {
  std::int32_t desired;
  std::string measured_hz, expected_hz, residual_hz, residual_ppb;
};

// The rows of readings planned on b by rule at the fitted clock, one a
// reading, in their order. The readings each have a plan on b.
std::vector<calibration_row> calibration_rows(const board& b, const readings_planned& rule,
                                              const std::vector<calibration_reading>& readings,
                                              std::int64_t fitted_millihertz);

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

} // namespace synthplan

#endif
