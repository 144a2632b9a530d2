// SPDX-License-Identifier: MIT
// The search: the nearest in-band setting over a range of reference
// dividers r1, within the PLL's limits (the feedback divider's range, the
// phase detector's frequency) and a limit on the in-loop spur, and the best
// few settings ranked. A PLL's programmable reference counter puts the DDS
// in band for desired values that r1 = 23 leaves out: most of those below
// 10 MHz.
//
// Apart from plan.hpp, as spur.hpp is, since a spur limit takes the spur
// model's sine and logarithm.
#ifndef SYNTHPLAN_SEARCH_HPP
#define SYNTHPLAN_SEARCH_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "alias.hpp"
#include "board.hpp"
#include "detail/wide_integer.hpp"
#include "nearest.hpp"
#include "ordinary.hpp"
#include "spur.hpp"

namespace synthplan {

// A phase-detector range, millihertz: low <= PFD <= high, 0 < low <= high.
struct pfd_range {
  std::int64_t low_millihertz, high_millihertz;
};

// What a search weighs: every r1 from r1_low to r1_high, each making with
// the board's other values a board that board_check takes; the dividers
// from ndiv_low to ndiv_high; and where given, the PFD range, the limit
// on the in-loop spur and the limit on the DAC's harmonic aliases.
struct search {
  std::int32_t r1_low, r1_high;
  std::int32_t ndiv_low = 1, ndiv_high = std::numeric_limits<std::int32_t>::max();
  std::optional<pfd_range> pfd = std::nullopt;
  std::optional<spur_limit> loop_spur = std::nullopt;
  std::optional<alias_limit> aliases = std::nullopt;
};

// The most settings search_plans ranks.
inline constexpr std::size_t search_plans_max = 100;

// Why a search kept no setting: the first limit, in this order over the
// candidates of every r1 together, after which none was left.
enum class search_reason : std::int32_t {
  kept = 0,        // a setting was kept
  not_in_band = 1, // "no setting puts the DDS in band"
  ndiv_range = 2,  // "no in-band setting has ndiv in A to B"
  pfd_range = 3,   // "no setting in band and range has a PFD in MIN to MAX Hz"
  spur_limit = 4,  // "every setting left has an in-loop spur above DBC dBc"
  alias_limit = 5, // "every setting left has a harmonic alias within HZ Hz"
};

// A search's result: the r1 its plan is made with, the plan, and why no
// setting was kept where the fallback (the board's ordinary plan at its own
// r1) was taken.
struct choice {
  std::int32_t r1;
  plan p;
  search_reason reason;
};

// Whether search s can be made on board b (which passes board_check): its
// ranges in bounds and not empty, every r1 in range a board that
// board_check takes (r1 < ddsbase, so both ends tell), and a spur limit of
// 1 to 32 phase bits, a loop bandwidth of 0 (any offset) or more and a
// level that is a number, and an alias limit that alias_limit_check takes.
constexpr bool search_check(const board& b, const search& s) {
  board low = b, high = b;
  low.r1 = s.r1_low;
  high.r1 = s.r1_high;
  return s.r1_low >= board_limits::r1_min && s.r1_low <= s.r1_high &&
         s.r1_high <= board_limits::r1_max && board_check(low) && board_check(high) &&
         s.ndiv_low >= 1 && s.ndiv_low <= s.ndiv_high &&
         (!s.pfd ||
          (s.pfd->low_millihertz > 0 && s.pfd->low_millihertz <= s.pfd->high_millihertz)) &&
         (!s.loop_spur || (s.loop_spur->phase_bits >= 1 && s.loop_spur->phase_bits <= 32 &&
                           s.loop_spur->loop_bw_hz >= 0 &&
                           s.loop_spur->max_dbc == s.loop_spur->max_dbc)) && // not NaN
         (!s.aliases || detail::alias_limit_check(*s.aliases));
}

namespace detail {

// A candidate of the search: r1, the divider and the word, and the exact
// |M * n * w - K_r1|, K_r1 = d * r1 * 1000 * 2^32, below M * n < 2^73.
struct search_setting {
  std::int32_t r1 = 0; // 0: none kept
  std::int64_t ndiv = 0, ftw = 0;
  wide error{0, 0};
};

// Whether a misses desired by less than b, their errors being |M n w - K|
// over 2^32 * 1000 * r1, on a tie the smaller r1, then the larger n, then
// the smaller w. Each error times the other's r1 is below 2^73 * 2^16 =
// 2^89: exact in 128 bits.
constexpr bool ranks_before(const search_setting& a, const search_setting& b) {
  const wide left = times(a.error, static_cast<std::uint64_t>(b.r1));
  const wide right = times(b.error, static_cast<std::uint64_t>(a.r1));
  if (is_less(left, right) || is_less(right, left)) {
    return is_less(left, right);
  }
  if (a.r1 != b.r1) {
    return a.r1 < b.r1;
  }
  return a.ndiv != b.ndiv ? a.ndiv > b.ndiv : a.ftw < b.ftw;
}

// Whether word w with r1 puts the phase detector, at M * w / (2^32 * r1)
// mHz, within range: low * 2^32 * r1 <= M * w <= high * 2^32 * r1, every
// product below 2^63 * 2^48 = 2^111.
constexpr bool pfd_within(const board& b, const pfd_range& range, std::int32_t r1, std::int64_t w) {
  const wide made =
      times(static_cast<std::uint64_t>(b.ddsclk_millihertz), static_cast<std::uint64_t>(w));
  const std::uint64_t scale = static_cast<std::uint64_t>(r1) << 32;
  return !is_less(made, times(static_cast<std::uint64_t>(range.low_millihertz), scale)) &&
         !is_less(times(static_cast<std::uint64_t>(range.high_millihertz), scale), made);
}

// The limits a setting is kept by, the first `limits` of them in the
// order the reasons name: the ndiv range, the PFD range, the spur limit,
// the alias limit.
inline constexpr int search_limits = 4;

struct search_keep {
  const board& with_r1; // the board with the candidate's r1
  const search& s;
  int limits;

  constexpr bool operator()(std::int64_t n, std::int64_t w) const {
    if (limits >= 1 && (n < s.ndiv_low || n > s.ndiv_high)) {
      return false;
    }
    if (limits >= 2 && s.pfd && !pfd_within(with_r1, *s.pfd, with_r1.r1, w)) {
      return false;
    }
    if (limits >= 3 && s.loop_spur && !within_limit(with_r1, *s.loop_spur, n, w)) {
      return false;
    }
    return limits < 4 || !s.aliases || within_alias_limit(with_r1, *s.aliases, w);
  }
};

// |M * n * w - K| of word w and divider n, w being floor(Q / n) or the word
// after it, as the nearest rule works it out.
constexpr wide setting_error(const board& b, const nearest_target& target, std::int64_t n,
                             std::int64_t w) {
  const auto un = static_cast<std::uint64_t>(n);
  const auto m = static_cast<std::uint64_t>(b.ddsclk_millihertz);
  const wide below = plus(times(target.quotient % un, m), target.remainder);
  return static_cast<std::uint64_t>(w) == target.quotient / un ? below : minus(times(m, un), below);
}

// How a search goes through its r1 range: every setting of every r1 (the
// walk, kept as the others' reference), or skipping each r1 whose every
// setting would rank after the ones already kept (bounded). Both choose the
// same settings.
enum class search_method { bounded, walk };

// K = d * r1 * 1000 * 2^32 as Q * M + rK for each r1 of a search, from one
// to the next without a division: K grows by K of r1 1.
struct search_targets {
  nearest_target per_r1, target;
  std::uint64_t m;

  constexpr search_targets(const board& b, std::int32_t desired, std::int32_t r1_low)
      : per_r1{}, target{}, m{static_cast<std::uint64_t>(b.ddsclk_millihertz)} {
    board one = b;
    one.r1 = 1;
    per_r1 = nearest_target_of(one, desired);
    one.r1 = r1_low;
    target = nearest_target_of(one, desired);
  }
  constexpr void next() {
    target.quotient += per_r1.quotient;
    target.remainder += per_r1.remainder;
    if (target.remainder >= m) {
      target.remainder -= m;
      ++target.quotient;
    }
  }
};

// Whether every setting at r1 ranks after setting kept, of a smaller r1:
// M * n * w is a multiple of M, so no setting at r1 misses K by less than
// the distance from K to the nearest multiple, min(rK, M - rK), and one
// that misses by as little as kept (over its r1) ranks after it, its r1
// being larger. Both sides below 2^73 * 2^16.
constexpr bool ranks_after_all(const search_setting& kept, std::int32_t r1,
                               const nearest_target& target, std::uint64_t m) {
  const std::uint64_t least =
      target.remainder < m - target.remainder ? target.remainder : m - target.remainder;
  return !is_less(times(least, static_cast<std::uint64_t>(kept.r1)),
                  times(kept.error, static_cast<std::uint64_t>(r1)));
}

// The best setting of the search under its first `limits` limits, over
// every r1 in range: each r1's nearest by the nearest rule's own search,
// then the best of those; r1 0 where none is kept. start is the best kept
// below the range's first r1 (none: r1 0), so that a range searched a part
// at a time, in order, keeps what the whole would.
constexpr search_setting search_best(const board& b, std::int32_t desired, std::int64_t ftwbase,
                                     const search& s, int limits,
                                     search_method method = search_method::bounded,
                                     search_setting start = {}) {
  // The words in band are those of the clock and band alone: one span for
  // every r1.
  const word_span words = nearest_words(b, ftwbase);
  search_targets targets(b, desired, s.r1_low);
  search_setting best = start;
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high; ++r1, targets.next()) {
    if (method == search_method::bounded && best.r1 != 0 &&
        ranks_after_all(best, r1, targets.target, targets.m)) {
      continue;
    }
    board with_r1 = b;
    with_r1.r1 = r1;
    const nearest_setting found =
        nearest_search_at(with_r1, desired, targets.target, words, search_keep{with_r1, s, limits});
    if (!found.found) {
      continue;
    }
    const search_setting candidate{r1, found.ndiv, found.ftw,
                                   setting_error(with_r1, targets.target, found.ndiv, found.ftw)};
    if (best.r1 == 0 || ranks_before(candidate, best)) {
      best = candidate;
    }
  }
  return best;
}

// The k best kept settings of the search into ranked, best first, each
// behind no better one of the same word and ratio n / r1; returns how many.
// ranked may hold count already, the best of the r1 below the range's
// first, so that a range ranked a part at a time, in order, ranks what the
// whole would.
constexpr std::size_t search_ranked(const board& b, std::int32_t desired, std::int64_t ftwbase,
                                    const search& s, search_setting* ranked, std::size_t k,
                                    search_method method = search_method::bounded,
                                    std::size_t count = 0) {
  const word_span words = nearest_words(b, ftwbase);
  search_targets targets(b, desired, s.r1_low);
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high; ++r1, targets.next()) {
    // Once k are kept, an r1 none of whose settings ranks before the last
    // changes nothing.
    if (method == search_method::bounded && count == k &&
        ranks_after_all(ranked[k - 1], r1, targets.target, targets.m)) {
      continue;
    }
    board with_r1 = b;
    with_r1.r1 = r1;
    const nearest_target& target = targets.target;
    const divider_span dividers = nearest_dividers(with_r1, desired, target.quotient, words);
    const search_keep keep{with_r1, s, search_limits};
    for (std::int64_t n = dividers.last; n >= dividers.first; --n) {
      const auto w0 = static_cast<std::int64_t>(target.quotient / static_cast<std::uint64_t>(n));
      for (const std::int64_t w : {w0, w0 + 1}) {
        if (w < words.first || w > words.last) {
          continue;
        }
        const search_setting candidate{r1, n, w, setting_error(with_r1, target, n, w)};
        // Where it would stand, and whether a better one gives its output.
        // One of the same word and ratio has the same exact error and, r1
        // going up, a smaller r1: it stands before, and this one never
        // displaces it.
        std::size_t at = count;
        while (at > 0 && ranks_before(candidate, ranked[at - 1])) {
          --at;
        }
        bool same_output = false;
        for (std::size_t i = 0; i < at && !same_output; ++i) {
          same_output = ranked[i].ftw == w && ranked[i].ndiv * r1 == n * ranked[i].r1;
        }
        if (at == k || same_output || !keep(n, w)) {
          continue; // past the k best, behind its own output, or outside a limit
        }
        count = count < k ? count + 1 : k; // the last of k full ones goes
        for (std::size_t i = count - 1; i > at; --i) {
          ranked[i] = ranked[i - 1];
        }
        ranked[at] = candidate;
      }
    }
  }
  return count;
}

// The reason no setting passed every limit: the first limit after which
// none was left.
constexpr search_reason reason_none_kept(const board& b, std::int32_t desired, std::int64_t ftwbase,
                                         const search& s, search_method method) {
  constexpr search_reason after[] = {search_reason::not_in_band, search_reason::ndiv_range,
                                     search_reason::pfd_range, search_reason::spur_limit};
  for (int limits = 0; limits < search_limits; ++limits) {
    if (search_best(b, desired, ftwbase, s, limits, method).r1 == 0) {
      return after[limits];
    }
  }
  return search_reason::alias_limit;
}

// The plan of a kept setting: what the board with that r1 makes of (n, w),
// as make_nearest_plan makes it there.
constexpr choice choice_of(const board& b, std::int32_t desired, const search_setting& setting) {
  board with_r1 = b;
  with_r1.r1 = setting.r1;
  const bool nominal = is_nominal(with_r1);
  const plan p = with_setting<SYNTHPLAN_SOFT_DOUBLE != 0>(
      with_r1, nominal, plan_fields(with_r1, nominal, desired),
      nearest_setting{setting.ndiv, setting.ftw, true});
  return {setting.r1, p, search_reason::kept};
}

// search_plan and search_plans, by either method: the walk is the
// reference the bounded search is tested and measured against.
constexpr std::optional<choice> search_plan_by(const board& b, std::int32_t desired,
                                               const search& s, search_method method) {
  if (!board_check(b) || !search_check(b, s)) {
    return std::nullopt;
  }
  const std::optional<plan> ordinary = make_plan(b, desired);
  if (!ordinary) {
    return std::nullopt;
  }
  // ftwbase and the words in band are the same for every r1.
  const search_setting best = search_best(b, desired, ordinary->ftwbase, s, search_limits, method);
  if (best.r1 == 0) {
    return choice{b.r1, *ordinary, reason_none_kept(b, desired, ordinary->ftwbase, s, method)};
  }
  return choice_of(b, desired, best);
}

constexpr std::size_t search_plans_by(const board& b, std::int32_t desired, const search& s,
                                      choice* out, std::size_t k, search_method method) {
  if (k == 0 || k > search_plans_max || !board_check(b) || !search_check(b, s)) {
    return 0;
  }
  const std::optional<plan> ordinary = make_plan(b, desired);
  if (!ordinary) {
    return 0;
  }
  const std::int64_t ftwbase = ordinary->ftwbase;
  search_setting ranked[search_plans_max] = {};
  const std::size_t count = search_ranked(b, desired, ftwbase, s, ranked, k, method);
  if (count == 0) {
    out[0] = {b.r1, *ordinary, reason_none_kept(b, desired, ftwbase, s, method)};
    return 1;
  }
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = choice_of(b, desired, ranked[i]);
  }
  return count;
}

} // namespace detail

// The search's plan of desired on board b: of the settings the nearest
// rule weighs on the board with each r1 in range (its window of dividers
// around that r1's centre divider, the two words around the exact one, in
// band), those within the ndiv range, the PFD range, the spur limit and
// the alias limit where given; the one with the least exact error, on a tie the smaller
// r1, then the larger divider, then the smaller word. Its plan is what the
// board with that r1 makes of it. Where none is kept, the board's ordinary
// plan at its own r1, and the reason. Nothing for a board that board_check
// refuses, a search that search_check refuses, or a desired below
// lowest_desired_of(b). With r1 range the board's own r1 alone and no other
// limit it is make_nearest_plan(b, desired), bit for bit.
constexpr std::optional<choice> search_plan(const board& b, std::int32_t desired, const search& s) {
  return detail::search_plan_by(b, desired, s, detail::search_method::bounded);
}

// The k best settings of the search (1 <= k <= search_plans_max) into out,
// in the order search_plan chooses by, leaving out a setting whose word
// and ratio n / r1 equal a better one's (the same output at a lower PFD:
// r1 30 and ndiv 14 behind r1 15 and ndiv 7). Fewer where fewer are kept;
// where none is, the one fallback search_plan gives. Returns how many were
// written: 0, with nothing written, for what search_plan refuses or a k
// out of range.
constexpr std::size_t search_plans(const board& b, std::int32_t desired, const search& s,
                                   choice* out, std::size_t k) {
  return detail::search_plans_by(b, desired, s, out, k, detail::search_method::bounded);
}

} // namespace synthplan

#endif
