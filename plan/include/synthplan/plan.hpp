// SPDX-License-Identifier: MIT
// synthplan: the frequency plan of a DDS-driven PLL synthesizer.
//
// A direct digital synthesizer (32-bit phase accumulator, 80 MHz clock) feeds
// a phase-locked loop whose output is the DDS output times ndiv / r1. For a
// desired PLL output in whole hertz, make_plan chooses the feedback divider
// ndiv and the DDS tuning word ftw, and works out the frequencies that those
// settings really give.
//
// Everything here is pure arithmetic: no I/O, no allocation, no exceptions.
// The plan itself is constexpr, so plans can be checked at compile time.
#ifndef SYNTHPLAN_PLAN_HPP
#define SYNTHPLAN_PLAN_HPP

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "detail/exact_double.hpp"
#include "detail/wide_integer.hpp"
#include "export.h"
#include "version.h"

namespace synthplan {

// The plan is only right to the last bit when every double operation is
// rounded once, to double: no x87 extended precision.
static_assert(std::numeric_limits<double>::is_iec559, "synthplan needs IEEE 754 doubles");
static_assert(FLT_EVAL_METHOD == 0, "synthplan needs double arithmetic evaluated in double "
                                    "(on 32-bit x86 build with -msse2 -mfpmath=sse)");

// DDS clock, Hz. A tuning word of 2^32 would equal it.
inline constexpr std::int32_t ddsclk = 80'000'000;
// Floor of the divider choice, Hz: the tuning word never falls below this
// frequency's word.
inline constexpr std::int32_t ddsbase = 10'644'691;
// PLL reference divider.
inline constexpr std::int32_t r1 = 23;
// The double nearest to 1/23; the PLL step multiplies by it.
inline constexpr double r1inv = 0.043478260869565216;
// DDS band centre and width, kHz, as printed on the report's header line.
inline constexpr std::int32_t ddscenter = 10'700;
inline constexpr std::int32_t ddsbw = 110;
// Modulus of the 32-bit phase accumulator.
inline constexpr double accumulator_modulus = 4294967296.0;

static_assert(r1inv == 1.0 / 23, "r1inv must be the double nearest to 1/r1");

// One plan: the input, how the settings were reached, the settings and the
// frequencies they give.
struct plan {
  std::int32_t desired;   // desired PLL output, Hz
  std::int64_t ftwbase;   // tuning word of ddsbase
  std::int64_t ftwwant;   // tuning word of desired
  std::int64_t ftwscaled; // ftwwant * r1
  std::int32_t ndiv;      // chosen PLL feedback divider
  std::int64_t ftw;       // chosen DDS tuning word
  double ddsout;          // DDS output at ftw, Hz
  double pllout;          // PLL output, Hz
};

// Tuning word of freq at the given clock: (freq * 2^32) / clock, truncated
// toward zero. The dividend is formed by multiplication, since shifting a
// negative value left is undefined. Requires clock > 0.
constexpr std::int64_t hz_to_ftw(std::int32_t clock, std::int32_t freq) {
  return std::int64_t{freq} * std::int64_t{4294967296} / clock;
}

// Frequency of a tuning word at the given clock, Hz: (clock * word) / 2^32.
// The product is rounded once to double; the division by 2^32 is exact.
// Where doubles are done in software, the same bits come from integers.
constexpr double ftw_to_hz(std::int32_t clock, std::int64_t word) {
  if (SYNTHPLAN_SOFT_DOUBLE != 0 && !detail::constant_evaluated()) {
    return detail::ftw_to_hz_in_integers(clock, word);
  }
  return static_cast<double>(clock) * static_cast<double>(word) / accumulator_modulus;
}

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

// A board as it really is: its DDS clock as measured, and its own PLL
// reference divider, divider floor and DDS band.
struct board {
  std::int64_t ddsclk_millihertz; // DDS clock in millihertz: 80000000000 for 80 MHz
  std::int32_t ddsbase;           // floor of the divider choice, Hz
  std::int32_t r1;                // PLL reference divider
  std::int32_t ddscenter;         // DDS band centre, kHz
  std::int32_t ddsbw;             // DDS band width, kHz
};

// The synthesizer that make_plan(desired) plans for.
inline constexpr board nominal_board = {std::int64_t{ddsclk} * 1000, ddsbase, r1, ddscenter, ddsbw};

// The boards a plan can be made for: a clock C = ddsclk_millihertz / 1000 Hz from
// 1 MHz to just under 2^32 Hz, 1 <= r1 <= 65535, r1 < ddsbase < C / 2, and
// a band of no negative size. Within these every step of the plan fits in
// 64 bits for every desired up to 2^31 - 1, with M = ddsclk_millihertz < 2^42:
//   ftwbase = floor(ddsbase * 2^32 / C) < 2^31, since ddsbase < C / 2, and
//     at least 2, since ddsbase >= 2 and C < 2^32;
//   ftwwant <= 2^31 * 2^32 / C <= 2^63 / 10^6 < 2^44, so ftwscaled =
//     ftwwant * r1 < 2^60;
//   ndiv = ftwscaled / ftwbase <= desired * r1 / (ddsbase - C / 2^32), and
//     ddsbase - C / 2^32 > ddsbase - 1 >= r1, so ndiv < desired < 2^31;
//   ftw < 2 * ftwbase < 2^32, so M * ftw < 2^74, which the DDS output's
//     rounding takes in two 64-bit halves.
namespace board_limits {
inline constexpr std::int64_t ddsclk_millihertz_min = 1'000'000'000;     // 1 MHz
inline constexpr std::int64_t ddsclk_millihertz_max = 4'294'967'295'999; // 2^32 Hz less 1 mHz
inline constexpr std::int32_t r1_min = 1;
inline constexpr std::int32_t r1_max = 65'535;
// The highest floor, Hz, for a clock of the given millihertz: ddsbase < C
// / 2, which board_check tests as ddsbase * 2000 < C (a small CPU then
// needs no signed 64-bit division).
constexpr std::int64_t ddsbase_max(std::int64_t ddsclk_millihertz) {
  return (ddsclk_millihertz - 1) / 2000;
}
static_assert(ddsbase_max(80'000'000'000) * 2000 < 80'000'000'000 &&
                  (ddsbase_max(80'000'000'000) + 1) * 2000 >= 80'000'000'000,
              "ddsbase_max is board_check's bound");
} // namespace board_limits

constexpr bool board_check(const board& b) {
  return b.ddsclk_millihertz >= board_limits::ddsclk_millihertz_min &&
         b.ddsclk_millihertz <= board_limits::ddsclk_millihertz_max &&
         b.r1 >= board_limits::r1_min && b.r1 <= board_limits::r1_max && b.ddsbase > b.r1 &&
         std::int64_t{b.ddsbase} * 2000 < b.ddsclk_millihertz && b.ddscenter >= 0 && b.ddsbw >= 0;
}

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

// Whether b is nominal_board, field for field.
constexpr bool is_nominal(const board& b) {
  return b.ddsclk_millihertz == nominal_board.ddsclk_millihertz &&
         b.ddsbase == nominal_board.ddsbase && b.r1 == nominal_board.r1 &&
         b.ddscenter == nominal_board.ddscenter && b.ddsbw == nominal_board.ddsbw;
}

constexpr std::optional<plan> make_plan(const board& b, std::int32_t desired) {
  // The nominal board's clock is whole hertz and its 1 / r1 a constant:
  // the shorter way to the same plan (the check below says so). Where the
  // doubles come from integers, flash counts more than time: one way only.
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

// Longest text of write_no_plan_message: its words and ten digits.
inline constexpr int no_plan_message_max = 34;

// Writes "no plan exists below N Hz", N the smallest desired with a plan on
// board b (lowest_desired_of), which passes board_check: what the commands
// and the page say of a desired below it. Returns the end of the text; no
// NUL is written.
constexpr char* write_no_plan_message(char* out, const board& b) {
  constexpr char words[] = "no plan exists below ";
  for (const char* c = words; *c != '\0'; ++c) {
    *out++ = *c;
  }
  char digits[10] = {};
  int count = 0;
  for (std::int32_t n = lowest_desired_of(b); n > 0 || count == 0; n /= 10) {
    digits[count++] = static_cast<char>('0' + n % 10);
  }
  while (count > 0) {
    *out++ = digits[--count];
  }
  *out++ = ' ';
  *out++ = 'H';
  *out++ = 'z';
  return out;
}

// The message for the nominal board.
inline constexpr char no_plan_message[] = "no plan exists below 462813 Hz";

namespace detail {
// Whether text, ended by a NUL, is the no-plan message of board b.
constexpr bool is_no_plan_message(const char* text, const board& b) {
  char message[no_plan_message_max] = {};
  const char* end = write_no_plan_message(message, b);
  const char* c = message;
  for (; c != end; ++c, ++text) {
    if (*text != *c) {
      return false;
    }
  }
  return *text == '\0';
}

// Whether text holds the decimal digits of value: a usage that names a
// limit is checked against the constant it names.
constexpr bool names_number(std::string_view text, std::int32_t value) {
  char digits[10] = {};
  int count = 0;
  for (; value > 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  for (std::size_t at = 0; at + static_cast<std::size_t>(count) <= text.size(); ++at) {
    int i = 0;
    while (i < count && text[at + static_cast<std::size_t>(i)] == digits[count - 1 - i]) {
      ++i;
    }
    if (i == count) {
      return true;
    }
  }
  return false;
}
} // namespace detail

static_assert(detail::is_no_plan_message(no_plan_message, nominal_board),
              "no_plan_message is the nominal board's message");

// Whether the plan's DDS output lies in board b's band, edges included:
// ddscenter - ddsbw / 2 to ddscenter + ddsbw / 2 kHz.
constexpr bool in_band(const board& b, const plan& p) {
  const std::int64_t center = std::int64_t{b.ddscenter} * 1000;
  const std::int64_t half = std::int64_t{b.ddsbw} * 500;
  const std::int64_t low = center - half, high = center + half; // below 2^53
  if (SYNTHPLAN_SOFT_DOUBLE != 0 && !detail::constant_evaluated()) {
    // Positive doubles order as their bits do: no double comparison.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &p.ddsout, sizeof bits);
    const auto bits_of = [](std::int64_t edge) {
      const double value = detail::to_double({static_cast<std::uint64_t>(edge), 0});
      std::uint64_t edge_bits = 0;
      std::memcpy(&edge_bits, &value, sizeof edge_bits);
      return edge_bits;
    };
    return (low <= 0 || bits >= bits_of(low)) && high > 0 && bits <= bits_of(high);
  }
  // Both edges convert exactly.
  return p.ddsout >= static_cast<double>(low) && p.ddsout <= static_cast<double>(high);
}

namespace detail {
// ddsout of word w on board b, as a board's plan makes it.
constexpr double board_ddsout(const board& b, std::int64_t w) {
  return to_double(dds_output(b.ddsclk_millihertz, w));
}

// Whether word w's ddsout on board b is in its band, as in_band says.
constexpr bool word_in_band(const board& b, std::int64_t w) {
  plan probe{};
  probe.ddsout = board_ddsout(b, w);
  return in_band(b, probe);
}
} // namespace detail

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
  const std::int64_t center = std::int64_t{b.ddscenter} * 1000;
  const std::int64_t half = std::int64_t{b.ddsbw} * 500;
  const std::int64_t low = center - half, high = center + half; // Hz, |x| < 2^42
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

// K for a desired d on board b, as Q * M + rK.
struct nearest_target {
  std::uint64_t quotient;  // Q
  std::uint64_t remainder; // rK
};

// a * 2^32 as Q * m + r, for a < 2^57 and 0 < m < 2^42: a / m, then two
// digits of base 2^16, each remainder below m so that it takes 16 more bits
// in 64.
constexpr nearest_target times_2_32_divided(std::uint64_t a, std::uint64_t m) {
  std::uint64_t q = a / m, r = a % m;
  for (int step = 0; step < 2; ++step) {
    r <<= 16;
    q = (q << 16) + r / m;
    r %= m;
  }
  return {q, r};
}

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

// a + b, a - b (a >= b) and a < b on two 64-bit halves.
constexpr wide add(wide a, std::uint64_t b) {
  const std::uint64_t low = a.low + b;
  return {a.high + (low < b ? 1 : 0), low};
}
constexpr wide subtract(wide a, wide b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}
constexpr bool less(wide a, wide b) {
  return a.high < b.high || (a.high == b.high && a.low < b.low);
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
template <class Keep = keep_all>
constexpr nearest_setting nearest_search(const board& b, std::int32_t desired, std::int64_t ftwbase,
                                         Keep keep = {}) {
  const word_span words = nearest_words(b, ftwbase);
  const nearest_target target = nearest_target_of(b, desired);
  const divider_span dividers = nearest_dividers(b, desired, target.quotient, words);
  const auto m = static_cast<std::uint64_t>(b.ddsclk_millihertz);
  nearest_setting best;
  wide best_error{0, 0};
  for (std::int64_t n = dividers.last; n >= dividers.first; --n) {
    const auto un = static_cast<std::uint64_t>(n);
    const auto w = static_cast<std::int64_t>(target.quotient / un);
    // K - M * n * w, the error below, and M * n - that, the error above:
    // the smaller word first, so that it stands on a tie.
    const wide below = add(multiply(target.quotient % un, m), target.remainder);
    for (int up = 0; up < 2; ++up) {
      const std::int64_t word = w + up;
      const wide error = up == 0 ? below : subtract(multiply(m, un), below);
      if (word >= words.first && word <= words.last && (!best.found || less(error, best_error)) &&
          keep(n, word)) {
        best = {n, word, true};
        best_error = error;
      }
    }
  }
  return best;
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

static_assert(lowest_desired_of(nominal_board) == lowest_desired &&
                  detail::board_plan<false>(nominal_board, 55'000'002)->ftw ==
                      make_plan(55'000'002)->ftw &&
                  detail::board_plan<false>(nominal_board, 55'000'002)->pllout ==
                      make_plan(55'000'002)->pllout,
              "the nominal board is the synthesizer of make_plan(desired)");

// Longest text that write_fixed6 can produce: a sign, the 309 integer digits
// of the largest double, the point and six decimals.
inline constexpr int fixed6_max = 317;

// Writes value in fixed point with exactly six decimals, as "%.6f" does in
// the C locale: correctly rounded, an exact tie to even, "." as the decimal
// mark, no grouping, no exponent; "inf" and "nan" with their sign. The same
// text on every platform and in every locale, in 64-bit integer arithmetic.
// out must have room for fixed6_max characters; returns the end of the text
// written.
SYNTHPLAN_API char* write_fixed6(char* out, double value);

// The version of the library linked, "1.1.0": beside SYNTHPLAN_VERSION, the
// version of the headers built against, it shows a mismatch.
SYNTHPLAN_API const char* version();

} // namespace synthplan

#endif
