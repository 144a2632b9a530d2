// SPDX-License-Identifier: MIT
// Calibration: the clock that counter readings of a board's outputs say it
// really has, fitted exactly by least squares.
#ifndef SYNTHPLAN_CALIBRATION_HPP
#define SYNTHPLAN_CALIBRATION_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "board.hpp"
#include "detail/wide_integer.hpp"
#include "nearest.hpp"
#include "ordinary.hpp"

namespace synthplan {

// The clock that counter readings say board b really has, by least squares,
// exactly: reading i is desired[i], planned on b by rule, and the output
// measured for it, measured_microhertz[i] > 0. With D = 2^32 * 1000 * r1,
// plan i's exact output is P = C * n * w / D (C the clock in mHz), and the
// fitted clock is C * k, k = sum M * P / sum P * P, so that C cancels:
//   fitted = D * sum(M * n * w) / (10^6 * sum((n * w)^2)) mHz,
// M in microhertz, rounded to the nearest millihertz, an exact tie to even.
// Every n * w is below 2^63 and M below 2^63, so any number of readings
// fits 256 bits. nullopt for a board that board_check refuses, no
// readings, a desired with no plan, a measured value of 0 or less, or a
// fit beyond 2^63 mHz; the fitted clock is not checked against the bounds.
constexpr std::optional<std::int64_t> fit_clock(const board& b, const std::int32_t* desired,
                                                const std::int64_t* measured_microhertz,
                                                std::size_t count,
                                                plan_rule rule = plan_rule::ordinary) {
  if (!board_check(b) || count == 0) {
    return std::nullopt;
  }
  detail::u256 weighted{}, squares{};
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<plan> p = make_plan(b, desired[i], rule);
    if (!p || measured_microhertz[i] <= 0) {
      return std::nullopt;
    }
    const std::uint64_t made =
        static_cast<std::uint64_t>(p->ndiv) * static_cast<std::uint64_t>(p->ftw);
    weighted =
        detail::plus(weighted, detail::times(detail::to_u256(made),
                                             static_cast<std::uint64_t>(measured_microhertz[i])));
    squares = detail::plus(squares, detail::times(detail::to_u256(made), made));
  }
  const std::uint64_t units = (std::uint64_t{1000} << 32) * static_cast<std::uint64_t>(b.r1); // D
  const detail::u256 fitted =
      detail::divide_nearest(detail::times(weighted, units), detail::times(squares, 1'000'000));
  if (fitted.limb[1] != 0 || fitted.limb[2] != 0 || fitted.limb[3] != 0 ||
      fitted.limb[0] > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(fitted.limb[0]);
}

// The fitted clock of fit_clock, in millihertz, where it and the board's
// other values pass board_check; 0 otherwise.
constexpr std::int64_t calibrated_clock(const board& b, const std::int32_t* desired,
                                        const std::int64_t* measured_microhertz, std::size_t count,
                                        plan_rule rule = plan_rule::ordinary) {
  const std::optional<std::int64_t> fitted =
      fit_clock(b, desired, measured_microhertz, count, rule);
  if (!fitted) {
    return 0;
  }
  board calibrated = b;
  calibrated.ddsclk_millihertz = *fitted;
  return board_check(calibrated) ? *fitted : 0;
}

} // namespace synthplan

#endif
