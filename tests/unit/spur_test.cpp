// The spur model against the DDS itself: the truncated phase simulated
// sample by sample over a whole period and taken apart by an FFT of the
// test's own, for seeded tuning words and phase widths; the window's walk
// against every line of the closed form; the closed form against a direct
// transform of long error sequences; the sine and logarithm against the C
// library's; and the edges of the interface.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <synthplan/plan.h>
#include <synthplan/spur.hpp>

#include "tests/exact.hpp"
#include "tests/spectrum.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::bits_of;
using testing::spectrum::complex;
using testing::spectrum::exact_offset;
using testing::spectrum::fft;
using testing::spectrum::trailing_zeros;
using testing::spectrum::two_pi;

// The DDS output over one whole period: N = 2^(32 - zeros of ftw) samples
// of exp(2 pi i floor(phase / 2^B) / 2^P), and its spectrum.
struct simulated {
  std::vector<complex> spectrum;
  std::int64_t carrier_bin;
};

// ftw is a word, 0 < ftw < 2^32.
simulated simulate(std::int64_t ftw, int phase_bits) {
  const int zeros = trailing_zeros(static_cast<std::uint64_t>(ftw));
  const std::size_t samples = std::size_t{1} << (32 - zeros);
  std::vector<complex> table(std::size_t{1} << phase_bits);
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = std::polar(1.0, two_pi * static_cast<double>(i) / static_cast<double>(table.size()));
  }
  std::vector<complex> y(samples);
  std::uint32_t phase = 0;
  for (std::size_t n = 0; n < samples; ++n) {
    y[n] = table[phase >> (32 - phase_bits)];
    phase += static_cast<std::uint32_t>(ftw);
  }
  fft(y);
  return {y, ftw >> zeros}; // below 2^(32 - zeros), the number of samples
}

// Every line of the simulated spectrum within each window against the
// library's worst: the library's line is one of them, its level within
// 0.005 dB of the simulation's, no line of the window is larger, and where
// the simulation's largest stands clear of the next, it is the library's.
void expect_matches_simulation(const board& b, std::int64_t ftw, int phase_bits,
                               std::initializer_list<double> windows_hz) {
  const simulated s = simulate(ftw, phase_bits);
  const auto samples = static_cast<std::int64_t>(s.spectrum.size());
  const double carrier = std::abs(s.spectrum[static_cast<std::size_t>(s.carrier_bin)]);
  const bool truncated = (ftw & ((std::int64_t{1} << (32 - phase_bits)) - 1)) != 0;
  for (const double within_hz : windows_hz) {
    SCOPED_TRACE(::testing::Message()
                 << "ftw " << ftw << " P " << phase_bits << " W " << within_hz);
    double largest = -1e300, second = -1e300, largest_offset = 0;
    std::optional<double> at_library;
    const std::optional<spur> found = worst_spur(b, ftw, phase_bits, within_hz);
    // The widest |lines| whose offset is within the window: offsets grow with it.
    std::int64_t widest = samples / 2;
    if (within_hz != 0) {
      std::int64_t low = 0;
      while (low < widest) {
        const std::int64_t mid = (low + widest + 1) / 2;
        if (exact_offset(mid, b.ddsclk_millihertz, samples) <= within_hz) {
          low = mid;
        } else {
          widest = mid - 1;
        }
      }
    }
    for (std::int64_t bin = 0; bin < samples; ++bin) {
      std::int64_t lines = (bin - s.carrier_bin + samples) % samples;
      if (lines == 0) {
        continue;
      }
      if (lines > samples / 2) {
        lines -= samples;
      }
      if ((lines < 0 ? -lines : lines) > widest) {
        continue;
      }
      const double level =
          20 * std::log10(std::abs(s.spectrum[static_cast<std::size_t>(bin)]) / carrier);
      if (found &&
          bits_of(exact_offset(lines, b.ddsclk_millihertz, samples)) == bits_of(found->offset_hz)) {
        at_library = level;
      }
      if (level > largest) {
        second = largest;
        largest = level;
        largest_offset = exact_offset(lines, b.ddsclk_millihertz, samples);
      } else if (level > second) {
        second = level;
      }
    }
    // Without truncation the "lines" are the FFT's rounding, below -250 dBc.
    if (!truncated || largest < -250) {
      EXPECT_FALSE(found.has_value()) << found->offset_hz;
      continue;
    }
    ASSERT_TRUE(found.has_value());
    ASSERT_TRUE(at_library.has_value()) << "no line at " << found->offset_hz;
    EXPECT_NEAR(found->dbc, *at_library, 0.005);
    EXPECT_LE(largest, found->dbc + 0.005);
    if (largest - second > 0.01) {
      EXPECT_EQ(bits_of(found->offset_hz), bits_of(largest_offset));
    }
  }
}

std::int64_t seeded_word(std::mt19937_64& generator, int zeros) {
  const std::uint64_t odd = generator() | 1;
  return static_cast<std::int64_t>((odd << zeros) & 0xffffffff);
}

TEST(WorstSpur, AgreesWithTheSimulatedDds) {
  std::mt19937_64 generator(31);
  const board boards[] = {nominal_board, {79'999'987'654, 10'644'691, 23, 10'700, 110}};
  // Every width of phase; three words of each in the large run, one here.
  const int words = testing::model_cases(1, 3);
  for (int phase_bits = 3; phase_bits <= 16; ++phase_bits) {
    for (int i = 0; i < words; ++i) {
      // A period of 2^10 to 2^16 samples; below 2^B, so that bits are dropped.
      std::uniform_int_distribution<int> zeros(std::min(16, 31 - phase_bits),
                                               std::min(22, 31 - phase_bits));
      const std::int64_t ftw = seeded_word(generator, zeros(generator));
      // Both boards by turns, across the widths where one word each is tried.
      const board& b = boards[(words == 1 ? phase_bits : i) % 2];
      const double spacing = static_cast<double>(b.ddsclk_millihertz) / 1000 /
                             static_cast<double>(std::int64_t{1} << (32 - trailing_zeros(ftw)));
      expect_matches_simulation(b, ftw, phase_bits,
                                {0.0, 20'000.0, 3.5 * spacing, spacing, 0.5 * spacing});
    }
  }
}

TEST(WorstSpur, AgreesWithTheSimulatedDdsOverAMillionSamples) {
  // 2^20 samples, the longest period simulated: 12 trailing zeros (2^18,
  // 14 of them, in the small run).
  const std::int64_t ftw =
      testing::model_cases(0, 1) ? 0x7654'3000 | (1 << 12) : 0x7654'0000 | (1 << 14);
  for (const int phase_bits : {8, 14}) {
    expect_matches_simulation(nominal_board, ftw, phase_bits, {0.0, 20'000.0, 700.0});
  }
}

// No line truncated: the words whose low B bits are 0, and P = 32.
TEST(WorstSpur, NoneWhereNothingIsDropped) {
  // Words whose low 32 - P bits are 0, each below 2^32.
  for (const int phase_bits : {3, 14, 16}) {
    const std::int64_t ftw = (std::int64_t{0x5b} << (32 - phase_bits)) & 0xffffffff;
    expect_matches_simulation(nominal_board, ftw, phase_bits, {0.0});
  }
  for (const std::int64_t ftw :
       {std::int64_t{1}, std::int64_t{571'482'909}, std::int64_t{4'294'967'295}}) {
    EXPECT_FALSE(worst_spur(nominal_board, ftw, 32, 0).has_value());
  }
  EXPECT_FALSE(worst_spur(nominal_board, 0, 12, 0).has_value());
}

// The worst line of every window, by every line of the closed form: k = m q
// mod L, its level falling with the distance of a + k from a multiple of L,
// in units of 2^-P: min(k * 2^P + 1, (L - k) * 2^P - 1). The largest level
// is the least distance; a tie (only at P = 1) goes to the smaller |t|, then
// the positive one.
TEST(WorstSpur, TheWalkFindsTheWorstLineOfEveryWindow) {
  for (const int phase_bits : {1, 2, 5}) {
    for (int length_bits = 1; length_bits <= 7; ++length_bits) {
      const std::int64_t length = std::int64_t{1} << length_bits;
      for (std::int64_t odd = 1; odd < length; odd += 2) {
        std::int64_t inverse = 1;
        while (inverse * odd % length != 1) {
          inverse += 2;
        }
        for (std::int64_t window = 1; window <= length / 2; ++window) {
          std::int64_t best_t = 0, best_distance = std::numeric_limits<std::int64_t>::max();
          for (std::int64_t m = 1; m < length; ++m) {
            const std::int64_t t = m > length / 2 ? m - length : m;
            if ((t < 0 ? -t : t) > window) {
              continue;
            }
            const std::int64_t k = m * inverse % length;
            const std::int64_t distance =
                std::min((k << phase_bits) + 1, ((length - k) << phase_bits) - 1);
            const bool better = distance < best_distance ||
                                (distance == best_distance &&
                                 (std::abs(t) < std::abs(best_t) || (t == -best_t && t > 0)));
            if (better) {
              best_t = t;
              best_distance = distance;
            }
          }
          const detail::spur_line line = detail::worst_line(static_cast<std::uint64_t>(length),
                                                            static_cast<std::uint64_t>(odd),
                                                            static_cast<std::uint64_t>(window));
          ASSERT_EQ(line.t, best_t) << "L " << length << " r' " << odd << " window " << window;
          ASSERT_EQ((line.j << phase_bits) - 1, best_distance)
              << "L " << length << " r' " << odd << " window " << window;
        }
      }
    }
  }
}

// Long periods, too long to simulate whole: the error sequence e[n] =
// exp(-2 pi i (n r mod 2^B) / 2^32) over its period L, transformed directly
// at the line the library names and at its mirror; the carrier's own line
// is e's line 0.
TEST(WorstSpur, TheClosedFormHoldsForLongPeriods) {
  struct long_case {
    std::int64_t ftw;
    int phase_bits;
    double within_hz;
  };
  const long_case cases[] = {
      {0x1234'5678 | 1, 12, 20'000}, // L = 2^20
      {0x0fed'cba9, 12, 0},          // L = 2^20, the overall worst
      {0x2468'ace1 << 1, 11, 3'000}, // L = 2^20 again, r even
  };
  for (const long_case& c : cases) {
    const int dropped_bits = 32 - c.phase_bits;
    const std::int64_t r = c.ftw & ((std::int64_t{1} << dropped_bits) - 1);
    const int length_bits = dropped_bits - trailing_zeros(static_cast<std::uint64_t>(r));
    const std::int64_t length = std::int64_t{1} << length_bits;
    const std::optional<spur> found = worst_spur(nominal_board, c.ftw, c.phase_bits, c.within_hz);
    ASSERT_TRUE(found.has_value());
    // The line number t from the offset: exact, as the offset is.
    const auto t = static_cast<std::int64_t>(
        std::llround(found->offset_hz * static_cast<double>(length) / 80'000'000.0));
    EXPECT_EQ(bits_of(found->offset_hz), bits_of(exact_offset(t, 80'000'000'000, length)));
    const auto line = [&](std::int64_t m) {
      complex sum = 0;
      for (std::int64_t n = 0; n < length; ++n) {
        const std::int64_t dropped = (n * r) & ((std::int64_t{1} << dropped_bits) - 1);
        const double turns = -static_cast<double>(dropped) / 4294967296.0 -
                             static_cast<double>((m * n) % length) / static_cast<double>(length);
        sum += std::polar(1.0, two_pi * turns);
      }
      return std::abs(sum);
    };
    const double carrier = line(0);
    EXPECT_NEAR(20 * std::log10(line((t + length) % length) / carrier), found->dbc, 0.005);
    EXPECT_LT(20 * std::log10(line((length - t) % length) / carrier), found->dbc);
  }
}

// Edges: L = 2 puts the line at fclk / 2, taken as positive; a window below
// the line spacing holds none, one exactly at a line's offset holds it.
TEST(WorstSpur, Edges) {
  const board b = nominal_board;
  // P = 3, r = 2^28: s = 28, L = 2, the only line at +40 MHz.
  const std::optional<spur> half = worst_spur(b, std::int64_t{3} << 28, 3, 0);
  ASSERT_TRUE(half.has_value());
  EXPECT_EQ(half->offset_hz, 40'000'000.0);
  EXPECT_NEAR(half->dbc, 20 * std::log10(std::tan(3.14159265358979323846 / 16)), 1e-9);
  expect_matches_simulation(b, std::int64_t{3} << 28, 3, {0.0});
  // P = 31: B = 1, every odd word has L = 2 too.
  const std::optional<spur> widest = worst_spur(b, 571'482'909, 31, 0);
  ASSERT_TRUE(widest.has_value());
  EXPECT_EQ(widest->offset_hz, 40'000'000.0);
  // r = 1 at P = 14: L = 2^18, spacing 80 MHz / 2^18 = 305.17578125 Hz.
  const double spacing = 305.17578125;
  EXPECT_FALSE(worst_spur(b, 1, 14, spacing / 2).has_value());
  const std::optional<spur> first = worst_spur(b, 1, 14, spacing);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(std::fabs(first->offset_hz), spacing);
  // A line counts by its offset as the rows write it: 305.175781, which a
  // user reads and types as the bound, holds it, though the double
  // 305.17578125 lies above it; a bound below that text's double does not.
  const std::optional<spur> as_written = worst_spur(b, 1, 14, 305.175781);
  ASSERT_TRUE(as_written.has_value());
  EXPECT_EQ(std::fabs(as_written->offset_hz), spacing);
  EXPECT_FALSE(worst_spur(b, 1, 14, std::nextafter(305.175781, 0.0)).has_value());
  EXPECT_FALSE(worst_spur(b, 1, 14, 305.17578).has_value());
  // Ties at the seventh decimal go to even, as the writer's: at L = 2^17
  // the lines are 610.3515625 Hz apart, line 1 written 610.351562 and line
  // 3 (1831.0546875) 1831.054688.
  const struct {
    double within_hz;
    std::uint64_t window;
  } ties[] = {
      {610.351562, 1}, {610.351561, 0}, {1220.703125, 2}, {1831.054687, 2}, {1831.054688, 3},
  };
  for (const auto& tie : ties) {
    EXPECT_EQ(detail::spur_window(b, 17, tie.within_hz), tie.window) << tie.within_hz;
  }
  // On a board whose offsets are not whole micro-units: the worst line of
  // word 109 at P 20 lies at -2128906.250505615 Hz, written
  // -2128906.250506; a bound of that text takes it, one of its double's
  // digits (below the text) the next line in, at 1230468.750292 Hz.
  board fast = nominal_board;
  fast.ddsclk_millihertz = 80'000'000'019;
  const std::optional<spur> edge = worst_spur(fast, 109, 20, 2128906.250506);
  ASSERT_TRUE(edge.has_value());
  EXPECT_EQ(edge->offset_hz, -2128906.250505615);
  EXPECT_EQ(edge->dbc, -120.41198913046605);
  const std::optional<spur> inside = worst_spur(fast, 109, 20, 2128906.250505615);
  ASSERT_TRUE(inside.has_value());
  EXPECT_EQ(inside->offset_hz, 1230468.7502922362);
  // The overall worst (k = L - 1): m = L - r', here r' = 1, so t = -1.
  const std::optional<spur> any = worst_spur(b, 1, 14, 0);
  ASSERT_TRUE(any.has_value());
  EXPECT_EQ(any->offset_hz, -spacing);
  EXPECT_NEAR(any->dbc, -6.02 * 14, 0.3);
  // An infinite window is any window.
  const std::optional<spur> infinite =
      worst_spur(b, 571'482'909, 14, std::numeric_limits<double>::infinity());
  const std::optional<spur> zero = worst_spur(b, 571'482'909, 14, 0);
  ASSERT_TRUE(infinite && zero);
  EXPECT_EQ(bits_of(infinite->offset_hz), bits_of(zero->offset_hz));
  EXPECT_EQ(bits_of(infinite->dbc), bits_of(zero->dbc));
}

// The offset rule against the writer itself: for seeded offsets of every
// size a board makes (1 MHz / 2^31 up to 2^31 Hz), the six-decimal text
// read back with strtod is the least bound that holds the offset.
TEST(WorstSpur, AnOffsetIsWithinTheBoundItsTextMakes) {
  std::mt19937_64 generator(40);
  for (int i = 0, cases = testing::model_cases(20'000, 200'000); i < cases; ++i) {
    const double o = std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(generator),
                                std::uniform_int_distribution<int>(-11, 30)(generator));
    char text[fixed6_max + 1];
    *write_fixed6(text, o) = '\0';
    const double bound = std::strtod(text, nullptr);
    ASSERT_TRUE(detail::written_at_most(o, bound)) << text;
    ASSERT_FALSE(detail::written_at_most(o, std::nextafter(bound, 0.0))) << text;
  }
}

// The largest line of any word is at most tan(pi 2^-(P+1)) of the carrier
// (about -6.02 P + 3.92 dBc), reached where the error's period is 2 words,
// and long periods come down to about -6.02 P dBc: the bound the README
// and the man page state, weighed against the closed form worked out here.
TEST(WorstSpur, TheLargestLineOfAnyWordIsBoundedAtAPeriodOfTwo) {
  for (const int phase_bits : {8, 12, 14}) {
    const double bound_dbc =
        20 * std::log10(std::tan(3.141592653589793 / std::ldexp(2.0, phase_bits)));
    const int dropped = 32 - phase_bits;
    double largest = -400;
    for (int zeros = dropped - 1; zeros >= std::max(0, dropped - 11); --zeros) {
      for (std::int64_t odd = 1;
           odd < std::min<std::int64_t>(std::int64_t{1} << (dropped - zeros), 64); odd += 2) {
        const std::int64_t ftw =
            (575'537'152 & ~((std::int64_t{1} << dropped) - 1)) | (odd << zeros);
        const std::optional<spur> s = worst_spur(nominal_board, ftw, phase_bits, 0);
        ASSERT_TRUE(s.has_value()) << ftw;
        EXPECT_LE(s->dbc, bound_dbc + 0.005) << ftw;
        largest = std::max(largest, s->dbc);
        if (zeros == dropped - 1) {
          EXPECT_NEAR(s->dbc, bound_dbc, 0.005) << "a period of 2";
        }
      }
    }
    EXPECT_NEAR(largest, bound_dbc, 0.005);
    EXPECT_NEAR(bound_dbc, -6.0206 * phase_bits + 3.92, 0.01);
  }
  // The README's example: P = 14, ftw 575537152, a period of 2.
  EXPECT_NEAR(worst_spur(nominal_board, 575'537'152, 14, 0)->dbc, -80.37, 0.005);
}

TEST(WorstSpur, RefusesWhatIsOutOfRange) {
  const board refused = {80'000'000'000, 10'644'691, 0, 10'700, 110};
  EXPECT_FALSE(worst_spur(refused, 571'482'909, 14, 0).has_value());
  for (const std::int64_t ftw : {std::int64_t{-1}, std::int64_t{4'294'967'296}}) {
    EXPECT_FALSE(worst_spur(nominal_board, ftw, 14, 0).has_value()) << ftw;
  }
  for (const std::int32_t phase_bits : {0, -1, 33}) {
    EXPECT_FALSE(worst_spur(nominal_board, 571'482'909, phase_bits, 0).has_value()) << phase_bits;
  }
  for (const double within_hz : {-1.0, -0.0 - 1e-300, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(worst_spur(nominal_board, 571'482'909, 14, within_hz).has_value()) << within_hz;
  }
}

// The loop raises the spur by 20 log10(ndiv / r1), added to the DDS level.
TEST(LoopSpur, AddsTheLoopGain) {
  const board b = nominal_board;
  const std::optional<plan> p = make_plan(b, 2'147'483'646);
  ASSERT_TRUE(p.has_value());
  const std::optional<spur> at_dds = worst_spur(b, p->ftw, 14, 20'000);
  const std::optional<spur> in_loop = loop_spur(b, *p, 14, 20'000);
  ASSERT_TRUE(at_dds && in_loop);
  EXPECT_EQ(bits_of(in_loop->offset_hz), bits_of(at_dds->offset_hz));
  EXPECT_EQ(bits_of(in_loop->dbc), bits_of(at_dds->dbc + loop_gain_db(b, p->ndiv)));
  EXPECT_NEAR(loop_gain_db(b, p->ndiv), 20 * std::log10(p->ndiv / 23.0), 1e-12);
}

TEST(WorstSpur, TheCInterface) {
  const synthplan_board c_board = SYNTHPLAN_NOMINAL_BOARD;
  synthplan_spur out = {1.5, 2.5};
  ASSERT_TRUE(synthplan_worst_spur(&c_board, 571'482'909, 14, 20'000, &out));
  const std::optional<spur> expected = worst_spur(nominal_board, 571'482'909, 14, 20'000);
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(bits_of(out.offset_hz), bits_of(expected->offset_hz));
  EXPECT_EQ(bits_of(out.dbc), bits_of(expected->dbc));
  synthplan_spur untouched = {1.5, 2.5};
  EXPECT_FALSE(synthplan_worst_spur(&c_board, std::int64_t{1} << 18, 14, 0, &untouched));
  EXPECT_FALSE(synthplan_worst_spur(&c_board, 571'482'909, 33, 0, &untouched));
  EXPECT_EQ(untouched.offset_hz, 1.5);
  EXPECT_EQ(untouched.dbc, 2.5);
}

// The model's own sine and logarithm: within 1e-12 of the C library's,
// relative, over the arguments the levels take.
TEST(Elementary, SineAndLogarithm) {
  std::mt19937_64 generator(5);
  for (int e = -40; e <= -1; ++e) {
    for (int i = 0; i < 50; ++i) {
      const double x =
          std::ldexp(1.0 + std::uniform_real_distribution<double>(0, 1)(generator), e - 1);
      if (x <= 0.5) {
        const double expected = std::sin(3.14159265358979323846 * x);
        EXPECT_NEAR(detail::sin_pi(x), expected, 1e-12 * expected) << x;
      }
    }
  }
  EXPECT_EQ(detail::sin_pi(0.5), 1.0);
  EXPECT_EQ(detail::sin_pi(0.0), 0.0);
  // Where the sine's table and series meet, to the documented 1e-15.
  for (int i = 0; i <= 100'000; ++i) {
    const double x = 0.04 + 0.21 * i / 100'000;
    const long double expected = std::sin(3.14159265358979323846264338327950288L * x);
    ASSERT_NEAR(static_cast<long double>(detail::sin_pi(x)), expected, 1e-15L * expected) << x;
  }
  for (int e = -100; e <= 100; ++e) {
    for (const double f : {0.70710678, 0.9999999, 1.0, 1.0000001, 1.3, 1.41421357, 1.9}) {
      const double x = std::ldexp(f, e);
      const double expected = std::log(x);
      EXPECT_NEAR(detail::ln(x), expected, 1e-12 * std::fabs(expected) + 1e-300) << x;
    }
  }
  EXPECT_EQ(detail::ln(1.0), 0.0);
}

// The same bits at compile time as at run time.
constexpr std::optional<spur> compiled = worst_spur(nominal_board, 571'482'909, 14, 20'000);
static_assert(compiled.has_value(), "worst_spur is constexpr");

TEST(WorstSpur, CompileTimeAndRunTimeAgree) {
  volatile std::int64_t ftw = 571'482'909;
  const std::optional<spur> run = worst_spur(nominal_board, ftw, 14, 20'000);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(bits_of(run->offset_hz), bits_of(compiled->offset_hz));
  EXPECT_EQ(bits_of(run->dbc), bits_of(compiled->dbc));
}

} // namespace
} // namespace synthplan
