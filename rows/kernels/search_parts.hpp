#ifndef SYNTHPLAN_ROWS_KERNELS_SEARCH_PARTS_HPP
#define SYNTHPLAN_ROWS_KERNELS_SEARCH_PARTS_HPP

// A search made in parts, each an r1 sub-range of about so many settings,
// so that a caller can look up between them (for a signal, or to draw its
// progress) while one long search runs, choosing what the search over the
// whole range would.
#include <cstdint>
#include <optional>

#include <synthplan/search.hpp>

#include "rows/kernels/search_cost.hpp"

namespace synthplan {

// The settings of a part between two looks: some 0.1 s of work, so that a
// signal or a progress line waits no longer.
inline constexpr double search_part_settings = 5e7;

// The last r1 of the part that starts at r1_low: the most r1 (one at
// least) whose settings, as search_settings_of counts them, stay within
// part_settings.
std::int32_t search_part_end(const board& b, const search& s, double desired, std::int32_t r1_low,
                             double part_settings);

// search_plan(b, desired, s), made a part at a time: after each part,
// between(settings weighed so far) is called, and the search stops with
// nothing where it returns false. The best kept so far carries from one
// part to the next, so that a part skips what it cannot better, and the
// choice is search_plan's; its reason where none is kept the first limit
// after which no part kept one.
template <class Between>
std::optional<choice> search_plan_in_parts(const board& b, std::int32_t desired, const search& s,
                                           double part_settings, Between&& between) {
  if (!board_check(b) || !search_check(b, s)) {
    return std::nullopt;
  }
  const std::optional<plan> ordinary = make_plan(b, desired);
  if (!ordinary) {
    return std::nullopt;
  }
  detail::search_setting best;
  auto reason = search_reason::kept;
  double weighed = 0;
  for (std::int32_t low = s.r1_low;;) {
    search part = s;
    part.r1_low = low;
    part.r1_high = search_part_end(b, s, desired, low, part_settings);
    best = detail::search_best(b, desired, ordinary->ftwbase, part, detail::search_limits,
                               detail::search_method::bounded, best);
    if (best.r1 == 0) {
      // Where none is kept anywhere, the union's first empty limit is the
      // latest any part reached.
      const search_reason in_part = detail::reason_none_kept(b, desired, ordinary->ftwbase, part,
                                                             detail::search_method::bounded);
      reason = in_part > reason ? in_part : reason;
    }
    weighed += search_settings_of(b, part, desired);
    if (!between(weighed)) {
      return std::nullopt;
    }
    if (part.r1_high == s.r1_high) {
      break;
    }
    low = part.r1_high + 1;
  }
  if (best.r1 == 0) {
    return choice{b.r1, *ordinary, reason};
  }
  return detail::choice_of(b, desired, best);
}

} // namespace synthplan

#endif
