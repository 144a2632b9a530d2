// SPDX-License-Identifier: MIT
// synthplan's spur model: the DDS's phase-truncation spurs of a tuning word,
// their offsets and levels exactly, at the DDS and inside the PLL's loop.
//
// The accumulator holds phi[n] = n * ftw mod 2^32, and the sine table takes
// its top P bits (1 <= P <= 32), so the DDS puts out (an ideal table and
// DAC, in quadrature) y[n] = exp(2 pi i floor(phi[n] / 2^B) / 2^P), B = 32 -
// P. The bits dropped are phi[n] mod 2^B = n * r mod 2^B, r = ftw mod 2^B:
//   y[n] = exp(2 pi i phi[n] / 2^32) * e[n],
//   e[n] = exp(-2 pi i (n * r mod 2^B) / 2^32),
// the carrier times an error sequence. With r = r' * 2^s (r' odd) and L =
// 2^(B - s), n * r mod 2^B = 2^s * (n * r' mod L), so e[n] = exp(-2 pi i a
// (n r' mod L) / L) with a = 2^-P: e has period L, and y holds the carrier
// and lines at offsets m * fclk / L, m = 1 ... L - 1 (m - L above L / 2).
// Line m of e is (1/L) sum_n e[n] exp(-2 pi i m n / L). As j = n r' mod L
// runs over 0 ... L - 1 so does n = j q mod L, q = r'^-1 mod L, and the sum
// is geometric in j:
//   E[m] = (1/L) sum_j exp(-2 pi i j (a + k) / L),  k = m q mod L,
//   |E[m]| = |sin(pi (a + k))| / (L |sin(pi (a + k) / L)|)
//          = sin(pi a) / (L |sin(pi (a + k) / L)|),
// k being whole. Over the carrier (k = 0) that is sin(pi a / L) / |sin(pi (a
// + k) / L)|: the nearer a + k comes to a multiple of L, the larger the
// line. The largest is k = L - 1: tan(pi a / 2) at L = 2, about -6.02 * P
// + 3.92 dBc, falling to about -6.02 * P dBc as L grows.
//
// Where r = 0 nothing is dropped, and there is no spur.
#ifndef SYNTHPLAN_SPUR_HPP
#define SYNTHPLAN_SPUR_HPP

#include <cstdint>
#include <optional>

#include <synthplan/detail/elementary.hpp>
#include <synthplan/plan.hpp>

namespace synthplan {

// One spur: its offset from the carrier, Hz (negative below it), and its
// level over the carrier, dBc.
struct spur {
  double offset_hz;
  double dbc;
};

namespace detail {

// The worst line of a window, before its level is worked out: its signed
// line number t (offset t * fclk / L) and j, the distance of a + k from
// the nearest multiple of L being j - a.
struct spur_line {
  std::int64_t t;
  std::int64_t j;
};

// The largest line of a window |t| <= window (1 <= window <= L / 2).
//
// Line m's k is near a multiple of L from below where k = L - j, and then
// m = -j r' mod L. So the worst line of the window is the least j >= 1
// whose j r' mod L comes within window of a multiple of L: for j < k_n,
// the denominator of the n-th convergent of r' / L, |j r' - h L| >= |k_(n-1)
// r' - h_(n-1) L| (the best approximations are the convergents), so the
// first convergent whose residual is at most window holds the least j. The
// residuals are Euclid's remainders of L and r'; the n-th one's sign is
// (-1)^n, so k_n r' = +residual (mod L) for n even, and m = -residual. The
// last remainder is 1 <= window, so the walk ends, in O(log L) steps.
// Every other line of the window is smaller: its own j is larger, and its
// mirror -t has k = j, a distance of j + a.
constexpr spur_line worst_line(std::uint64_t length, std::uint64_t odd_part, std::uint64_t window) {
  // L <= 2^31, so every residual and denominator fits 32 bits, whose
  // division is the quicker.
  std::uint32_t residual_before = static_cast<std::uint32_t>(length);
  std::uint32_t residual = static_cast<std::uint32_t>(odd_part);
  std::uint32_t denominator_before = 0, denominator = 1;
  bool odd_step = false;
  while (residual > window) {
    const std::uint32_t quotient = residual_before / residual;
    const std::uint32_t next_residual = residual_before - quotient * residual;
    const std::uint32_t next_denominator = quotient * denominator + denominator_before;
    residual_before = residual;
    residual = next_residual;
    denominator_before = denominator;
    denominator = next_denominator;
    odd_step = !odd_step;
  }
  const auto t = static_cast<std::int64_t>(residual);
  // fclk / 2 (only L = 2) is taken as the positive offset.
  const bool positive = odd_step || residual * 2 == length;
  return {positive ? t : -t, static_cast<std::int64_t>(denominator)};
}

// |t| * fclk / L Hz, correctly rounded: the DDS output of the word |t| *
// 2^32 / L (below 2^31, since |t| <= L / 2), which the plan rounds already.
constexpr double line_offset(const board& b, std::int64_t t, int length_bits) {
  const std::int64_t word = (t < 0 ? -t : t) << (32 - length_bits);
  const double magnitude = board_ddsout(b, word);
  return t < 0 ? -magnitude : magnitude;
}

// The bits a word's phase drops at width P: r = r' * 2^s, L = 2^(B - s).
struct truncation {
  std::uint64_t odd_part; // r'
  int zeros;              // s
  int length_bits;        // B - s, at least 1
};

// ftw's truncation at phase_bits, for 0 <= ftw < 2^32 and 1 <= P <= 32;
// none where r = 0.
constexpr std::optional<truncation> truncation_of(std::int64_t ftw, std::int32_t phase_bits) {
  const int dropped_bits = 32 - phase_bits; // B
  const std::uint64_t r =
      static_cast<std::uint64_t>(ftw) & ((std::uint64_t{1} << dropped_bits) - 1);
  if (r == 0) {
    return std::nullopt;
  }
  int zeros = 0;
  while ((r >> zeros & 1) == 0) {
    ++zeros;
  }
  return truncation{r >> zeros, zeros, dropped_bits - zeros};
}

// x = m / 2^s exactly, for a double 0 < x < 2^53 whose s is at most 64:
// doubling is exact, and x is whole once s is reached.
struct dyadic_parts {
  std::uint64_t m;
  int s;
};

constexpr dyadic_parts dyadic_of(double x) {
  int s = 0;
  while (x != static_cast<double>(static_cast<std::uint64_t>(x)) && s < 64) {
    x *= 2;
    ++s;
  }
  return {static_cast<std::uint64_t>(x), s};
}

// x = m / 2^s times 10^6, rounded to the nearest, an exact tie to even,
// for s <= 64 and a result below 2^63: the product m * 10^6 (below 2^73)
// as hi * 2^32 + lo, then shifted.
constexpr std::uint64_t micro_units(const dyadic_parts& x) {
  const std::uint64_t low = (x.m & 0xffffffff) * 1'000'000;
  const std::uint64_t hi = (x.m >> 32) * 1'000'000 + (low >> 32);
  const std::uint64_t lo = low & 0xffffffff;
  if (x.s == 0) {
    return hi << 32 | lo;
  }
  std::uint64_t quotient = 0, rest = 0;
  if (x.s <= 32) {
    quotient = hi << (32 - x.s) | lo >> x.s;
    rest = lo & ((std::uint64_t{1} << x.s) - 1);
  } else {
    quotient = hi >> (x.s - 32);
    rest = (hi & ((std::uint64_t{1} << (x.s - 32)) - 1)) << 32 | lo;
  }
  const std::uint64_t half = std::uint64_t{1} << (x.s - 1);
  return rest > half || (rest == half && (quotient & 1) != 0) ? quotient + 1 : quotient;
}

// Whether an offset's magnitude o > 0, written with six decimals as the rows
// write it (to nearest, an exact tie to even), is at most within_hz > 0,
// that text read back as the sweep reads a bound (its micro-units over
// 10^6, one correctly rounded division): what a user reads in a row counts
// when the same text is typed as the bound. Far from the bound the doubles
// tell (o is below 2^32, so its text is within 5e-7 of it, and each sum
// here is off by at most 4.8e-7); near it, o = m / 2^s gives its micro-
// units exactly. An offset is at least 1 MHz / 2^31, so s <= 64.
constexpr bool written_at_most(double o, double within_hz) {
  if (o + 0.000002 <= within_hz) {
    return true;
  }
  if (o >= within_hz + 0.000002) {
    return false;
  }
  return static_cast<double>(micro_units(dyadic_of(o))) / 1e6 <= within_hz;
}

// Whether line t's offset counts within within_hz (0: every line does).
constexpr bool line_within(const board& b, std::uint64_t t, int length_bits, double within_hz) {
  return within_hz == 0 ||
         written_at_most(line_offset(b, static_cast<std::int64_t>(t), length_bits), within_hz);
}

// The widest window of lines |t| whose offsets are within within_hz >= 0
// (line_within), for a period of 2^length_bits; L / 2 (every line) where
// within_hz is 0, and 0 where no line is within. The estimate is off by
// less than one line, so a step or two settles it.
constexpr std::uint64_t spur_window(const board& b, int length_bits, double within_hz) {
  const std::uint64_t half = std::uint64_t{1} << (length_bits - 1);
  if (line_within(b, half, length_bits, within_hz)) {
    return half;
  }
  const double estimate = within_hz * static_cast<double>(std::uint64_t{1} << length_bits) *
                          1000.0 / static_cast<double>(b.ddsclk_millihertz);
  std::uint64_t window =
      estimate < static_cast<double>(half) ? static_cast<std::uint64_t>(estimate) : half;
  while (window < half && line_within(b, window + 1, length_bits, within_hz)) {
    ++window;
  }
  while (window > 0 && !line_within(b, window, length_bits, within_hz)) {
    --window;
  }
  return window;
}

// sin(pi x1), x1 = 2^(s - 32): the numerator of every level of a word
// with s trailing zeros in its dropped bits.
constexpr double level_numerator(int zeros) { return sin_pi(power_of_two(zeros - 32)); }

// The line's amplitude over the carrier's, sin(pi x1) / sin(pi x2), where
// a + k lies j - a from a multiple of L: x2 = (j * 2^P - 1) * 2^(s - 32),
// exact; numerator is level_numerator(s).
constexpr double line_ratio(double numerator, std::int32_t phase_bits, int zeros, std::int64_t j) {
  const double x2 = static_cast<double>((j << phase_bits) - 1) * power_of_two(zeros - 32);
  return numerator / sin_pi(x2);
}

// The line's level over the carrier, dBc: 20 log10 of line_ratio.
constexpr double line_level(double numerator, std::int32_t phase_bits, int zeros, std::int64_t j) {
  return decibels(line_ratio(numerator, phase_bits, zeros, j));
}

// The worst line within within_hz as its offset and its ratio to the
// carrier, before the level is taken in dB; none as worst_spur has none.
struct spur_ratio {
  double offset_hz;
  double ratio;
};

constexpr std::optional<spur_ratio> worst_spur_ratio(const board& b, std::int64_t ftw,
                                                     std::int32_t phase_bits, double within_hz) {
  if (!board_check(b) || ftw < 0 || ftw > 4'294'967'295 || phase_bits < 1 || phase_bits > 32 ||
      !(within_hz >= 0)) {
    return std::nullopt;
  }
  const std::optional<truncation> dropped = truncation_of(ftw, phase_bits);
  if (!dropped) {
    return std::nullopt;
  }
  const std::uint64_t window = spur_window(b, dropped->length_bits, within_hz);
  if (window == 0) {
    return std::nullopt;
  }
  const spur_line line =
      worst_line(std::uint64_t{1} << dropped->length_bits, dropped->odd_part, window);
  return spur_ratio{
      line_offset(b, line.t, dropped->length_bits),
      line_ratio(level_numerator(dropped->zeros), phase_bits, dropped->zeros, line.j)};
}

} // namespace detail

// 20 * log10(ndiv / r1), dB: what the loop adds to a spur within its
// bandwidth on the way to the PLL output.
constexpr double loop_gain_db(const board& b, std::int64_t ndiv) {
  return detail::decibels(static_cast<double>(ndiv) / static_cast<double>(b.r1));
}

namespace detail {
// The in-loop spur of divider ndiv and word ftw: the DDS's level within the
// bandwidth plus loop_gain_db(ndiv), the sum of the two doubles.
constexpr std::optional<spur> loop_spur_of(const board& b, std::int64_t ndiv, std::int64_t ftw,
                                           std::int32_t phase_bits, double loop_bw_hz) {
  const std::optional<spur_ratio> s = worst_spur_ratio(b, ftw, phase_bits, loop_bw_hz);
  if (!s) {
    return std::nullopt;
  }
  return spur{s->offset_hz, decibels(s->ratio) + loop_gain_db(b, ndiv)};
}

} // namespace detail

// The worst phase-truncation spur of tuning word ftw at phase width
// phase_bits (P) on board b, at the DDS, within within_hz of the carrier:
// of the lines whose |offset_hz|, written with six decimals as synthplan's
// rows write it (to nearest, an exact tie to even), is at most within_hz,
// the one with the largest level; 0 means any offset. That line is unique (two
// lines' levels tie only at P = 1, and never the largest's), so the order
// of a tie, the smaller |offset| and then the positive one, never decides.
// offset_hz is t * C / (1000 * L) Hz (C the clock in mHz) correctly
// rounded, and dbc is 20 * log10(sin(pi x1) / sin(pi x2)) with x1 =
// 2^(s-32) and x2 = (j * 2^P - 1) * 2^(s-32), both exact: the two sines,
// one division and one logarithm, in that order. None where r = 0, where no
// line is within within_hz, for a board that board_check refuses, a word
// outside 0 ... 2^32 - 1, P outside 1 ... 32, or a within_hz that is
// negative or not a number.
constexpr std::optional<spur> worst_spur(const board& b, std::int64_t ftw, std::int32_t phase_bits,
                                         double within_hz) {
  const std::optional<detail::spur_ratio> s =
      detail::worst_spur_ratio(b, ftw, phase_bits, within_hz);
  if (!s) {
    return std::nullopt;
  }
  return spur{s->offset_hz, detail::decibels(s->ratio)};
}

// The worst spur of plan p that reaches the PLL output: its DDS's worst
// spur within the loop bandwidth (worst_spur of p.ftw within loop_bw_hz, 0
// meaning any offset), its level raised by loop_gain_db(b, p.ndiv), the sum
// of the two doubles. None as worst_spur has none.
constexpr std::optional<spur> loop_spur(const board& b, const plan& p, std::int32_t phase_bits,
                                        double loop_bw_hz) {
  return detail::loop_spur_of(b, p.ndiv, p.ftw, phase_bits, loop_bw_hz);
}

// A limit on the in-loop spur of the settings the nearest rule weighs.
struct spur_limit {
  std::int32_t phase_bits;
  double loop_bw_hz;
  double max_dbc; // a setting is kept where its in-loop spur is at most this, or it has none
};

namespace detail {
constexpr bool within_limit(const board& b, const spur_limit& limit, std::int64_t ndiv,
                            std::int64_t ftw) {
  const std::optional<spur> s = loop_spur_of(b, ndiv, ftw, limit.phase_bits, limit.loop_bw_hz);
  return !s || s->dbc <= limit.max_dbc;
}
} // namespace detail

// The nearest plan among the settings whose in-loop spur is within limit
// (detail::within_limit, before the nearest is chosen): make_nearest_plan's
// rule over fewer settings, and its fallback, the ordinary plan, where none
// is kept.
constexpr std::optional<plan> make_nearest_plan(const board& b, std::int32_t desired,
                                                const spur_limit& limit) {
  const std::optional<plan> p = make_plan(b, desired);
  if (!p) {
    return p;
  }
  const auto keep = [&b, &limit](std::int64_t ndiv, std::int64_t ftw) {
    return detail::within_limit(b, limit, ndiv, ftw);
  };
  return detail::with_setting<SYNTHPLAN_SOFT_DOUBLE != 0>(
      b, *p, detail::nearest_search(b, desired, p->ftwbase, keep));
}

} // namespace synthplan

#endif
