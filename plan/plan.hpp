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

#include <cfloat>
#include <cstdint>
#include <limits>
#include <optional>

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
constexpr double ftw_to_hz(std::int32_t clock, std::int64_t word) {
  return static_cast<double>(clock) * static_cast<double>(word) / accumulator_modulus;
}

// The plan for a desired PLL output, or nothing where no divider of at least
// 1 exists: every desired below lowest_desired, negative values included.
constexpr std::optional<plan> make_plan(std::int32_t desired) {
  plan p{};
  p.desired = desired;
  p.ftwbase = hz_to_ftw(ddsclk, ddsbase);
  p.ftwwant = hz_to_ftw(ddsclk, desired);
  p.ftwscaled = p.ftwwant * r1;
  // The largest divider that keeps the tuning word at or above ftwbase.
  const std::int64_t ndiv = p.ftwscaled / p.ftwbase;
  if (ndiv < 1) {
    return std::nullopt;
  }
  p.ndiv = static_cast<std::int32_t>(ndiv);
  p.ftw = p.ftwscaled / std::int64_t{p.ndiv};
  p.ddsout = ftw_to_hz(ddsclk, p.ftw);
  // Multiplied by the stored 1/23, not divided by 23: the two differ in the
  // last bit for some inputs.
  p.pllout = (p.ddsout * static_cast<double>(p.ndiv)) * r1inv;
  return p;
}

// The smallest desired frequency with a plan (ndiv 1), Hz.
inline constexpr std::int32_t lowest_desired = 462'813;

static_assert(make_plan(lowest_desired).has_value() && !make_plan(lowest_desired - 1).has_value(),
              "lowest_desired must be the first frequency with a plan");

// What the commands say of a desired frequency below lowest_desired.
inline constexpr char no_plan_message[] = "no plan exists below 462813 Hz";

namespace detail {
// Whether text holds the decimal digits of value, for the message above.
constexpr bool names_number(const char* text, std::int32_t value) {
  char digits[10] = {};
  int count = 0;
  for (; value > 0; value /= 10) {
    digits[count++] = static_cast<char>('0' + value % 10);
  }
  for (; *text != '\0'; ++text) {
    int i = 0;
    while (i < count && text[i] == digits[count - 1 - i]) {
      ++i;
    }
    if (i == count) {
      return true;
    }
  }
  return false;
}
} // namespace detail

static_assert(detail::names_number(no_plan_message, lowest_desired),
              "the no-plan message names the lowest frequency with a plan");

// Longest text that write_fixed6 can produce: a sign, the 309 integer digits
// of the largest double, the point and six decimals.
inline constexpr int fixed6_max = 317;

// Writes value in fixed point with exactly six decimals, as "%.6f" does in
// the C locale: correctly rounded, an exact tie to even, "." as the decimal
// mark, no grouping, no exponent; "inf" and "nan" with their sign. The same
// text on every platform and in every locale, in 64-bit integer arithmetic.
// out must have room for fixed6_max characters; returns the end of the text
// written.
char* write_fixed6(char* out, double value);

// The version of the library linked, "1.1.0": beside SYNTHPLAN_VERSION, the
// version of the headers built against, it shows a mismatch.
const char* version();

} // namespace synthplan

#endif
