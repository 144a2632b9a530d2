// SPDX-License-Identifier: MIT
// synthplan's synthesizer: the nominal board's values, a board as it really
// is and the limits it must keep, the record of a plan, and the DDS band
// every rule weighs a plan against.
#ifndef SYNTHPLAN_BOARD_HPP
#define SYNTHPLAN_BOARD_HPP

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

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

// Whether b is nominal_board, field for field.
constexpr bool is_nominal(const board& b) {
  return b.ddsclk_millihertz == nominal_board.ddsclk_millihertz &&
         b.ddsbase == nominal_board.ddsbase && b.r1 == nominal_board.r1 &&
         b.ddscenter == nominal_board.ddscenter && b.ddsbw == nominal_board.ddsbw;
}

// The edges of board b's DDS band, Hz: ddscenter - ddsbw / 2 and
// ddscenter + ddsbw / 2 kHz, in whole hertz since both are in kHz. For a
// board that board_check takes, |edge| < 2^42 (and below 2^53, so a double
// holds each exactly).
struct band_edges {
  std::int64_t low, high;
};

constexpr band_edges band_edges_hz(const board& b) {
  const std::int64_t center = std::int64_t{b.ddscenter} * 1000;
  const std::int64_t half = std::int64_t{b.ddsbw} * 500;
  return {center - half, center + half};
}

// Whether the plan's DDS output lies in board b's band, edges included:
// ddscenter - ddsbw / 2 to ddscenter + ddsbw / 2 kHz.
constexpr bool in_band(const board& b, const plan& p) {
  const band_edges edges = band_edges_hz(b);
  const std::int64_t low = edges.low, high = edges.high;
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

} // namespace synthplan

#endif
