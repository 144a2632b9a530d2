#ifndef SYNTHPLAN_ROWS_BAND_PLANS_HPP
#define SYNTHPLAN_ROWS_BAND_PLANS_HPP

// The plans of a table under a rule, one at a time or a block of a band at
// once: what the sweep's threads, the page's plot and the Python package's
// threads all plan with, so that each makes the same plans by the same
// kernel.
#include <cstdint>
#include <optional>

#include <synthplan/alias.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/spur.hpp>

#include "rows/kernels/alias_lanes.hpp"
#include "rows/kernels/alias_tracker.hpp"
#include "rows/kernels/nearest_band.hpp"

namespace synthplan {

// The rule a table's plans follow: the ordinary one (make_plan) or the
// nearest (make_nearest_plan), and for the nearest a limit on the in-loop
// spur and one on the harmonics' aliases where given (make_nearest_plan
// under a spur_limit, an alias_limit or both).
struct rule {
  plan_rule kind = plan_rule::ordinary;
  std::optional<spur_limit> loop_spur;  // the nearest rule's alone
  std::optional<alias_limit> aliases{}; // the nearest rule's alone

  constexpr bool nearest() const { return kind == plan_rule::nearest; }
  constexpr bool limited() const {
    return nearest() && (loop_spur.has_value() || aliases.has_value());
  }
};

namespace detail {
// The nearest plan of desired under the limits of rule r, which limited().
inline plan limited_plan(const board& b, const rule& r, std::int32_t desired) {
  if (r.loop_spur && r.aliases) {
    return *make_nearest_plan(b, desired, *r.loop_spur, *r.aliases);
  }
  return r.loop_spur ? *make_nearest_plan(b, desired, *r.loop_spur)
                     : *make_nearest_plan(b, desired, *r.aliases);
}
} // namespace detail

// The plan of desired under rule r on the planner's board, for desired at
// least its lowest_desired_of.
inline plan plan_under(const planner& board_planner, const rule& r, std::int32_t desired) {
  if (r.limited()) {
    return detail::limited_plan(board_planner.board_of(), r, desired);
  }
  return r.nearest() ? *make_nearest_plan(board_planner.board_of(), desired)
                     : *board_planner.plan_of(desired);
}

// count desired values from from on, step apart: row i plans from + i *
// step. Every one is at least the board's lowest and at most 2^31 - 1.
struct band_block {
  std::int64_t from, step, count;
};

namespace detail {

// The band's loop makes each plan a row ahead of its row, and only where
// the plan is made inline do the two overlap: 0.20 s for 10,000,000 rows,
// against 0.24 s where the compiler, inlining every kind of band into one
// function, ran out of room and called it. So each kind is a loop of its
// own, and the ordinary plan is made inline in it.
#if defined(__GNUC__)
#define SYNTHPLAN_BAND_LOOP __attribute__((noinline)) // and what a loop calls out of line
#define SYNTHPLAN_INLINE_PLAN __attribute__((always_inline))
#else
#define SYNTHPLAN_BAND_LOOP
#define SYNTHPLAN_INLINE_PLAN
#endif

// A band's ordinary plans in order, one step apart.
struct ordinary_plans {
  planner board_planner;
  std::int64_t desired, step;

  SYNTHPLAN_INLINE_PLAN plan next() {
    const auto d = static_cast<std::int32_t>(desired);
    desired += step;
    return *board_planner.plan_of(d);
  }
};

// A band's nearest plans under a limit on the in-loop spur, each planned on
// its own: the limit weighs settings the carried band does not.
struct limited_plans {
  board b;
  rule limits;
  std::int64_t desired, step;

  plan next() {
    const auto d = static_cast<std::int32_t>(desired);
    desired += step;
    return limited_plan(b, limits, d);
  }
};

// A band's nearest plans under an alias limit alone: the carried band's
// plan where its word passes (the nearest of all settings is then the
// nearest of those kept), else the row planned on its own, each setting
// weighed as alias_clear weighs it. Only desired values near a crossing of
// the band (within 1.3 kHz of 2 * fclk / 15 at the DDS, for 16 orders kept
// 20 kHz off) take the second way.
struct alias_limited_plans {
  nearest_band band;
  board b;
  alias_limit limit;
  std::int64_t desired, step;
  std::int64_t within_words = alias_limit_words(b, limit.min_offset_hz);
  alias_tracker tracker{limit.harmonics};

  bool clear(std::int64_t ndiv, std::int64_t ftw) {
    if (ftw < 1 || ftw > 4'294'967'295) {
      return false;
    }
    const alias_word nearest = tracker.nearest(ftw, ndiv);
    return (nearest.distance < 0 ? -nearest.distance : nearest.distance) > within_words;
  }

  // Out of the loop, so that the band's plan is made straight in the
  // loop's own (a copy of a plan just stored waits for its stores), and
  // the rows planned on their own out of it too.
  SYNTHPLAN_BAND_LOOP plan next() {
    const auto d = static_cast<std::int32_t>(desired);
    desired += step;
    plan p = band.next();
    if (!clear(p.ndiv, p.ftw)) {
      p = kept_plan(d);
    }
    return p;
  }

  SYNTHPLAN_BAND_LOOP plan kept_plan(std::int32_t d) {
    return *nearest_plan_kept(
        b, d, [this](std::int64_t ndiv, std::int64_t ftw) { return clear(ndiv, ftw); });
  }
};

// Hands row(plan) the count plans that plans.next() gives, each made a row
// ahead: its long chain of dependent steps (a division, then the doubles)
// then runs while the row before is written. Stops after a row that
// returns false; returns the number of rows handed.
template <class Plans, class Row>
SYNTHPLAN_BAND_LOOP std::int64_t each_plan(Plans board_planner, std::int64_t count, Row& row) {
  if (count <= 0) {
    return 0;
  }
  // A copy of its own: what row keeps lives in registers, not in memory
  // that each row's writes may alias.
  Row own = row;
  plan next = board_planner.next();
  for (std::int64_t i = 0; i < count; ++i) {
    const plan current = next;
    if (i + 1 < count) {
      next = board_planner.next();
    }
    if (!own(current)) {
      return i + 1;
    }
  }
  return count;
}

} // namespace detail

// Plans the block under rule r, in order, and hands each plan to row(const
// plan&), which returns whether to go on: the nearest plans carried from
// one desired to the next (nearest_band), under an alias limit alone
// carried too, under a spur limit each on its own, the ordinary ones
// inline. Returns the number of rows handed. row is called through a copy
// of its own, so what it holds by value lasts this call alone.
template <class Row>
std::int64_t plan_band(const planner& board_planner, const rule& r, band_block block, Row&& row) {
  if (block.count <= 0) {
    return 0;
  }
  if (r.limited() && !r.loop_spur) {
    return detail::each_plan(
        detail::alias_limited_plans{nearest_band(board_planner, block.from, block.step),
                                    board_planner.board_of(), *r.aliases, block.from, block.step},
        block.count, row);
  }
  if (r.limited()) {
    return detail::each_plan(
        detail::limited_plans{board_planner.board_of(), r, block.from, block.step}, block.count,
        row);
  }
  if (r.nearest()) {
    return detail::each_plan(nearest_band(board_planner, block.from, block.step), block.count, row);
  }
  return detail::each_plan(detail::ordinary_plans{board_planner, block.from, block.step},
                           block.count, row);
}

} // namespace synthplan

#undef SYNTHPLAN_BAND_LOOP
#undef SYNTHPLAN_INLINE_PLAN

#endif
