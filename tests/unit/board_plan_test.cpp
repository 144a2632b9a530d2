// Plans for other boards: which boards are taken, a model of the plan in
// exact rationals against the library for seeded boards and inputs, each
// board's lowest frequency, the band's edges, and the nominal board.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include <synthplan/plan.hpp>

#include "tests/exact.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using namespace testing::exact;
using testing::bits_of;

// floor(a * 2^32 * 1000 / m), exactly.
std::int64_t tuning_word(std::int64_t a, std::int64_t m) {
  std::uint64_t remainder = 0;
  const u128 q = divide(shift_left(multiply(static_cast<std::uint64_t>(a), 1000), 32),
                        static_cast<std::uint64_t>(m), remainder);
  return static_cast<std::int64_t>(q.low);
}

// x * y rounded to double, from their exact product.
double product(double x, double y) {
  std::uint64_t mx = 0, my = 0;
  int ex = 0, ey = 0;
  split(x, mx, ex);
  split(y, my, ey);
  return round_to_double(multiply(mx, my), ex + ey);
}

// The plan of a board, step by step as defined, in exact rationals.
std::optional<plan> model(const board& b, std::int32_t desired) {
  if (desired < 0) {
    return std::nullopt;
  }
  plan p{};
  p.desired = desired;
  p.ftwbase = tuning_word(b.ddsbase, b.ddsclk_millihertz);
  p.ftwwant = tuning_word(desired, b.ddsclk_millihertz);
  p.ftwscaled = p.ftwwant * b.r1;
  // The largest divider whose multiple of ftwbase stays within ftwscaled.
  std::int64_t low = 0, high = std::int64_t{1} << 32;
  while (high - low > 1) {
    const std::int64_t mid = (low + high) / 2;
    (mid * p.ftwbase <= p.ftwscaled ? low : high) = mid;
  }
  if (low == 0) {
    return std::nullopt;
  }
  p.ndiv = static_cast<std::int32_t>(low);
  p.ftw = p.ftwscaled / low;
  // ddsout = M * ftw / (1000 * 2^32), and 1 / r1, each rounded once.
  const u128 dds =
      multiply(static_cast<std::uint64_t>(b.ddsclk_millihertz), static_cast<std::uint64_t>(p.ftw));
  p.ddsout = nearest_quotient(dds, std::uint64_t{1000} << 32);
  const double r1inv = nearest_quotient(u128{0, 1}, static_cast<std::uint64_t>(b.r1));
  p.pllout = product(product(p.ddsout, static_cast<double>(p.ndiv)), r1inv);
  return p;
}

void expect_same(const board& b, std::int32_t desired) {
  SCOPED_TRACE(::testing::Message() << "clock " << b.ddsclk_millihertz << " mHz, base " << b.ddsbase
                                    << ", r1 " << b.r1 << ", desired " << desired);
  const std::optional<plan> p = make_plan(b, desired);
  const std::optional<plan> m = model(b, desired);
  ASSERT_EQ(p.has_value(), m.has_value());
  if (!p) {
    return;
  }
  EXPECT_EQ(p->ftwbase, m->ftwbase);
  EXPECT_EQ(p->ftwwant, m->ftwwant);
  EXPECT_EQ(p->ftwscaled, m->ftwscaled);
  EXPECT_EQ(p->ndiv, m->ndiv);
  EXPECT_EQ(p->ftw, m->ftw);
  EXPECT_EQ(bits_of(p->ddsout), bits_of(m->ddsout));
  EXPECT_EQ(bits_of(p->pllout), bits_of(m->pllout));
}

// A board anywhere in the bounds: the clock spread over its whole range in
// powers of two, a divider of any size, and a floor between them.
board seeded_board(std::mt19937_64& generator) {
  const int bits = std::uniform_int_distribution<int>(30, 41)(generator);
  const std::int64_t clock = std::uniform_int_distribution<std::int64_t>(
      std::max<std::int64_t>(1'000'000'000, std::int64_t{1} << bits),
      std::min<std::int64_t>(4'294'967'295'999, (std::int64_t{1} << (bits + 1)) - 1))(generator);
  const std::int32_t r1 = std::uniform_int_distribution<std::int32_t>(
      1, std::uniform_int_distribution<int>(0, 1)(generator) != 0 ? 65'535 : 64)(generator);
  const std::int64_t half_clock_hz = (clock - 1) / 2000; // below C / 2
  const auto ddsbase = static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(
      r1 + 1, std::max<std::int64_t>(r1 + 1, half_clock_hz))(generator));
  return {clock, ddsbase, r1, 0, 0};
}

TEST(BoardPlan, AgreesWithTheExactModelForSeededBoards) {
  std::mt19937_64 generator(20261222);
  std::uniform_int_distribution<std::int32_t> any_desired(0,
                                                          std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 3'000; ++i) {
    const board b = seeded_board(generator);
    ASSERT_TRUE(board_check(b)) << b.ddsclk_millihertz << " " << b.ddsbase << " " << b.r1;
    const std::int32_t lowest = lowest_desired_of(b);
    // The lowest has a plan with ndiv 1, the one below none.
    ASSERT_TRUE(model(b, lowest).has_value());
    EXPECT_EQ(model(b, lowest)->ndiv, 1);
    EXPECT_FALSE(model(b, lowest - 1).has_value());
    for (const std::int32_t desired : {lowest, lowest - 1, std::numeric_limits<std::int32_t>::max(),
                                       any_desired(generator), any_desired(generator)}) {
      expect_same(b, desired);
    }
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
}

TEST(BoardPlan, CalibratedAndOtherClocks) {
  const board boards[] = {
      {80'000'160'000, 10'644'691, 23, 10'700, 110}, // 80 MHz, 2 ppm fast
      {79'999'987'654, 10'644'691, 23, 10'700, 110}, // a clock read off a counter
      {100'000'000'000, 12'000'000, 25, 12'500, 500},
      {1'000'000'000, 2, 1, 0, 0},                      // the slowest clock, the smallest floor
      {4'294'967'295'999, 2'147'483'647, 65'535, 0, 0}, // the fastest clock, the largest floor
  };
  for (const board& b : boards) {
    ASSERT_TRUE(board_check(b));
    for (const std::int32_t desired : {lowest_desired_of(b), 55'000'002, 1'000'000'000,
                                       std::numeric_limits<std::int32_t>::max()}) {
      expect_same(b, desired);
    }
  }
}

TEST(BoardPlan, DoublesFromIntegersAreTheDoubleArithmetics) {
  // As on a CPU without a double unit: every seeded board and input.
  std::mt19937_64 generator(20261224);
  std::uniform_int_distribution<std::int32_t> any_desired(0,
                                                          std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 20'000; ++i) {
    const board b = seeded_board(generator);
    const std::int32_t desired = i % 2 == 0 ? any_desired(generator) : lowest_desired_of(b);
    const std::optional<plan> from_integers = detail::board_plan<true>(b, desired);
    const std::optional<plan> from_doubles = detail::board_plan<false>(b, desired);
    ASSERT_EQ(from_integers.has_value(), from_doubles.has_value());
    if (from_integers) {
      ASSERT_EQ(bits_of(from_integers->ddsout), bits_of(from_doubles->ddsout)) << desired;
      ASSERT_EQ(bits_of(from_integers->pllout), bits_of(from_doubles->pllout))
          << b.ddsclk_millihertz << " " << b.r1 << " " << desired;
    }
  }
}

TEST(BoardPlan, TheNominalBoardIsTheNominalPlan) {
  EXPECT_EQ(lowest_desired_of(nominal_board), lowest_desired);
  std::mt19937_64 generator(20261223);
  std::uniform_int_distribution<std::int32_t> any_desired(std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max());
  for (int i = 0; i < 100'000; ++i) {
    const std::int32_t desired = any_desired(generator);
    // The board's own arithmetic, which make_plan(nominal_board, desired)
    // passes by for the nominal plan's.
    const std::optional<plan> a = make_plan(desired),
                              b = detail::board_plan<SYNTHPLAN_SOFT_DOUBLE != 0>(nominal_board,
                                                                                 desired);
    ASSERT_EQ(make_plan(nominal_board, desired).has_value(), a.has_value()) << desired;
    ASSERT_EQ(a.has_value(), b.has_value()) << desired;
    if (a) {
      ASSERT_EQ(a->ftw, b->ftw) << desired;
      ASSERT_EQ(bits_of(a->pllout), bits_of(b->pllout)) << desired;
    }
  }
}

// A board that differs from the nominal one only by its floor is planned as
// the board it is, not as the nominal plan: 50 MHz on a floor of 10 MHz
// takes divider 115 (ftwbase 2^29), where the nominal plan's is 108.
TEST(BoardPlan, OnlyTheNominalBoardTakesTheNominalPlan) {
  const board lower_floor = {80'000'000'000, 10'000'000, 23, 10'700, 110};
  const plan p = *make_plan(lower_floor, 50'000'000);
  EXPECT_EQ(p.ftwbase, 536'870'912);
  EXPECT_EQ(p.ndiv, 115);
  EXPECT_EQ(make_plan(50'000'000)->ndiv, 108);
  EXPECT_FALSE(is_nominal(lower_floor));
}

TEST(BoardPlan, WhichBoardsAreTaken) {
  const board n = nominal_board;
  const struct {
    board b;
    bool taken;
  } cases[] = {
      {n, true},
      {{999'999'999, 2, 1, 0, 0}, false},                 // clock below 1 MHz
      {{1'000'000'000, 2, 1, 0, 0}, true},                // 1 MHz
      {{4'294'967'295'999, 100, 23, 0, 0}, true},         // just under 2^32 Hz
      {{4'294'967'296'000, 100, 23, 0, 0}, false},        // 2^32 Hz
      {{n.ddsclk_millihertz, n.ddsbase, 0, 0, 0}, false}, // r1 below 1
      {{n.ddsclk_millihertz, n.ddsbase, 65'535, 0, 0}, true},
      {{n.ddsclk_millihertz, 100'000, 65'536, 0, 0}, false},
      {{n.ddsclk_millihertz, 23, 23, 0, 0}, false}, // ddsbase not above r1
      {{n.ddsclk_millihertz, 22, 23, 0, 0}, false}, // below it
      {{n.ddsclk_millihertz, 24, 23, 0, 0}, true},
      {{n.ddsclk_millihertz, 40'000'000, 23, 0, 0}, false}, // ddsbase at C / 2
      {{n.ddsclk_millihertz, 39'999'999, 23, 0, 0}, true},
      {{n.ddsclk_millihertz, n.ddsbase, 23, -1, 0}, false},
      {{n.ddsclk_millihertz, n.ddsbase, 23, 0, -1}, false},
      {{-80'000'000'000, n.ddsbase, 23, 0, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(board_check(c.b), c.taken)
        << c.b.ddsclk_millihertz << " " << c.b.ddsbase << " " << c.b.r1;
    EXPECT_EQ(make_plan(c.b, 55'000'002).has_value(), c.taken);
    EXPECT_EQ(lowest_desired_of(c.b) > 0, c.taken);
  }
}

TEST(BoardPlan, TheBandsEdgesAreInside) {
  // 10,937,500 Hz gives ftw 140 * 2^22 at 80 MHz: ddsout is 10937500 Hz exactly.
  const plan p = *make_plan(10'937'500);
  ASSERT_EQ(p.ddsout, 10'937'500.0);
  const struct {
    std::int32_t center, bw;
    bool inside;
  } cases[] = {
      {10'940, 5, true},  // the lower edge
      {10'940, 4, false}, // just above it
      {10'935, 5, true},  // the upper edge
      {10'935, 4, false}, {10'937, 1, true}, {10'938, 0, false},
  };
  for (const auto& c : cases) {
    const board b = {nominal_board.ddsclk_millihertz, nominal_board.ddsbase, 23, c.center, c.bw};
    EXPECT_EQ(in_band(b, p), c.inside) << c.center << " " << c.bw;
  }
  // The nominal band is 10,645 to 10,755 kHz.
  EXPECT_FALSE(in_band(nominal_board, *make_plan(1'000'000)));     // 11,499,999.95 Hz
  EXPECT_FALSE(in_band(nominal_board, *make_plan(2'147'483'647))); // 10,644,854.27 Hz
  EXPECT_TRUE(in_band(nominal_board, *make_plan(55'000'002)));     // 10,720,339.36 Hz
}

TEST(BoardPlan, TheNoPlanMessageNamesEachBoardsLowest) {
  const board boards[] = {
      nominal_board,
      {2'000'000'000, 500'000, 1, 700, 200},
      {nominal_board.ddsclk_millihertz, 20'000'000, 46, 20'000, 0},
      {board_limits::ddsclk_millihertz_max, 100, 23, 0, 0},
      {board_limits::ddsclk_millihertz_min, 499'999, board_limits::r1_max, 0, 0},
  };
  for (const board& b : boards) {
    const std::int32_t lowest = lowest_desired_of(b);
    ASSERT_TRUE(make_plan(b, lowest).has_value());
    ASSERT_FALSE(make_plan(b, lowest - 1).has_value());
    char message[no_plan_message_max];
    char* end = write_no_plan_message(message, b);
    ASSERT_LE(end - message, no_plan_message_max);
    EXPECT_EQ(std::string(message, static_cast<std::size_t>(end - message)),
              "no plan exists below " + std::to_string(lowest) + " Hz");
  }
  EXPECT_EQ(std::string(no_plan_message), "no plan exists below 462813 Hz");
}

TEST(BoardPlan, OnlyTheNominalBoardIsNominal) {
  // One field off makes another board, whose plan the board's arithmetic
  // makes; a band of its own changes none of the plan's numbers.
  const board n = nominal_board;
  const board others[] = {
      {n.ddsclk_millihertz + 1, n.ddsbase, n.r1, n.ddscenter, n.ddsbw},
      {n.ddsclk_millihertz, n.ddsbase + 1, n.r1, n.ddscenter, n.ddsbw},
      {n.ddsclk_millihertz, n.ddsbase, n.r1 + 1, n.ddscenter, n.ddsbw},
      {n.ddsclk_millihertz, n.ddsbase, n.r1, n.ddscenter + 1, n.ddsbw},
      {n.ddsclk_millihertz, n.ddsbase, n.r1, n.ddscenter, n.ddsbw + 1},
  };
  EXPECT_TRUE(is_nominal(n));
  for (const board& b : others) {
    EXPECT_FALSE(is_nominal(b));
  }
  for (const std::int32_t desired : {462'813, 50'003'388, 2'147'483'647}) {
    for (const board& b : {others[3], others[4]}) {
      EXPECT_EQ(make_plan(b, desired)->ftw, make_plan(desired)->ftw);
      EXPECT_EQ(bits_of(make_plan(b, desired)->pllout), bits_of(make_plan(desired)->pllout));
    }
  }
}

} // namespace
} // namespace synthplan
