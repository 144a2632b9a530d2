#ifndef SYNTHPLAN_ROWS_KERNELS_SEARCH_PARTS_HPP
#define SYNTHPLAN_ROWS_KERNELS_SEARCH_PARTS_HPP

// A search made in parts, each an r1 sub-range of about so many settings,
// so that a caller can look up between them (for a signal, or to draw its
// progress) while one long search runs, choosing what the search over the
// whole range would.
#include <cstdint>
#include <optional>

#include <synthplan/hop.hpp>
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

// The same for a hop table's candidates from r1_low, as hop_settings_of
// counts them for the values low_hz to high_hz, count of them.
std::int32_t hop_part_end(const board& b, std::int32_t r1_low, std::int32_t r1_high, double low_hz,
                          double high_hz, double count, double part_settings);

// Calls work(part) for each part of s's range in order, each then followed
// by between(settings weighed so far); false where between stopped it.
template <class Work, class Between>
bool each_search_part(const board& b, const search& s, std::int32_t desired, double part_settings,
                      Work&& work, Between&& between) {
  double weighed = 0;
  for (std::int32_t low = s.r1_low;;) {
    search part = s;
    part.r1_low = low;
    part.r1_high = search_part_end(b, s, desired, low, part_settings);
    work(part);
    weighed += search_settings_of(b, part, desired);
    if (!between(weighed)) {
      return false;
    }
    if (part.r1_high == s.r1_high) {
      return true;
    }
    low = part.r1_high + 1;
  }
}

// Where none is kept anywhere, the whole range's reason is the first limit
// after which no part kept one: the latest any part reached.
inline void note_none_kept(const board& b, std::int32_t desired, std::int64_t ftwbase,
                           const search& part, search_reason& reason) {
  const search_reason in_part =
      detail::reason_none_kept(b, desired, ftwbase, part, detail::search_method::bounded);
  reason = in_part > reason ? in_part : reason;
}

// search_plan(b, desired, s), made a part at a time: after each part,
// between(settings weighed so far) is called, and the search stops with
// nothing where it returns false. The best kept so far carries from one
// part to the next, so that a part skips what it cannot better, and the
// choice is search_plan's.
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
  const auto work = [&](const search& part) {
    best = detail::search_best(b, desired, ordinary->ftwbase, part, detail::search_limits,
                               detail::search_method::bounded, best);
    if (best.r1 == 0) {
      note_none_kept(b, desired, ordinary->ftwbase, part, reason);
    }
  };
  if (!each_search_part(b, s, desired, part_settings, work, between)) {
    return std::nullopt;
  }
  if (best.r1 == 0) {
    return choice{b.r1, *ordinary, reason};
  }
  return detail::choice_of(b, desired, best);
}

// search_plans(b, desired, s, out, k), made a part at a time in the same
// way, the k best so far carried from part to part. Returns how many were
// written, 0 where refused or stopped.
template <class Between>
std::size_t search_plans_in_parts(const board& b, std::int32_t desired, const search& s,
                                  choice* out, std::size_t k, double part_settings,
                                  Between&& between) {
  if (k == 0 || k > search_plans_max || !board_check(b) || !search_check(b, s)) {
    return 0;
  }
  const std::optional<plan> ordinary = make_plan(b, desired);
  if (!ordinary) {
    return 0;
  }
  detail::search_setting ranked[search_plans_max] = {};
  std::size_t count = 0;
  auto reason = search_reason::kept;
  const auto work = [&](const search& part) {
    count = detail::search_ranked(b, desired, ordinary->ftwbase, part, ranked, k,
                                  detail::search_method::bounded, count);
    if (count == 0) {
      note_none_kept(b, desired, ordinary->ftwbase, part, reason);
    }
  };
  if (!each_search_part(b, s, desired, part_settings, work, between)) {
    return 0;
  }
  if (count == 0) {
    out[0] = {b.r1, *ordinary, reason};
    return 1;
  }
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = detail::choice_of(b, desired, ranked[i]);
  }
  return count;
}

// make_hop_table(b, s, desired_microhertz, count, head, words), its r1
// range weighed a part at a time, between(settings weighed so far) after
// each: the same table, or nothing where between stopped it.
template <class Between>
std::optional<hop_status> hop_table_in_parts(const board& b, const search* s,
                                             const std::int64_t* desired_microhertz,
                                             std::size_t count, hop& head, std::uint32_t* words,
                                             double part_settings, Between&& between) {
  if (words == nullptr) {
    return hop_status::refused;
  }
  detail::hop_search table(b, s, desired_microhertz, count);
  if (table.status == hop_status::made) {
    const double low_hz = static_cast<double>(table.low) / 1e6;
    const double high_hz = static_cast<double>(table.high) / 1e6;
    const auto values = static_cast<double>(count);
    double weighed = 0;
    for (std::int32_t from = table.range.r1_low;;) {
      const std::int32_t to =
          hop_part_end(b, from, table.range.r1_high, low_hz, high_hz, values, part_settings);
      table.weigh(from, to, detail::hop_method::bounded);
      weighed += hop_settings_of(b, from, to, low_hz, high_hz, values);
      if (!between(weighed)) {
        return std::nullopt;
      }
      if (to == table.range.r1_high) {
        break;
      }
      from = to + 1;
    }
  }
  return table.finish(head, words);
}

} // namespace synthplan

#endif
