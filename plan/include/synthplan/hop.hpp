// SPDX-License-Identifier: MIT
// Hop and tone tables: one divider (ndiv, and r1) for a whole set of
// frequencies, so that a step writes only a new tuning word. The DDS moves
// without a phase jump and the loop stays locked, following within its
// bandwidth, where a new divider would make it relock.
//
// With one divider the band filter bounds the set: on the nominal board all
// its values must lie within about 1% of each other (the band's 110 kHz
// times ndiv / r1), and one output step is C * ndiv / (2^32 * 1000 * r1).
#ifndef SYNTHPLAN_HOP_HPP
#define SYNTHPLAN_HOP_HPP

#include <cstddef>
#include <cstdint>
#include <optional>

#include "board.hpp"
#include "detail/exact_double.hpp"
#include "detail/wide_integer.hpp"
#include "nearest.hpp"
#include "ordinary.hpp"
#include "search.hpp"

namespace synthplan {

// A table's divider: r1 and ndiv, and its worst exact error over the set,
// pllout - desired of the value the table misses most (the first of them
// in the set's order), as the double nearest it.
struct hop {
  std::int32_t r1;
  std::int32_t ndiv;
  double worst_error_hz;
};

// The most values a table holds.
inline constexpr std::size_t hop_values_max = std::size_t{1} << 20;

// What make_hop_table made: the table; nothing, for input it refuses; or
// nothing, because no divider holds the set, and why, the first of these
// in the search's order:
// - too_wide: some divider puts each value in band on its own, none all;
// - not_in_band: no divider puts even one value in band;
// - ndiv_range: none of the search's ndiv range does, though a divider
//   outside it would;
// - pfd_range, spur_limit, alias_limit: dividers hold the set in band, but
//   none is left within the search's PFD range, then under its spur limit,
//   then under its alias limit.
enum class hop_status : std::int32_t {
  made = 0,
  refused = 1,
  too_wide = 2,
  not_in_band = 3,
  ndiv_range = 4,
  pfd_range = 5,
  spur_limit = 6,
  alias_limit = 7,
};

namespace detail {

// A candidate divider's exact worst error, |C * n * w * 1000 - D * 2^32 *
// r1| of the value missed most (below C * n * 1000 < 2^83, so times any r1
// below 2^99), and that value's place and sign.
struct hop_worst {
  wide error{0, 0};
  std::size_t at = 0;
  bool below = false; // pllout below desired
};

// The output word of the value D (microhertz) with divider n at r1: the w
// with the least |C * n * w * 1000 - D * 2^32 * r1|, on a tie the smaller,
// and that error. K = D * r1 * 2^32 < 2^99 and step = C * n * 1000 < 2^83:
// a double's quotient is within one of the floor, which a product or two
// then settle exactly.
struct hop_word {
  std::int64_t w;
  wide error;
  bool below;
};

constexpr wide shifted_32(wide x) { return {(x.high << 32) | (x.low >> 32), x.low << 32}; }

constexpr double approximately(wide x) {
  return static_cast<double>(x.high) * 18446744073709551616.0 + static_cast<double>(x.low);
}

constexpr hop_word hop_word_of(wide k, wide step, double step_inverse) {
  auto q = static_cast<std::uint64_t>(approximately(k) * step_inverse);
  const auto product = [&step](std::uint64_t x) {
    const wide low = times(step.low, x);
    return wide{low.high + step.high * x, low.low}; // below 2^128 for every q here
  };
  while (q > 0 && is_less(k, product(q))) {
    --q;
  }
  while (!is_less(k, product(q + 1))) {
    ++q;
  }
  const wide rest = minus(k, product(q)); // below step
  const wide up = minus(step, rest);      // the error of the word above
  if (is_less(up, rest)) {
    return {static_cast<std::int64_t>(q + 1), up, false};
  }
  return {static_cast<std::int64_t>(q), rest, true};
}

// Whether error a over r1 a_r1 is less than b over b_r1: both below 2^99
// once multiplied.
constexpr bool error_less(const wide& a, std::int32_t a_r1, const wide& b, std::int32_t b_r1) {
  return is_less(times(a, static_cast<std::uint64_t>(b_r1)),
                 times(b, static_cast<std::uint64_t>(a_r1)));
}

// The lowest DDS output a value's word may give, in hertz, which bounds
// the dividers from above: the band's low edge, or where that is 0 Hz or
// below, half a word under the lowest word a plan takes (words.first, in
// band and at least ftwbase), as a value's word is its nearest.
constexpr double lowest_output_hz(const board& b, const word_span& words) {
  const band_edges edges = band_edges_hz(b);
  return edges.low > 0 ? static_cast<double>(edges.low)
                       : (static_cast<double>(words.first) - 0.5) *
                             (static_cast<double>(b.ddsclk_millihertz) / 1000.0) / 4294967296.0;
}

// The dividers that could hold every value from low to high (microhertz)
// in band at r1: max(1, floor(high * r1 / band_high) - 1) to ceil(low * r1
// / band_low) + 1, within the search's range; none where first > last.
// Where the band's low edge is 0 Hz or below, the last is bounded by the
// lowest word instead (lowest_output_hz, from doubles, two more for their
// rounding), not every divider up to the range's top.
struct hop_dividers {
  std::int64_t first, last;
};

constexpr hop_dividers hop_dividers_of(const board& b, const word_span& words,
                                       std::int64_t low_microhertz, std::int64_t high_microhertz,
                                       std::int32_t r1, std::int32_t ndiv_low,
                                       std::int32_t ndiv_high) {
  const band_edges edges = band_edges_hz(b);
  if (edges.high <= 0) {
    return {1, 0};
  }
  // In microhertz times r1: below 2^51 * 2^16.
  const wide top =
      times(static_cast<std::uint64_t>(high_microhertz), static_cast<std::uint64_t>(r1));
  const wide bottom =
      times(static_cast<std::uint64_t>(low_microhertz), static_cast<std::uint64_t>(r1));
  const auto over = [](wide x, std::uint64_t d, bool up) { // x / d rounded down or up, d < 2^50
    const u256_division q = divide({{x.low, x.high, 0, 0}}, to_u256(d));
    return static_cast<std::int64_t>(q.quotient.limb[0]) + (up && !is_zero(q.remainder) ? 1 : 0);
  };
  std::int64_t first = over(top, static_cast<std::uint64_t>(edges.high) * 1'000'000, false) - 1;
  const double bound =
      static_cast<double>(low_microhertz) / 1e6 * r1 / lowest_output_hz(b, words) + 2;
  std::int64_t last =
      edges.low > 0 ? over(bottom, static_cast<std::uint64_t>(edges.low) * 1'000'000, true) + 1
      : bound < static_cast<double>(ndiv_high) ? static_cast<std::int64_t>(bound)
                                               : std::int64_t{ndiv_high};
  first = first < 1 ? 1 : first;
  first = first < ndiv_low ? ndiv_low : first;
  last = last > ndiv_high ? ndiv_high : last;
  return {first, last};
}

// Whether setting (n, w) at the board with_r1 passes the search's limits
// a table takes beyond the band: the PFD range, the spur limit and the
// alias limit, where given.
constexpr bool hop_kept(const board& with_r1, const search* s, std::int64_t n, std::int64_t w) {
  if (s == nullptr) {
    return true;
  }
  if (s->pfd && !pfd_within(with_r1, *s->pfd, with_r1.r1, w)) {
    return false;
  }
  if (s->loop_spur && !within_limit(with_r1, *s->loop_spur, n, w)) {
    return false;
  }
  return !s->aliases || within_alias_limit(with_r1, *s->aliases, w);
}

// The worst error of divider n at r1 over the set, or none where a word
// leaves the band or a limit; it gives up where the worst so far is no
// less than bound (over bound_r1; bound_r1 0: no bound), as a later
// candidate only takes a smaller worst error.
struct hop_trial {
  bool kept = false;
  hop_worst worst;
};

constexpr hop_trial hop_try(const board& with_r1, const search* s, const word_span& words,
                            const std::int64_t* desired, std::size_t count, std::int64_t n,
                            const wide& bound, std::int32_t bound_r1) {
  const wide step = times(static_cast<std::uint64_t>(with_r1.ddsclk_millihertz) * 1000,
                          static_cast<std::uint64_t>(n));
  const double inverse = 1.0 / approximately(step);
  // Each value's word first in doubles: K / step within 2^-14 of a word
  // (K, the inverse and their product each off by a few parts in 2^53, and
  // K / step below 2^35). Where the fraction is that far from a half, the
  // nearest word is sure, and where its error is that far below the worst
  // so far, it is not the worst: only the others are weighed exactly.
  constexpr double margin = 1.0 / 16384;
  const double scale = static_cast<double>(with_r1.r1) * 4294967296.0 * inverse;
  double worst_share = -1; // the worst's error in words, near enough
  hop_trial trial;
  trial.kept = true;
  for (std::size_t i = 0; i < count; ++i) {
    const double q = static_cast<double>(desired[i]) * scale;
    const auto floor_q = static_cast<std::int64_t>(q);
    const double fraction = q - static_cast<double>(floor_q); // exact: q and its floor are close
    // Written as a minimum and a sum, which the CPU takes without a branch
    // to guess: the fraction is above or below a half at random.
    const double above = 1 - fraction;
    const double share = fraction < above ? fraction : above;
    const bool sure = share < 0.5 - margin;
    std::int64_t w = floor_q + (fraction < 0.5 ? 0 : 1);
    if (sure && share + margin < worst_share) {
      if (w < words.first || w > words.last || !hop_kept(with_r1, s, n, w)) {
        return {};
      }
      continue;
    }
    const wide k = shifted_32(
        times(static_cast<std::uint64_t>(desired[i]), static_cast<std::uint64_t>(with_r1.r1)));
    const hop_word word = hop_word_of(k, step, inverse);
    w = word.w;
    if (w < words.first || w > words.last || !hop_kept(with_r1, s, n, w)) {
      return {};
    }
    if (i == 0 || is_less(trial.worst.error, word.error)) {
      trial.worst = {word.error, i, word.below};
      worst_share = approximately(word.error) * inverse;
      if (bound_r1 != 0 && !error_less(word.error, with_r1.r1, bound, bound_r1)) {
        return {};
      }
    }
  }
  return trial;
}

// error / (2^32 * 10^6 * r1) Hz, the double nearest it, negative where
// below: the quotient taken to 56 bits or more with a sticky bit below.
constexpr double hop_error_hz(const wide& error, std::int32_t r1, bool below) {
  if (error.high == 0 && error.low == 0) {
    return 0;
  }
  const int length = error.high != 0 ? 64 + bit_width(error.high) : bit_width(error.low);
  const int shift = 92 - length; // the quotient below 2^(92 - 1 - 19 + 1): 56 to 74 bits
  const u256 numerator = shifted_left(u256{{error.low, error.high, 0, 0}}, shift);
  const u256_division q = divide(numerator, to_u256(static_cast<std::uint64_t>(r1) * 1'000'000));
  // Down to 63 bits, the dropped ones sticky.
  std::uint64_t top = q.quotient.limb[0];
  const std::uint64_t high = q.quotient.limb[1];
  bool sticky = !is_zero(q.remainder);
  int exponent = -shift - 32;
  int drop = high != 0 ? 64 + bit_width(high) - 63 : bit_width(top) - 63;
  if (drop > 0) {
    sticky = sticky || (top & ((std::uint64_t{1} << drop) - 1)) != 0;
    top = (top >> drop) | (drop < 64 && high != 0 ? high << (64 - drop) : 0);
    exponent += drop;
  }
  const double magnitude = to_double(round_53(top, sticky, exponent));
  return below ? -magnitude : magnitude;
}

// Whether value d (microhertz) alone has a divider putting it in band at
// some r1 of the range. A divider outside d's own range puts it out of
// band, so a range a little wider, from doubles, tells the same. Its word
// (the nearest to K / (C * n * 1000)) never grows with n, so the dividers
// that put it in band are one run: the largest n whose word is at least
// the band's first, found by halving, is in band where its word is at
// most the band's last, and else none is.
constexpr bool hop_value_in_band(const board& b, const search& range, const word_span& words,
                                 std::int64_t d) {
  const band_edges edges = band_edges_hz(b);
  if (edges.high <= 0) {
    return false;
  }
  const double hz = static_cast<double>(d) / 1e6;
  for (std::int32_t r1 = range.r1_low; r1 <= range.r1_high; ++r1) {
    const double first = hz * r1 / static_cast<double>(edges.high) - 2;
    const double last = hz * r1 / lowest_output_hz(b, words) + 2;
    std::int64_t from = first < range.ndiv_low ? range.ndiv_low : static_cast<std::int64_t>(first);
    const std::int64_t to =
        last > range.ndiv_high ? range.ndiv_high : static_cast<std::int64_t>(last);
    from = from < 1 ? 1 : from;
    const wide k = shifted_32(times(static_cast<std::uint64_t>(d), static_cast<std::uint64_t>(r1)));
    const auto word = [&](std::int64_t n) {
      const wide step = times(static_cast<std::uint64_t>(b.ddsclk_millihertz) * 1000,
                              static_cast<std::uint64_t>(n));
      return hop_word_of(k, step, 1.0 / approximately(step)).w;
    };
    if (from > to || word(from) < words.first) {
      continue;
    }
    std::int64_t low = from, high = to; // word(low) >= words.first
    while (low < high) {
      const std::int64_t middle = low + (high - low + 1) / 2;
      if (word(middle) >= words.first) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    if (word(low) <= words.last) {
      return true;
    }
  }
  return false;
}

// Whether some divider holds the whole set (low to high its least and most
// value) in band at some r1 of range, under the limits limits holds.
constexpr bool hop_held(const board& b, const search& range, const search& limits,
                        const word_span& span, const std::int64_t* desired, std::size_t count,
                        std::int64_t low, std::int64_t high) {
  for (std::int32_t r1 = range.r1_low; r1 <= range.r1_high; ++r1) {
    board with_r1 = b;
    with_r1.r1 = r1;
    const hop_dividers dividers =
        hop_dividers_of(with_r1, span, low, high, r1, range.ndiv_low, range.ndiv_high);
    for (std::int64_t n = dividers.last; n >= dividers.first; --n) {
      if (hop_try(with_r1, &limits, span, desired, count, n, wide{0, 0}, 0).kept) {
        return true;
      }
    }
  }
  return false;
}

// Why no divider of range holds the set under its limits: the first, in
// the search's order, after which none is left.
constexpr hop_status hop_failure(const board& b, const search& range, const word_span& span,
                                 const std::int64_t* desired, std::size_t count, std::int64_t low,
                                 std::int64_t high) {
  if (range.pfd || range.loop_spur || range.aliases) {
    search limits = range;
    limits.pfd = std::nullopt;
    limits.loop_spur = std::nullopt;
    limits.aliases = std::nullopt;
    if (hop_held(b, range, limits, span, desired, count, low, high)) {
      limits.pfd = range.pfd;
      if (range.pfd && !hop_held(b, range, limits, span, desired, count, low, high)) {
        return hop_status::pfd_range;
      }
      limits.loop_spur = range.loop_spur;
      if (range.loop_spur && !hop_held(b, range, limits, span, desired, count, low, high)) {
        return hop_status::spur_limit;
      }
      return hop_status::alias_limit;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (hop_value_in_band(b, range, span, desired[i])) {
      return hop_status::too_wide;
    }
  }
  // None in band: where an ndiv range was given, and dividers outside it
  // are bounded (a band whose low edge is above 0 Hz), whether it is what
  // leaves none.
  search any_ndiv = range;
  any_ndiv.ndiv_low = search{b.r1, b.r1}.ndiv_low;
  any_ndiv.ndiv_high = search{b.r1, b.r1}.ndiv_high;
  if ((range.ndiv_low != any_ndiv.ndiv_low || range.ndiv_high != any_ndiv.ndiv_high) &&
      band_edges_hz(b).low > 0) {
    for (std::size_t i = 0; i < count; ++i) {
      if (hop_value_in_band(b, any_ndiv, span, desired[i])) {
        return hop_status::ndiv_range;
      }
    }
  }
  return hop_status::not_in_band;
}

// A bound on every candidate of an r1: C * n * w * 1000 is a multiple of
// C * 1000, so no divider at r1 misses value D by less than the distance
// from D * r1 * 2^32 to the nearest multiple, and a table's worst error is
// at least that of each value. Kept for a value from one r1 to the next
// without a division: its remainder grows by that of r1 1. Every number is
// below C * 1000 < 2^52.
struct hop_floor {
  std::uint64_t unit, per_r1, remainder;

  constexpr hop_floor(const board& b, std::int64_t d, std::int32_t r1_low)
      : unit(static_cast<std::uint64_t>(b.ddsclk_millihertz) * 1000), per_r1(0), remainder(0) {
    const auto rest = [this](wide x) {
      return divide({{x.low, x.high, 0, 0}}, to_u256(unit)).remainder.limb[0];
    };
    per_r1 = rest(shifted_32(wide{0, static_cast<std::uint64_t>(d)}));
    remainder = rest(times(per_r1, static_cast<std::uint64_t>(r1_low)));
  }
  constexpr std::uint64_t least() const {
    return remainder < unit - remainder ? remainder : unit - remainder;
  }
  constexpr void next() {
    remainder += per_r1;
    remainder = remainder >= unit ? remainder - unit : remainder;
  }
};

// How make_hop_table goes through its r1 range: every divider of every r1
// (the walk), or skipping each r1 where the first or the last value alone
// misses by no less than the best table so far, which a larger r1 only
// displaces on a smaller worst error. Both make the same table.
enum class hop_method { bounded, walk };

// A table's search, r1 by r1 in order, in one place so that a caller can
// weigh the r1 range a part at a time (looking up between parts) and still
// make what the whole would: the set checked, then weigh() over each part
// in order, then finish().
struct hop_search {
  const board& b;
  const search* s;
  const std::int64_t* desired;
  std::size_t count;
  search range;
  std::int64_t low = 0, high = 0; // the set's least and most value
  word_span span{1, 0};
  // refused or not_in_band where nothing need be weighed, made otherwise.
  hop_status status = hop_status::refused;
  std::int32_t best_r1 = 0;
  std::int64_t best_n = 0;
  hop_worst best;

  constexpr hop_search(const board& board_in, const search* s_in,
                       const std::int64_t* desired_microhertz, std::size_t count_in)
      : b(board_in), s(s_in), desired(desired_microhertz), count(count_in),
        range(s_in != nullptr ? *s_in : search{board_in.r1, board_in.r1}) {
    if (!board_check(b) || (s != nullptr && !search_check(b, *s)) || desired == nullptr ||
        count == 0 || count > hop_values_max) {
      return;
    }
    const std::int64_t lowest = std::int64_t{lowest_desired_of(b)} * 1'000'000;
    constexpr std::int64_t highest = std::int64_t{2'147'483'647} * 1'000'000;
    low = high = desired[0];
    for (std::size_t i = 0; i < count; ++i) {
      const std::int64_t d = desired[i];
      if (d < lowest || d > highest) {
        return;
      }
      low = d < low ? d : low;
      high = d > high ? d : high;
    }
    const std::int64_t ftwbase =
        times_2_32_over(std::int64_t{b.ddsbase} * 1000, b.ddsclk_millihertz);
    span = nearest_words(b, ftwbase);
    // No word in band (a band narrower than one word, say): no divider can
    // put any value in band, and nothing need be weighed.
    status = span.first > span.last ? hop_status::not_in_band : hop_status::made;
  }

  // Weighs every candidate of r1 from to r1 to (within the range, after
  // every r1 below from): by the walk, or skipping each r1 where the first
  // or the last value alone misses by no less than the best so far.
  constexpr void weigh(std::int32_t from, std::int32_t to, hop_method method) {
    if (status != hop_status::made) {
      return;
    }
    hop_floor first(b, desired[0], from), last(b, desired[count - 1], from);
    for (std::int32_t r1 = from; r1 <= to; ++r1, first.next(), last.next()) {
      if (method == hop_method::bounded && best_r1 != 0) {
        const std::uint64_t floor = first.least() > last.least() ? first.least() : last.least();
        if (!error_less(wide{0, floor}, r1, best.error, best_r1)) {
          continue;
        }
      }
      board with_r1 = b;
      with_r1.r1 = r1;
      const hop_dividers dividers =
          hop_dividers_of(with_r1, span, low, high, r1, range.ndiv_low, range.ndiv_high);
      // The larger n first: a later candidate stands only on a smaller worst.
      for (std::int64_t n = dividers.last; n >= dividers.first; --n) {
        const hop_trial trial = hop_try(with_r1, s, span, desired, count, n, best.error, best_r1);
        if (trial.kept) {
          best_r1 = r1;
          best_n = n;
          best = trial.worst;
        }
      }
    }
  }

  // The table of what was weighed into head and words (count of them), or
  // why none.
  constexpr hop_status finish(hop& head, std::uint32_t* words) const {
    if (status != hop_status::made) {
      return status;
    }
    if (best_r1 == 0) {
      return hop_failure(b, range, span, desired, count, low, high);
    }
    const wide step = times(static_cast<std::uint64_t>(b.ddsclk_millihertz) * 1000,
                            static_cast<std::uint64_t>(best_n));
    const double inverse = 1.0 / approximately(step);
    for (std::size_t i = 0; i < count; ++i) {
      const wide k = shifted_32(
          times(static_cast<std::uint64_t>(desired[i]), static_cast<std::uint64_t>(best_r1)));
      words[i] = static_cast<std::uint32_t>(hop_word_of(k, step, inverse).w);
    }
    head = {best_r1, static_cast<std::int32_t>(best_n),
            hop_error_hz(best.error, best_r1, best.below)};
    return hop_status::made;
  }
};

// make_hop_table by either method: the walk is the reference the bounded
// one is tested and measured against.
constexpr hop_status hop_table_by(const board& b, const search* s,
                                  const std::int64_t* desired_microhertz, std::size_t count,
                                  hop& head, std::uint32_t* words, hop_method method) {
  if (words == nullptr) {
    return hop_status::refused;
  }
  hop_search table(b, s, desired_microhertz, count);
  table.weigh(table.range.r1_low, table.range.r1_high, method);
  return table.finish(head, words);
}

} // namespace detail

// The table of the count values desired_microhertz on board b, with one
// divider (C the clock in mHz, D a value in uHz, low and high the band's
// edges):
// - the values: each from the board's lowest desired frequency to
//   2^31 - 1 Hz;
// - the candidates: every r1 of the board (or of the search's r1 range,
//   where s is given), and every n from max(1, floor(d_max * r1 / high) - 1)
//   to ceil(d_min * r1 / low) + 1 within the search's ndiv range;
// - a value's word: the w with the least |C * n * w * 1000 - D * r1 * 2^32|,
//   on a tie the smaller;
// - a candidate is kept where every value's word is at least ftwbase, below
//   2^32, in band, and within the search's PFD range, spur limit and alias
//   limit where given;
// - of those, the least worst exact error (compared across r1 as
//   fractions); on a tie the smaller r1, then the larger n;
// - head and the count words are written only where made; refused for a
//   board or search refused, count 0 or above hop_values_max, a NULL array,
//   or a value out of range; otherwise why no divider holds the set.
constexpr hop_status make_hop_table(const board& b, const search* s,
                                    const std::int64_t* desired_microhertz, std::size_t count,
                                    hop& head, std::uint32_t* words) {
  return detail::hop_table_by(b, s, desired_microhertz, count, head, words,
                              detail::hop_method::bounded);
}

} // namespace synthplan

#endif
