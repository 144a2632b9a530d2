// SPDX-License-Identifier: MIT
// The nearest rule: of the settings a board can make with its DDS in band,
// the one closest to the desired output, found exactly in integers.
#ifndef SYNTHPLAN_NEAREST_HPP
#define SYNTHPLAN_NEAREST_HPP

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "board.hpp"
#include "detail/wide_integer.hpp"
#include "ordinary.hpp"

namespace synthplan {

namespace detail {

// The nearest rule's arithmetic. For a clock of M mHz, a divider n and a
// word w give exactly M * n * w / (2^32 * 1000 * r1) Hz at the PLL, so a
// desired d is missed by (M * n * w - K) / (2^32 * 1000 * r1) Hz, with
// K = d * r1 * 1000 * 2^32. Every number below is exact, in integers.
//
// Bounds, for a board that board_check takes and 0 <= d < 2^31:
//   a = d * r1 * 1000 < 2^31 * 2^16 * 2^10 = 2^57, so K = a * 2^32 < 2^89;
//   Q = floor(K / M) <= 2^89 / 10^9 < 2^60, since M >= 10^9; and the
//     remainder rK < M < 2^42;
//   floor(K / (M * n)) = floor(Q / n) for every n >= 1 (a floor of a
//     floor), so each divider's word takes one 64-bit division;
//   K - M * n * floor(Q / n) = M * (Q mod n) + rK < M * n, below 2^42 *
//     2^31 = 2^73: two 64-bit halves, as are M * n and the errors.
// The words kept lie in [ftwbase, 2^32 - 1], so every product M * n * w
// stays below 2^42 * 2^31 * 2^32 = 2^105.

// The words a nearest plan may take on board b: ftwbase <= w <= 2^32 - 1
// and in band, as in_band says of their ddsout. ddsout grows with the word
// and in_band takes an interval of it, so these are the words from first to
// last (none where first > last).
struct word_span {
  std::int64_t first, last;
};

constexpr word_span nearest_words(const board& b, std::int64_t ftwbase) {
  constexpr std::int64_t word_max = 4'294'967'295;
  const band_edges edges = band_edges_hz(b);
  const std::int64_t low = edges.low, high = edges.high;
  if (high <= 0) {
    return {1, 0}; // no DDS output is at or below 0 Hz
  }
  // From the exact word of each edge, a step or two settles it: a word is
  // C / 2^32 >= 2.3e-4 Hz, and ddsout, below C < 2^32 Hz, is rounded by
  // less than 4.8e-7 Hz. So the word below floor(low * 2^32 / C) is out of
  // band, and so is the one above floor(high * 2^32 / C) + 1.
  std::int64_t first = ftwbase;
  if (low > 0) {
    first = std::max(first, times_2_32_over(low * 1000, b.ddsclk_millihertz));
  }
  std::int64_t last = std::min(word_max, times_2_32_over(high * 1000, b.ddsclk_millihertz) + 1);
  while (first <= last && !word_in_band(b, first)) {
    ++first;
  }
  while (last >= first && !word_in_band(b, last)) {
    --last;
  }
  return {first, last};
}

// K for a desired d on board b, as Q * M + rK: quotient Q, remainder rK.
using nearest_target = quotient_remainder;

// K of desired d as Q * M + rK, d * r1 * 1000 < 2^57 being a.
constexpr nearest_target nearest_target_of(const board& b, std::int64_t desired) {
  return times_2_32_divided(static_cast<std::uint64_t>(desired) * static_cast<std::uint64_t>(b.r1) *
                                1000,
                            static_cast<std::uint64_t>(b.ddsclk_millihertz));
}

// The dividers tried for desired d: the 65,536 around nc = floor(d * r1 /
// (1000 * ddscenter)), the one that puts the DDS at the band's centre, from
// max(1, nc - 32767) to nc + 32768, and of those only the ones whose word
// floor(Q / n) or the word after it lies in words; never above 2^31 - 1,
// the largest divider a plan holds. None where first > last.
struct divider_span {
  std::int64_t first, last;
};

constexpr divider_span nearest_dividers(const board& b, std::int32_t desired,
                                        std::uint64_t quotient, word_span words) {
  // Unsigned, as every division of a plan.
  const auto nc = b.ddscenter == 0
                      ? std::int64_t{0}
                      : static_cast<std::int64_t>(
                            static_cast<std::uint64_t>(desired) * static_cast<std::uint64_t>(b.r1) /
                            (std::uint64_t{1000} * static_cast<std::uint64_t>(b.ddscenter)));
  std::int64_t first = std::max<std::int64_t>(1, nc - 32'767);
  std::int64_t last = std::min<std::int64_t>(nc + 32'768, std::numeric_limits<std::int32_t>::max());
  if (words.first > words.last) {
    return {1, 0};
  }
  // floor(Q / n) >= first word - 1 and <= last word: n <= Q / (first word
  // - 1) (that word is at least ftwbase - 1 >= 1) and n > Q / (last word + 1).
  const auto low_word = static_cast<std::uint64_t>(words.first - 1);
  const auto high_word = static_cast<std::uint64_t>(words.last + 1);
  last = std::min(last, static_cast<std::int64_t>(quotient / low_word)); // Q < 2^60
  first = std::max(first, static_cast<std::int64_t>(quotient / high_word) + 1);
  return {first, last};
}

// The nearest plan's setting: the divider and word, or none kept.
struct nearest_setting {
  std::int64_t ndiv = 0, ftw = 0;
  bool found = false;
};

// Every setting in band is weighed.
struct keep_all {
  constexpr bool operator()(std::int64_t, std::int64_t) const { return true; }
};

// The kept (n, w) with the least |M * n * w - K|; on a tie the larger n,
// then the smaller w. The dividers are tried from the largest down, so the
// first of equal errors stands. keep(n, w) may keep fewer settings; it is
// asked only of a setting that would be the nearest so far.
// words are nearest_words(b, ftwbase), which a caller trying several
// dividers r1 on one clock and band works out once.
// target is nearest_target_of(b, desired), which a caller trying several
// r1 in turn may have made already.
template <class Keep>
constexpr nearest_setting nearest_search_at(const board& b, std::int32_t desired,
                                            const nearest_target& target, const word_span& words,
                                            Keep keep) {
  const divider_span dividers = nearest_dividers(b, desired, target.quotient, words);
  const auto m = static_cast<std::uint64_t>(b.ddsclk_millihertz);
  nearest_setting best;
  wide best_error{0, 0};
  for (std::int64_t n = dividers.last; n >= dividers.first; --n) {
    const auto un = static_cast<std::uint64_t>(n);
    const auto w = static_cast<std::int64_t>(target.quotient / un);
    // K - M * n * w, the error below, and M * n - that, the error above:
    // the smaller word first, so that it stands on a tie.
    const wide below = plus(times(target.quotient % un, m), target.remainder);
    for (int up = 0; up < 2; ++up) {
      const std::int64_t word = w + up;
      const wide error = up == 0 ? below : minus(times(m, un), below);
      if (word >= words.first && word <= words.last &&
          (!best.found || is_less(error, best_error)) && keep(n, word)) {
        best = {n, word, true};
        best_error = error;
      }
    }
  }
  return best;
}

template <class Keep = keep_all>
constexpr nearest_setting nearest_search_in(const board& b, std::int32_t desired,
                                            const word_span& words, Keep keep = {}) {
  return nearest_search_at(b, desired, nearest_target_of(b, desired), words, keep);
}

template <class Keep = keep_all>
constexpr nearest_setting nearest_search(const board& b, std::int32_t desired, std::int64_t ftwbase,
                                         Keep keep = {}) {
  return nearest_search_in(b, desired, nearest_words(b, ftwbase), keep);
}

// The nearest plan from the board's ordinary plan p and the nearest
// setting: its divider and word, and their ddsout and pllout; p itself
// where no setting was kept.
template <bool Integer>
constexpr plan with_setting(const board& b, bool nominal, plan p, const nearest_setting& setting) {
  if (setting.found) {
    p.ndiv = static_cast<std::int32_t>(setting.ndiv);
    p.ftw = setting.ftw;
    // The nominal board's words in band are its plans' words: its own,
    // shorter way to the same doubles (but where flash counts more).
    if (!Integer && nominal) {
      nominal_outputs<Integer>(p);
    } else {
      board_outputs<Integer>(b, p);
    }
  }
  return p;
}

template <bool Integer>
constexpr plan with_setting(const board& b, plan p, const nearest_setting& setting) {
  return with_setting<Integer>(b, is_nominal(b), p, setting);
}

// The fields of board b's plan for desired that come before the divider:
// desired, ftwbase, ftwwant and ftwscaled, for desired >= 0 and a board
// that board_check takes; nominal says whether b is nominal_board.
constexpr plan plan_fields(const board& b, bool nominal, std::int32_t desired) {
  plan p{};
  p.desired = desired;
  if (SYNTHPLAN_SOFT_DOUBLE == 0 && nominal) {
    p.ftwbase = hz_to_ftw(ddsclk, ddsbase);
    p.ftwwant = static_cast<std::int64_t>((static_cast<std::uint64_t>(desired) << 32) /
                                          static_cast<std::uint64_t>(ddsclk));
  } else {
    p.ftwbase = times_2_32_over(std::int64_t{b.ddsbase} * 1000, b.ddsclk_millihertz);
    p.ftwwant = times_2_32_over(std::int64_t{desired} * 1000, b.ddsclk_millihertz);
  }
  p.ftwscaled = p.ftwwant * b.r1;
  return p;
}

template <bool Integer>
constexpr std::optional<plan> nearest_plan(const board& b, std::int32_t desired) {
  const std::optional<plan> p = make_plan(b, desired);
  if (!p) {
    return p;
  }
  return with_setting<Integer>(b, *p, nearest_search(b, desired, p->ftwbase));
}

} // namespace detail

// The nearest plan for a desired PLL output on board b: of the settings the
// board can make with its DDS in band, the one closest to desired. The
// dividers n tried are the 65,536 around the one that puts the DDS at the
// band's centre; each takes the words floor(K / (C * n)) and the one after
// (C the clock in mHz, K = desired * r1 * 1000 * 2^32), kept where the word
// is at least ftwbase, below 2^32 and its ddsout in band (in_band). The
// closest is the least |C * n * w - K|, on a tie the larger divider, then
// the smaller word; its ddsout and pllout are made as make_plan(b, ...)
// makes them, and ftwbase, ftwwant and ftwscaled are the ordinary plan's.
// Where no setting is kept it is the ordinary plan, make_plan(b, desired),
// and where that has none (below lowest_desired_of(b)) there is no plan.
constexpr std::optional<plan> make_nearest_plan(const board& b, std::int32_t desired) {
  return detail::nearest_plan<SYNTHPLAN_SOFT_DOUBLE != 0>(b, desired);
}

// Which rule plans: the ordinary one, make_plan(board, desired), or the
// nearest, make_nearest_plan(board, desired).
enum class plan_rule { ordinary, nearest };

constexpr std::optional<plan> make_plan(const board& b, std::int32_t desired, plan_rule rule) {
  return rule == plan_rule::nearest ? make_nearest_plan(b, desired) : make_plan(b, desired);
}

} // namespace synthplan

#endif
