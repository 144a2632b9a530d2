// The alias model against a simulated DAC: the DDS at full phase precision
// through a polynomial nonlinearity, whole periods, taken apart by the
// tests' own FFT; the nearest alias and the minimum-offset check against the
// tests' model of every order; the level in the loop; the worked example at
// the nominal board's crossing; and the edges of the interface, C included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include <synthplan/alias.hpp>
#include <synthplan/plan.h>
#include <synthplan/plan.hpp>

#include "tests/alias_model.hpp"
#include "tests/spectrum.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::bits_of;
using namespace testing::alias_model;
using testing::spectrum::complex;
using testing::spectrum::exact_offset;
using testing::spectrum::fft;
using testing::spectrum::trailing_zeros;
using testing::spectrum::two_pi;

// The DAC's output over one whole period, N = 2^(32 - zeros of ftw)
// samples: x = cos(2 pi phase / 2^32) at the accumulator's full phase,
// through y = sum_{k=1..M} 2^(k-1) x^k, whose every harmonic up to M is
// there (the top one of each power at amplitude 1), and its spectrum's
// lines: the bins 1 to N / 2 above a thousandth of a unit line.
struct dac_lines {
  std::int64_t samples;
  std::int64_t carrier_bin;
  std::set<std::int64_t> lines;
};

dac_lines simulate_dac(std::int64_t ftw, std::int32_t harmonics) {
  const int zeros = trailing_zeros(static_cast<std::uint64_t>(ftw));
  const std::size_t samples = std::size_t{1} << (32 - zeros);
  std::vector<complex> y(samples);
  std::uint32_t phase = 0;
  for (std::size_t n = 0; n < samples; ++n) {
    const double x = std::cos(two_pi * static_cast<double>(phase) / 4294967296.0);
    double power = 1, sum = 0;
    for (std::int32_t k = 1; k <= harmonics; ++k) {
      power *= 2 * x;
      sum += power / 2;
    }
    y[n] = sum;
    phase += static_cast<std::uint32_t>(ftw);
  }
  fft(y);
  dac_lines d{
      static_cast<std::int64_t>(samples), folded(static_cast<std::uint64_t>(ftw)) >> zeros, {}};
  for (std::size_t bin = 1; bin <= samples / 2; ++bin) {
    if (std::abs(y[bin]) / static_cast<double>(samples) > 1e-3) {
      d.lines.insert(static_cast<std::int64_t>(bin));
    }
  }
  return d;
}

void expect_matches_dac(const board& b, std::int64_t ftw, std::int32_t harmonics) {
  SCOPED_TRACE(::testing::Message() << "ftw " << ftw << " M " << harmonics);
  const dac_lines d = simulate_dac(ftw, harmonics);
  const int zeros = trailing_zeros(static_cast<std::uint64_t>(ftw));
  // Every line is the carrier or a model alias, and every model alias off
  // DC is a line.
  std::set<std::int64_t> model{d.carrier_bin};
  for (std::int32_t m = 2; m <= harmonics; ++m) {
    const std::int64_t bin = folded(static_cast<std::uint64_t>(ftw) * m) >> zeros;
    if (bin != 0) {
      model.insert(bin);
    }
  }
  EXPECT_EQ(d.lines, model);
  // The library's nearest alias is a line (or on the carrier, where a model
  // alias is), at its exact offset, and no other line is nearer.
  const std::optional<alias> found = nearest_alias(b, ftw, harmonics);
  ASSERT_TRUE(found.has_value());
  const double at_carrier = 0;
  bool matched = false;
  std::int64_t nearest_lines = d.samples;
  for (const std::int64_t bin : d.lines) {
    const std::int64_t lines = bin - d.carrier_bin;
    if (lines != 0) {
      nearest_lines = std::min(nearest_lines, lines < 0 ? -lines : lines);
    }
    matched = matched || bits_of(exact_offset(lines, b.ddsclk_millihertz, d.samples)) ==
                             bits_of(found->offset_hz);
  }
  EXPECT_TRUE(matched) << found->offset_hz;
  if (found->offset_hz != at_carrier) {
    EXPECT_EQ(bits_of(std::fabs(found->offset_hz)),
              bits_of(exact_offset(nearest_lines, b.ddsclk_millihertz, d.samples)));
  }
  // Its order is the least distance's, on a tie the smaller.
  model_alias best{0, std::numeric_limits<std::int64_t>::max()};
  for (std::int32_t m = 2; m <= harmonics; ++m) {
    const model_alias a = alias_of(ftw, m);
    if (std::llabs(a.distance) < std::llabs(best.distance)) {
      best = a;
    }
  }
  EXPECT_EQ(found->harmonic, best.harmonic);
}

TEST(NearestAlias, AgreesWithTheSimulatedDac) {
  const board other_clock = {79'999'987'654, 10'644'691, 23, 10'700, 110};
  std::mt19937_64 generator(37);
  std::vector<std::int64_t> words = {
      std::int64_t{1} << 30,                   // fclk / 4: the 3rd harmonic on the carrier
      (std::int64_t{1} << 30) + (1 << 18),     // just above it
      139'810 * 4096,                          // 10 Hz below 2 * fclk / 15: 2^19 samples
      34'953 * 16'384,                         // 142 Hz above it: the 14th and 16th beside
      (std::int64_t{572'662'306} >> 16) << 16, // 163 Hz below it
      std::int64_t{3} << 30,                   // above half the clock: the carrier folds
      0xffff'0000,                             // the top of the accumulator
      1 << 16,                                 // the lowest of its period
  };
  // The named words, and seeded ones to 32 in the large run.
  while (words.size() < static_cast<std::size_t>(testing::model_cases(12, 32))) {
    const int zeros = std::uniform_int_distribution<int>(16, 24)(generator);
    words.push_back(static_cast<std::int64_t>(((generator() | 1) << zeros) & 0xffff'ffff));
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::int32_t harmonics = 2 + static_cast<std::int32_t>(i % 15);
    expect_matches_dac(i % 2 == 0 ? nominal_board : other_clock, words[i], harmonics);
    expect_matches_dac(nominal_board, words[i], 16);
  }
}

// Words of every kind, far too long a period to simulate, against the
// tests' model of every order.
TEST(NearestAlias, AgreesWithTheModelOfEveryOrder) {
  std::mt19937_64 generator(2026);
  const board boards[] = {nominal_board,
                          {80'000'000'160, 10'644'691, 23, 10'700, 110},
                          {1'000'000'000, 100'000, 3, 300, 20}};
  for (const board& b : boards) {
    for (int i = 0; i < 3000; ++i) {
      const auto ftw = std::uniform_int_distribution<std::int64_t>(1, 4'294'967'295)(generator);
      const std::int32_t harmonics = std::uniform_int_distribution<std::int32_t>(2, 64)(generator);
      model_alias best{0, std::numeric_limits<std::int64_t>::max()};
      for (std::int32_t m = 2; m <= harmonics; ++m) {
        const model_alias a = alias_of(ftw, m);
        if (std::llabs(a.distance) < std::llabs(best.distance)) {
          best = a;
        }
      }
      const std::optional<alias> found = nearest_alias(b, ftw, harmonics);
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->harmonic, best.harmonic) << ftw;
      EXPECT_EQ(bits_of(found->offset_hz), bits_of(offset_hz(best.distance, b.ddsclk_millihertz)))
          << ftw;
      // The limit weighs every order; the nearest decides.
      const double min_hz = std::fabs(found->offset_hz) * (i % 3 == 0 ? 0.5 : 2.0);
      EXPECT_EQ(alias_clear(b, ftw, harmonics, min_hz),
                clear(b.ddsclk_millihertz, ftw, harmonics, min_hz))
          << ftw;
    }
  }
}

TEST(NearestAlias, TheCrossingOfTheNominalBand) {
  // The nearest plan of 59,826,086 Hz puts the DDS 9 words below 2 * fclk
  // / 15: the 14th and 16th land 137 words either side, a tie the smaller
  // order takes.
  const plan p = *make_nearest_plan(nominal_board, 59'826'086);
  ASSERT_EQ(p.ndiv, 129);
  ASSERT_EQ(p.ftw, 572'662'297);
  const std::optional<alias> a = nearest_alias(nominal_board, p.ftw, 16);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->harmonic, 14);
  EXPECT_EQ(bits_of(a->offset_hz), bits_of(offset_hz(137, nominal_board.ddsclk_millihertz)));
  EXPECT_EQ(alias_of(p.ftw, 16).distance, -137);
  // Below order 14 the nearest alias is far off.
  const std::optional<alias> low_orders = nearest_alias(nominal_board, p.ftw, 13);
  ASSERT_TRUE(low_orders.has_value());
  EXPECT_GT(std::fabs(low_orders->offset_hz), 1e6);
  // At fclk / 4 the 3rd harmonic lies on the carrier: inside every loop,
  // never clear.
  const std::optional<alias> quarter = nearest_alias(nominal_board, std::int64_t{1} << 30, 3);
  ASSERT_TRUE(quarter.has_value());
  EXPECT_EQ(quarter->harmonic, 3);
  EXPECT_EQ(quarter->offset_hz, 0.0);
  EXPECT_FALSE(alias_clear(nominal_board, std::int64_t{1} << 30, 3, 0));
}

TEST(NearestAlias, TheMinimumIsReadAsTheRowsWriteIt) {
  const std::int64_t ftw = 572'662'297;
  const double offset = nearest_alias(nominal_board, ftw, 16)->offset_hz; // 2.551...
  const double text = written(offset);
  EXPECT_FALSE(alias_clear(nominal_board, ftw, 16, text));
  EXPECT_TRUE(alias_clear(nominal_board, ftw, 16, text - 0.000001));
  EXPECT_TRUE(alias_clear(nominal_board, ftw, 16, 0));
  EXPECT_FALSE(alias_clear(nominal_board, ftw, 16, 1e6));
}

TEST(LoopAlias, InsideTheLoopItIsRaisedByTheLoopGain) {
  plan p = *make_nearest_plan(nominal_board, 59'826'086);
  const std::optional<double> in_loop = loop_alias_dbc(nominal_board, p, 16, 10'000, -60);
  ASSERT_TRUE(in_loop.has_value());
  EXPECT_EQ(bits_of(*in_loop), bits_of(-60 + loop_gain_db(nominal_board, 129)));
  EXPECT_NEAR(*in_loop, -60 + 20 * std::log10(129.0 / 23), 1e-9);
  // Outside a loop narrower than its offset, none; 0 is any offset.
  EXPECT_FALSE(loop_alias_dbc(nominal_board, p, 16, 2.5, -60).has_value());
  EXPECT_TRUE(loop_alias_dbc(nominal_board, p, 16, 0, -60).has_value());
  // Below the 14th order the nearest is far away.
  EXPECT_FALSE(loop_alias_dbc(nominal_board, p, 13, 10'000, -60).has_value());
  p.ftw = std::int64_t{1} << 30;
  EXPECT_TRUE(loop_alias_dbc(nominal_board, p, 3, 1e-6, -60).has_value());
}

TEST(NearestAlias, RefusesWhatIsOutOfRange) {
  board refused = nominal_board;
  refused.r1 = 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(nearest_alias(refused, 5, 2).has_value());
  for (const std::int64_t ftw : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1} << 32}) {
    EXPECT_FALSE(nearest_alias(nominal_board, ftw, 2).has_value()) << ftw;
    EXPECT_FALSE(alias_clear(nominal_board, ftw, 2, 0)) << ftw;
  }
  for (const std::int32_t harmonics : {-1, 0, 1, 65}) {
    EXPECT_FALSE(nearest_alias(nominal_board, 5, harmonics).has_value()) << harmonics;
  }
  EXPECT_TRUE(nearest_alias(nominal_board, 4'294'967'295, 64).has_value());
  EXPECT_FALSE(alias_clear(nominal_board, 572'662'297, 16, -1));
  EXPECT_FALSE(alias_clear(nominal_board, 572'662'297, 16, nan));
  EXPECT_FALSE(make_nearest_plan(nominal_board, 60'000'000, alias_limit{1, 0}).has_value());
  EXPECT_FALSE(make_nearest_plan(nominal_board, 60'000'000, alias_limit{16, nan}).has_value());
}

TEST(NearestAlias, TheCInterface) {
  const synthplan_board board = {80'000'000'000, 10'644'691, 23, 10'700, 110};
  synthplan_alias out = {-7, 1.5};
  ASSERT_TRUE(synthplan_nearest_alias(&board, 572'662'297, 16, &out));
  const std::optional<alias> expected = nearest_alias(nominal_board, 572'662'297, 16);
  EXPECT_EQ(out.harmonic, expected->harmonic);
  EXPECT_EQ(bits_of(out.offset_hz), bits_of(expected->offset_hz));
  const synthplan_board refused = {80'000'000'000, 10'644'691, 0, 10'700, 110};
  const synthplan_alias before = {-7, 1.5};
  for (const bool made :
       {synthplan_nearest_alias(&refused, 5, 16, &out),
        synthplan_nearest_alias(&board, 0, 16, &out), synthplan_nearest_alias(&board, 5, 65, &out),
        synthplan_nearest_alias(&board, 5, 1, &out),
        synthplan_nearest_alias(nullptr, 5, 16, &out)}) {
    EXPECT_FALSE(made);
  }
  EXPECT_FALSE(synthplan_nearest_alias(&board, 5, 16, nullptr));
  synthplan_alias untouched = before;
  EXPECT_FALSE(synthplan_nearest_alias(&board, 1LL << 32, 16, &untouched));
  EXPECT_EQ(untouched.harmonic, -7);
  EXPECT_EQ(untouched.offset_hz, 1.5);
}

// The same bits at compile time as at run time.
constexpr std::optional<alias> compiled = nearest_alias(nominal_board, 572'662'297, 16);
static_assert(compiled.has_value() && compiled->harmonic == 14, "nearest_alias is constexpr");

TEST(NearestAlias, CompileTimeAndRunTimeAgree) {
  volatile std::int64_t ftw = 572'662'297;
  const std::optional<alias> run = nearest_alias(nominal_board, ftw, 16);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(bits_of(run->offset_hz), bits_of(compiled->offset_hz));
}

} // namespace
} // namespace synthplan
