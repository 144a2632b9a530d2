#include "rows/formats/calibration_text.hpp"

#include <cstddef>

#include "rows/text/numbers.hpp"

namespace synthplan {

namespace {

// A signed exact value, magnitude over divisor, as six decimals of micro-
// units: the magnitude already times 10^6, rounded to the nearest unit, a
// tie to even; 0.000000 has no sign. Every digit of the quotient is
// written: a residual of a reading far from its plan is beyond 2^64
// micro-units (the measured value's 2^32 Hz against a plan's few hertz).
std::string six_decimals(bool negative, const detail::u256& magnitude,
                         const detail::u256& divisor) {
  const detail::u256 units = detail::divide_nearest(magnitude, divisor);
  return (negative && !detail::is_zero(units) ? "-" : "") + unsigned_decimals(units, 6);
}

// A signed value, magnitude over divisor with the magnitude already times
// 10^3, to three decimals, its sign always written ("+0.000", "-0.000"
// for a value that rounds to 0 from below): the summary's offsets.
std::string signed_three_decimals(bool negative, const detail::u256& magnitude,
                                  const detail::u256& divisor) {
  return (negative ? "-" : "+") + unsigned_decimals(detail::divide_nearest(magnitude, divisor), 3);
}

} // namespace

std::vector<calibration_row> calibration_rows(const board& b, const readings_planned& rule,
                                              const std::vector<calibration_reading>& readings,
                                              std::int64_t fitted_millihertz) {
  // Plan i's exact output at the fitted clock is F * a / D Hz. In micro-
  // units: expected = F * a * 10^6 / D; residual = (m * D - 10^6 * F * a)
  // / D; in ppb, 10^9 * residual / expected = 10^9 * (m * D - 10^6 * F *
  // a) / (F * a) micro-ppb.
  std::vector<calibration_row> rows;
  rows.reserve(readings.size());
  for (const calibration_reading& reading : readings) {
    const reading_residual r = residual_of(setting_of(b, rule, reading.desired), reading,
                                           static_cast<std::uint64_t>(fitted_millihertz));
    rows.push_back({reading.desired, six_decimals(false, r.m, detail::to_u256(1)),
                    six_decimals(false, r.mfa, r.d), six_decimals(r.negative, r.gap, r.d),
                    six_decimals(r.negative, detail::times(r.gap, 1'000'000'000), r.fa)});
  }
  return rows;
}

std::string calibration_text(const board& b, const readings_planned& rule,
                             const std::vector<calibration_reading>& readings,
                             std::int64_t fitted_millihertz) {
  std::string text = "--clock " + hertz_three_decimals(fitted_millihertz) + "\n";
  text += "desired_hz,measured_hz,expected_hz,residual_hz,residual_ppb\n";
  for (const calibration_row& row : calibration_rows(b, rule, readings, fitted_millihertz)) {
    text += std::to_string(row.desired) + "," + row.measured_hz + "," + row.expected_hz + "," +
            row.residual_hz + "," + row.residual_ppb + "\n";
  }
  return text;
}

namespace {

// A fitted clock F against the board's B: |F - B| and B, and whether F is
// below B.
struct clock_gap {
  bool slow;
  detail::u256 gap, clock;
};

clock_gap gap_of(const board& b, std::int64_t fitted_millihertz) {
  const std::int64_t board_clock = b.ddsclk_millihertz;
  const bool slow = fitted_millihertz < board_clock;
  return {slow,
          detail::to_u256(static_cast<std::uint64_t>(slow ? board_clock - fitted_millihertz
                                                          : fitted_millihertz - board_clock)),
          detail::to_u256(static_cast<std::uint64_t>(board_clock))};
}

} // namespace

clock_offset offset_of(const board& b, std::int64_t fitted_millihertz) {
  // (F - B) / B in 0.001 ppm and 0.001 ppb, each |F - B| * 10^9 or 10^12
  // over B; more than 1000 ppm where 1000 * |F - B| > B.
  const clock_gap g = gap_of(b, fitted_millihertz);
  return {signed_three_decimals(g.slow, detail::times(g.gap, 1'000'000'000), g.clock),
          signed_three_decimals(g.slow, detail::times(g.gap, 1'000'000'000'000), g.clock),
          detail::is_less(g.clock, detail::times(g.gap, 1000))};
}

fit_summary summarize_fit(const board& b, const readings_planned& rule,
                          const std::vector<calibration_reading>& readings,
                          std::int64_t fitted_millihertz, std::string_view name) {
  const auto fitted = static_cast<std::uint64_t>(fitted_millihertz);
  // The worst residual: the largest gap / (F * a), the first of equals (D
  // cancels from the share, whatever each reading's r1); gap_i * fa_j
  // against gap_j * fa_i, each below 2^230.
  std::size_t worst = 0;
  reading_residual worst_residual =
      residual_of(setting_of(b, rule, readings[0].desired), readings[0], fitted);
  for (std::size_t i = 1; i < readings.size(); ++i) {
    const reading_residual r =
        residual_of(setting_of(b, rule, readings[i].desired), readings[i], fitted);
    if (detail::is_less(detail::times(worst_residual.gap, r.fa),
                        detail::times(r.gap, worst_residual.fa))) {
      worst = i;
      worst_residual = r;
    }
  }
  const calibration_reading& at = readings[worst];
  const std::int64_t board_clock = b.ddsclk_millihertz;
  const clock_offset offset = offset_of(b, fitted_millihertz);
  fit_summary summary;
  summary.line =
      "fitted clock " + hertz_three_decimals(fitted_millihertz) + " Hz, " + offset.ppm + " ppm (" +
      offset.ppb + " ppb) from the board's " + hertz_three_decimals(board_clock) +
      " Hz; worst residual " +
      six_decimals(worst_residual.negative, worst_residual.gap, worst_residual.d) + " Hz (" +
      signed_three_decimals(worst_residual.negative, detail::times(worst_residual.gap, 1'000'000),
                            worst_residual.fa) +
      " ppb) at " + std::to_string(at.desired) + " Hz";
  // A residual above 1 ppm (1000 ppb, 1000 * gap / (F * a)): gap > F * a.
  const std::string largest = "the largest residual is line " + std::to_string(at.line) + " of " +
                              std::string(name) + ", at " + std::to_string(at.desired) + " Hz";
  if (offset.beyond_1000_ppm) {
    summary.warnings.push_back("warning: the fitted clock is more than 1000 ppm from the "
                               "board's: a reading may be of another frequency (" +
                               largest + ")");
  }
  if (detail::is_less(worst_residual.fa, worst_residual.gap)) {
    summary.warnings.push_back(
        "warning: line " + std::to_string(at.line) + " of " + std::string(name) +
        ", the reading at " + std::to_string(at.desired) + " Hz, is " +
        unsigned_decimals(
            detail::divide_nearest(detail::times(worst_residual.gap, 1000), worst_residual.fa), 3) +
        " ppm from its plan at the fitted clock, more than 1 ppm: it may be of another "
        "frequency");
  }
  return summary;
}

std::string offset_fault(const board& b, std::int64_t fitted_millihertz,
                         std::int64_t max_milli_ppm) {
  // |F - B| / B > X / 10^9 (X in 0.001 ppm): |F - B| * 10^9 > X * B.
  const clock_gap g = gap_of(b, fitted_millihertz);
  if (!detail::is_less(detail::times(g.clock, static_cast<std::uint64_t>(max_milli_ppm)),
                       detail::times(g.gap, 1'000'000'000))) {
    return {};
  }
  return "the fitted clock, " + hertz_three_decimals(fitted_millihertz) + " Hz, is " +
         offset_of(b, fitted_millihertz).ppm + " ppm from the board's " +
         hertz_three_decimals(b.ddsclk_millihertz) + " Hz, more than --max-offset-ppm " +
         unsigned_decimals(detail::to_u256(static_cast<std::uint64_t>(max_milli_ppm)), 3);
}

} // namespace synthplan
