// SPDX-License-Identifier: MIT
// synthplan's model of the DAC's harmonics: where each harmonic's alias
// lands beside the carrier, exactly, from the tuning word alone.
//
// A DAC's nonlinearity makes harmonics m * f of the DDS output f. Sampled
// at fclk, harmonic m is the word m * ftw mod 2^32, folded into the first
// Nyquist zone: a_m = min(t_m, 2^32 - t_m), t_m = m * ftw mod 2^32, as the
// carrier is, c = min(ftw, 2^32 - ftw). Where f sits near a fraction k *
// fclk / (m -+ 1), a_m comes near c, and the alias passes the band filter
// beside the carrier; inside the loop's bandwidth the PLL raises it by
// 20 * log10(ndiv / r1). Near 2 * fclk / 15 (10,666,666.67 Hz on the
// nominal board) the 14th and 16th land on the carrier, at 15 times the
// DDS's distance from that point.
//
// Every offset here is (a_m - c) * C / (2^32 * 1000) Hz (C the clock in
// mHz), correctly rounded, from integers alone. The model gives where the
// aliases are, not how loud each order is: one level for every order,
// given by the user, and no filter skirt or loop shape.
#ifndef SYNTHPLAN_ALIAS_HPP
#define SYNTHPLAN_ALIAS_HPP

#include <cstdint>
#include <optional>

#include "board.hpp"
#include "nearest.hpp"
#include "ordinary.hpp"
#include "spur.hpp"

namespace synthplan {

// A harmonic's alias: its order m and its offset from the carrier, Hz
// (negative below it).
struct alias {
  std::int32_t harmonic;
  double offset_hz;
};

// The orders the model weighs: 2 to harmonics_max.
inline constexpr std::int32_t harmonics_max = 64;

// A limit on the aliases of the settings the nearest rule weighs: a setting
// is kept where every alias of order 2 to harmonics lies more than
// min_offset_hz from the carrier.
struct alias_limit {
  std::int32_t harmonics;
  double min_offset_hz;
};

namespace detail {

// The nearest alias in words: its order and a_m - c, signed, for 1 <= ftw
// <= 2^32 - 1 and 2 <= harmonics <= 64.
struct alias_word {
  std::int32_t harmonic;
  std::int64_t distance;
};

// A word t mod 2^32 folded into the first Nyquist zone, min(t, 2^32 - t):
// in 32 bits 0 - t is 2^32 - t.
constexpr std::uint32_t fold_word(std::uint32_t t) { return t < 0u - t ? t : 0u - t; }

// Harmonic m's a_m - c for word w: in 32 bits the product m * w wraps mod
// 2^32 by itself.
constexpr std::int64_t alias_distance(std::uint32_t w, std::uint32_t m) {
  return std::int64_t{fold_word(m * w)} - std::int64_t{fold_word(w)};
}

// With f_k = fold(k * ftw), the k-th multiple of the word folded into the
// first zone, |a_m - c| = |f_m - f_1| = min(f_(m-1), f_(m+1)): on the
// circle of 2^32 words, | |a| - |b| | is the distance of a from b or from
// -b, whichever is nearer. So the least |a_m - c| over m = 2 ... M is the
// least f_k over k = 1 ... M + 1 (k = 2 only where M >= 3, as m = 3's f_(m
// - 1)), one fold a multiple instead of two and a difference. Its smallest
// order: k = 1 gives m = 2; k = 2 gives m = 3, or m = 2 where f_3 ties;
// past them the least k with the least f_k gives m = k - 1, below any
// other k's.
constexpr alias_word nearest_alias_word(std::int64_t ftw, std::int32_t harmonics) {
  const auto w = static_cast<std::uint32_t>(ftw);
  // The least f_k * 128 + k is the least f_k, on a tie the smaller k (k <
  // 128): a minimum a row of rows takes without a branch.
  const auto key_of = [w](std::uint32_t k) { return std::uint64_t{fold_word(k * w)} << 7 | k; };
  // Two minima, of the odd k and of the even, so that neither waits long on
  // the other.
  std::uint64_t odd = key_of(1), even = harmonics >= 3 ? key_of(2) : UINT64_MAX;
  const auto top = static_cast<std::uint32_t>(harmonics) + 1;
  std::uint32_t next = 3;
  for (; next + 1 <= top; next += 2) {
    const std::uint64_t a = key_of(next), b = key_of(next + 1);
    odd = a < odd ? a : odd;
    even = b < even ? b : even;
  }
  if (next <= top) {
    const std::uint64_t a = key_of(next);
    odd = a < odd ? a : odd;
  }
  const std::uint64_t least = odd < even ? odd : even;
  const auto k = static_cast<std::int32_t>(least & 127);
  const std::int32_t m = k == 1   ? 2
                         : k == 2 ? (fold_word(3 * w) == fold_word(2 * w) ? 2 : 3)
                                  : k - 1;
  return {m, alias_distance(w, static_cast<std::uint32_t>(m))};
}

// A distance in words as an offset in Hz: |distance| <= 2^31, so it is the
// DDS output of that word, correctly rounded, with the distance's sign (and
// 0 on the carrier, which the plan's words never ask of ddsout).
constexpr double alias_offset_hz(const board& b, std::int64_t distance) {
  if (distance == 0) {
    return 0;
  }
  const double magnitude = board_ddsout(b, distance < 0 ? -distance : distance);
  return distance < 0 ? -magnitude : magnitude;
}

constexpr bool alias_args_check(const board& b, std::int64_t ftw, std::int32_t harmonics) {
  return board_check(b) && ftw >= 1 && ftw <= 4'294'967'295 && harmonics >= 2 &&
         harmonics <= harmonics_max;
}

// Whether an alias offset counts within within_hz, as a truncation spur's
// does (written_at_most; 0: every offset); an alias on the carrier is within
// every bound.
constexpr bool alias_within(double offset_hz, double within_hz) {
  const double size = offset_hz < 0 ? -offset_hz : offset_hz;
  return size == 0 || within_hz == 0 || written_at_most(size, within_hz);
}

// Whether the nearest alias of (ftw, harmonics) lies more than
// min_offset_hz >= 0 from the carrier, read as the rows write it.
constexpr bool alias_clear_of(const board& b, std::int64_t ftw, std::int32_t harmonics,
                              double min_offset_hz) {
  const alias_word nearest = nearest_alias_word(ftw, harmonics);
  if (nearest.distance == 0) {
    return false;
  }
  const double size = board_ddsout(b, nearest.distance < 0 ? -nearest.distance : nearest.distance);
  return !written_at_most(size, min_offset_hz);
}

} // namespace detail

// The nearest alias of tuning word ftw on board b among the harmonics m = 2
// to harmonics: the m with the least |a_m - c|, on a tie the smaller m, and
// its offset (a_m - c) * C / (2^32 * 1000) Hz, the double nearest it. None
// for a board that board_check refuses, a word outside 1 ... 2^32 - 1 or
// harmonics outside 2 ... 64.
constexpr std::optional<alias> nearest_alias(const board& b, std::int64_t ftw,
                                             std::int32_t harmonics) {
  if (!detail::alias_args_check(b, ftw, harmonics)) {
    return std::nullopt;
  }
  const detail::alias_word nearest = detail::nearest_alias_word(ftw, harmonics);
  return alias{nearest.harmonic, detail::alias_offset_hz(b, nearest.distance)};
}

// Whether every alias of order 2 to harmonics lies more than min_offset_hz
// from the carrier: the nearest alias's |offset_hz|, written with six
// decimals as the rows write it, is above min_offset_hz (an alias on the
// carrier never is). False for what nearest_alias refuses and for a
// min_offset_hz below 0 or not a number.
constexpr bool alias_clear(const board& b, std::int64_t ftw, std::int32_t harmonics,
                           double min_offset_hz) {
  return detail::alias_args_check(b, ftw, harmonics) && min_offset_hz >= 0 &&
         detail::alias_clear_of(b, ftw, harmonics, min_offset_hz);
}

// The level at the PLL output of plan p's nearest alias where it lies within
// the loop bandwidth (0: any offset; an alias on the carrier always does):
// harmonic_dbc, the DAC's level of every harmonic, plus loop_gain_db(b,
// p.ndiv), the sum of the two doubles. Of the aliases in the loop, with one
// level for every order, the nearest is the loudest. None where it lies
// outside, or for what nearest_alias refuses.
constexpr std::optional<double> loop_alias_dbc(const board& b, const plan& p,
                                               std::int32_t harmonics, double loop_bw_hz,
                                               double harmonic_dbc) {
  const std::optional<alias> a = nearest_alias(b, p.ftw, harmonics);
  if (!a || !(loop_bw_hz >= 0) || !detail::alias_within(a->offset_hz, loop_bw_hz)) {
    return std::nullopt;
  }
  return harmonic_dbc + loop_gain_db(b, p.ndiv);
}

namespace detail {

// Whether an alias limit can be weighed: 2 to 64 orders and a minimum
// offset of 0 or more.
constexpr bool alias_limit_check(const alias_limit& limit) {
  return limit.harmonics >= 2 && limit.harmonics <= harmonics_max && limit.min_offset_hz >= 0;
}

// Whether setting (ndiv, ftw) passes the alias limit (the word alone tells).
constexpr bool within_alias_limit(const board& b, const alias_limit& limit, std::int64_t ftw) {
  return ftw >= 1 && alias_clear_of(b, ftw, limit.harmonics, limit.min_offset_hz);
}

// The nearest plan among the settings keep(ndiv, ftw) keeps, and the
// ordinary plan where none is.
template <class Keep>
constexpr std::optional<plan> nearest_plan_kept(const board& b, std::int32_t desired, Keep keep) {
  const std::optional<plan> p = make_plan(b, desired);
  if (!p) {
    return p;
  }
  return with_setting<SYNTHPLAN_SOFT_DOUBLE != 0>(b, *p,
                                                  nearest_search(b, desired, p->ftwbase, keep));
}

} // namespace detail

// The nearest plan among the settings whose aliases pass limit (before the
// nearest is chosen), and the ordinary plan where none does; nothing below
// lowest_desired_of(b) or for a limit alias_limit_check refuses.
constexpr std::optional<plan> make_nearest_plan(const board& b, std::int32_t desired,
                                                const alias_limit& limit) {
  if (!detail::alias_limit_check(limit)) {
    return std::nullopt;
  }
  return detail::nearest_plan_kept(b, desired, [&b, &limit](std::int64_t, std::int64_t ftw) {
    return detail::within_alias_limit(b, limit, ftw);
  });
}

// The same under both limits: a setting is kept where it passes each.
constexpr std::optional<plan> make_nearest_plan(const board& b, std::int32_t desired,
                                                const spur_limit& spurs,
                                                const alias_limit& aliases) {
  if (!detail::alias_limit_check(aliases)) {
    return std::nullopt;
  }
  return detail::nearest_plan_kept(b, desired,
                                   [&b, &spurs, &aliases](std::int64_t ndiv, std::int64_t ftw) {
                                     return detail::within_limit(b, spurs, ndiv, ftw) &&
                                            detail::within_alias_limit(b, aliases, ftw);
                                   });
}

} // namespace synthplan

#endif
