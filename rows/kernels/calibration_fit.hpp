#ifndef SYNTHPLAN_ROWS_KERNELS_CALIBRATION_FIT_HPP
#define SYNTHPLAN_ROWS_KERNELS_CALIBRATION_FIT_HPP

// The exact fit of a clock to counter readings, and each reading's residual
// at a clock: the arithmetic the calibration's reader and text share.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <synthplan/detail/wide_integer.hpp>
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

// How the readings were planned: by a rule, or by a search (the nearest
// rule over its r1 range and limits), each reading then with the r1 its
// choice names.
struct readings_planned {
  plan_rule rule = plan_rule::ordinary;
  std::optional<search> searched;

  readings_planned(plan_rule by) : rule(by) {} // NOLINT: a rule is how they were planned
  readings_planned(plan_rule by, std::optional<search> over) : rule(by), searched(over) {}
};

// The setting a reading was planned with: its r1 and n * w (below 2^63).
struct planned_setting {
  std::int32_t r1;
  std::uint64_t made;
};
planned_setting setting_of(const board& b, const readings_planned& rule, std::int32_t desired);

// One reading's residual, exactly: in micro-units, the measured output
// times D against 10^6 * F * a (a = n * w, D = 2^32 * 1000 * r1).
struct reading_residual {
  bool negative;
  detail::u256 gap; // |m * D - 10^6 * F * a|
  detail::u256 fa;  // F * a
  detail::u256 mfa; // 10^6 * F * a
  detail::u256 m;   // the measured output, micro-units
  detail::u256 d;   // D of its r1
};

// Reading's residual at the clock fitted (mHz), for its setting.
reading_residual residual_of(const planned_setting& setting, const calibration_reading& reading,
                             std::uint64_t fitted);

// Why readings fit no clock: none below 2^63 mHz, or (readings of a search)
// their r1 values' least common multiple reaches 2^64.
enum class fit_fault { none, no_clock, divisors_too_far_apart };

// A fit: the clock in millihertz where there is one, else why not, and for
// divisors_too_far_apart the index of the reading whose r1 takes the least
// common multiple to 2^64 or more, and its r1.
struct clock_fit {
  fit_fault fault = fit_fault::none;
  std::int64_t millihertz = 0;
  std::size_t reading = 0;
  std::int32_t r1 = 0; // that reading's
};

// The clock that readings planned on b by rule fit in least squares,
// rounded to the nearest millihertz (a tie to even); not checked against
// the board's bounds. Readings of a search, whose outputs are
// C * n * w / (2^32 * 1000 * r1) with r1 their own, are fitted exactly over
// L, the least common multiple of their r1, below 2^64.
clock_fit fit_exactly(const board& b, const readings_planned& rule,
                      const std::vector<calibration_reading>& readings);

} // namespace synthplan

#endif
