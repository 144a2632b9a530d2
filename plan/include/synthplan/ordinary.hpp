// SPDX-License-Identifier: MIT
// The ordinary rule: the divider that puts the tuning word at or above the
// board's floor, and the plan it makes, on the nominal board and on any
// other.
#ifndef SYNTHPLAN_ORDINARY_HPP
#define SYNTHPLAN_ORDINARY_HPP

#include <cstdint>
#include <limits>
#include <optional>

#include "board.hpp"

namespace synthplan {

namespace detail {

// ddsout and pllout of a nominal plan from its ndiv and ftw, made by the
// CPU's double arithmetic, or from integers when Integer: the same bits
// either way. ftw lies in [ftwbase, 2 * ftwbase), as every nominal plan's
// does and every word of the nominal band.
template <bool Integer> constexpr void nominal_outputs(plan& p) {
  if constexpr (Integer) {
    // ddsout = ftw * 80e6 / 2^32 = ftw * 78125 * 2^-22 exactly, and r1inv
    // is the double nearest to 1/23.
    // ftwbase <= ftw < 2 * ftwbase, so ftw * 78125 lies in [2^45, 2^47):
    // 46 or 47 bits, put in normal form by one comparison. ddsout * ndiv,
    // below 2^60 * 2^-22, is one 64-bit product to round.
    const std::uint64_t units = static_cast<std::uint64_t>(p.ftw) * 78'125;
    const int up = units >> 46 != 0 ? 6 : 7;
    p.ddsout = to_double({units << up, -22 - up});
    constexpr dyadic r1inv_exact = reciprocal(r1);
    const dyadic product = round_53(units * static_cast<std::uint64_t>(p.ndiv), false, -22);
    p.pllout = to_double(multiply_rounded(product, r1inv_exact));
  } else {
    p.ddsout = ftw_to_hz(ddsclk, p.ftw);
    // Multiplied by the stored 1/23, not divided by 23: the two differ in
    // the last bit for some inputs.
    p.pllout = (p.ddsout * static_cast<double>(p.ndiv)) * r1inv;
  }
}

// The plan of make_plan(desired), its two doubles made by the CPU's double
// arithmetic, or from integers when Integer: the same bits either way.
template <bool Integer> constexpr std::optional<plan> nominal_plan(std::int32_t desired) {
  // A negative desired has no divider of at least 1; from here on every
  // number is positive, and the divisions, which truncate toward zero, are
  // unsigned: a small CPU then needs one 64-bit division routine, not two.
  if (desired < 0) {
    return std::nullopt;
  }
  plan p{};
  p.desired = desired;
  p.ftwbase = hz_to_ftw(ddsclk, ddsbase);
  p.ftwwant = static_cast<std::int64_t>((static_cast<std::uint64_t>(desired) << 32) /
                                        static_cast<std::uint64_t>(ddsclk));
  p.ftwscaled = p.ftwwant * r1;
  // The largest divider that keeps the tuning word at or above ftwbase.
  const std::uint64_t scaled_word = static_cast<std::uint64_t>(p.ftwscaled);
  const std::uint64_t ndiv = scaled_word / static_cast<std::uint64_t>(p.ftwbase);
  if (ndiv < 1) {
    return std::nullopt;
  }
  p.ndiv = static_cast<std::int32_t>(ndiv);
  p.ftw = static_cast<std::int64_t>(scaled_word / ndiv);
  nominal_outputs<Integer>(p);
  return p;
}

} // namespace detail

// The plan for a desired PLL output, or nothing where no divider of at least
// 1 exists: every desired below lowest_desired, negative values included.
constexpr std::optional<plan> make_plan(std::int32_t desired) {
  return detail::nominal_plan<SYNTHPLAN_SOFT_DOUBLE != 0>(desired);
}

// The smallest desired frequency with a plan (ndiv 1), Hz.
inline constexpr std::int32_t lowest_desired = 462'813;

static_assert(make_plan(lowest_desired).has_value() && !make_plan(lowest_desired - 1).has_value(),
              "lowest_desired must be the first frequency with a plan");

namespace detail {

// The plan of make_plan(b, desired), its pllout's two products made by the
// CPU's double arithmetic, or from integers when Integer.
// ddsout and pllout of board b's plan p from its ndiv and ftw: ddsout the
// double nearest to C * ftw / 2^32, pllout = (ddsout * ndiv) * (the double
// nearest to 1 / r1), its two products made by the CPU's double arithmetic,
// or from integers when Integer.
template <bool Integer> constexpr void board_outputs(const board& b, plan& p) {
  const dyadic ddsout = dds_output(b.ddsclk_millihertz, p.ftw);
  p.ddsout = to_double(ddsout);
  if constexpr (Integer) {
    p.pllout = pll_output(ddsout, p.ndiv, reciprocal(b.r1));
  } else {
    p.pllout = (p.ddsout * static_cast<double>(p.ndiv)) * to_double(reciprocal(b.r1));
  }
}

template <bool Integer>
constexpr std::optional<plan> board_plan(const board& b, std::int32_t desired) {
  if (!board_check(b) || desired < 0) {
    return std::nullopt;
  }
  plan p{};
  p.desired = desired;
  p.ftwbase = times_2_32_over(std::int64_t{b.ddsbase} * 1000, b.ddsclk_millihertz);
  p.ftwwant = times_2_32_over(std::int64_t{desired} * 1000, b.ddsclk_millihertz);
  p.ftwscaled = p.ftwwant * b.r1;
  // Every step's numbers are positive here: unsigned divisions.
  const auto scaled_word = static_cast<std::uint64_t>(p.ftwscaled);
  const std::uint64_t ndiv = scaled_word / static_cast<std::uint64_t>(p.ftwbase);
  if (ndiv < 1) {
    return std::nullopt;
  }
  p.ndiv = static_cast<std::int32_t>(ndiv);
  p.ftw = static_cast<std::int64_t>(scaled_word / ndiv);
  board_outputs<Integer>(b, p);
  return p;
}

} // namespace detail

// The plan for a desired PLL output on board b, or nothing for a board that
// board_check refuses or a desired with no divider of at least 1. With C =
// b.ddsclk_millihertz / 1000 Hz as an exact rational: ftwbase = floor(ddsbase *
// 2^32 / C) and ftwwant = floor(desired * 2^32 / C); ftwscaled, ndiv and ftw
// as in make_plan(desired); ddsout the double nearest to C * ftw / 2^32;
// pllout = (ddsout * ndiv) * (the double nearest to 1 / r1). All in
// integers but the last two products (and those too where doubles are done
// in software), so a board's plan is the same everywhere. For nominal_board
// it is make_plan(desired).
constexpr std::optional<plan> make_plan(const board& b, std::int32_t desired);

// A board's planner: the board, and whether it is nominal_board, found
// once, so that the rows of a band or a list take the nominal board's own
// way without comparing the board's fields again for every plan.
class planner {
public:
  constexpr explicit planner(const board& b) : board_(b), nominal_(is_nominal(b)) {}

  constexpr const board& board_of() const { return board_; }
  constexpr bool nominal() const { return nominal_; }

  // make_plan(board_of(), desired).
  constexpr std::optional<plan> plan_of(std::int32_t desired) const {
    // The nominal board's clock is whole hertz and its 1 / r1 a constant:
    // the shorter way to the same plan (the check below says so). Where the
    // doubles come from integers, flash counts more than time: one way only.
    if (SYNTHPLAN_SOFT_DOUBLE == 0 && nominal_) {
      return make_plan(desired);
    }
    return detail::board_plan<SYNTHPLAN_SOFT_DOUBLE != 0>(board_, desired);
  }

private:
  board board_;
  bool nominal_;
};

constexpr planner planner_for(const board& b) { return planner(b); }

// As planner_for(b).plan_of(desired), but where doubles come from integers
// the board is never compared with the nominal one: firmware takes no
// comparison it has no use for.
constexpr std::optional<plan> make_plan(const board& b, std::int32_t desired) {
  if (SYNTHPLAN_SOFT_DOUBLE == 0 && is_nominal(b)) {
    return make_plan(desired);
  }
  return detail::board_plan<SYNTHPLAN_SOFT_DOUBLE != 0>(b, desired);
}

// The smallest desired with a plan on board b, Hz (the largest, 2^31 - 1,
// always has one); 0 for a board that board_check refuses.
constexpr std::int32_t lowest_desired_of(const board& b) {
  if (!board_check(b)) {
    return 0;
  }
  std::int64_t low = 0, high = std::numeric_limits<std::int32_t>::max();
  while (low < high) {
    const std::int64_t mid = (low + high) / 2;
    if (make_plan(b, static_cast<std::int32_t>(mid))) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return static_cast<std::int32_t>(low);
}

static_assert(lowest_desired_of(nominal_board) == lowest_desired &&
                  detail::board_plan<false>(nominal_board, 55'000'002)->ftw ==
                      make_plan(55'000'002)->ftw &&
                  detail::board_plan<false>(nominal_board, 55'000'002)->pllout ==
                      make_plan(55'000'002)->pllout,
              "the nominal board is the synthesizer of make_plan(desired)");

} // namespace synthplan

#endif
