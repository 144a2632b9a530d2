// The nearest rule against a model of its own: every divider of the window
// tried by brute force, each word's error and band check made exactly in
// 128-bit integers, for seeded boards and desired values, the band edges of
// several dividers, each board's lowest desired value, 2^31 - 1, boards
// whose band holds no divider and a band too wide for the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <synthplan/plan.h>
#include <synthplan/plan.hpp>
#include <synthplan/spur.hpp>

#include "tests/exact.hpp"
#include "tests/nearest_model.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using namespace testing::exact;
using namespace testing::nearest_model;
using testing::bits_of;

// The setting the rule picks, by brute force over the whole window.
struct model_setting {
  std::int64_t ndiv, ftw;
};

// keep, where given, may keep fewer settings.
using keep_setting = std::function<bool(std::int64_t ndiv, std::int64_t ftw)>;

std::optional<model_setting> model_search(const board& b, std::int32_t desired,
                                          std::int64_t ftwbase, const keep_setting& keep = {}) {
  const std::int64_t m = b.ddsclk_millihertz;
  const u128 k = shift_left(
      {0, static_cast<std::uint64_t>(desired) * static_cast<std::uint64_t>(b.r1) * 1000}, 32);
  const std::int64_t nc =
      b.ddscenter == 0 ? 0 : std::int64_t{desired} * b.r1 / (std::int64_t{1000} * b.ddscenter);
  const std::int64_t low = std::int64_t{b.ddscenter} * 1000 - std::int64_t{b.ddsbw} * 500;
  const std::int64_t high = std::int64_t{b.ddscenter} * 1000 + std::int64_t{b.ddsbw} * 500;
  std::optional<model_setting> best;
  u128 best_error{0, 0};
  for (std::int64_t n = std::max<std::int64_t>(1, nc - 32'767); n <= nc + 32'768; ++n) {
    if (n > std::numeric_limits<std::int32_t>::max()) {
      break; // no plan holds a larger divider
    }
    const u128 step = multiply(static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(n));
    // floor(K / (M * n)).
    const std::int64_t w = floor_quotient(k, step, approximately(k) / approximately(step));
    for (const std::int64_t word : {w, w + 1}) {
      if (word < ftwbase || word > 4'294'967'295) {
        continue;
      }
      const u128 error = distance(times(step, static_cast<std::uint64_t>(word)), k);
      const bool better =
          !best || below(error, best_error) ||
          (!below(best_error, error) && (n > best->ndiv || (n == best->ndiv && word < best->ftw)));
      if (better && model_in_band(m, word, low, high) && (!keep || keep(n, word))) {
        best = model_setting{n, word};
        best_error = error;
      }
    }
  }
  return best;
}

// The nearest plan as the rule defines it, from the model's setting.
std::optional<plan> model_plan(const board& b, std::int32_t desired,
                               const keep_setting& keep = {}) {
  std::optional<plan> p = make_plan(b, desired);
  if (!p) {
    return p;
  }
  const std::optional<model_setting> setting = model_search(b, desired, p->ftwbase, keep);
  if (setting) {
    p->ndiv = static_cast<std::int32_t>(setting->ndiv);
    p->ftw = setting->ftw;
    p->ddsout = nearest_quotient(multiply(static_cast<std::uint64_t>(b.ddsclk_millihertz),
                                          static_cast<std::uint64_t>(setting->ftw)),
                                 std::uint64_t{1000} << 32);
    p->pllout = (p->ddsout * static_cast<double>(p->ndiv)) * (1.0 / b.r1);
  }
  return p;
}

void expect_same(const std::optional<plan>& found, const std::optional<plan>& expected,
                 const board& b, std::int32_t desired) {
  ASSERT_EQ(found.has_value(), expected.has_value()) << desired;
  if (!found) {
    return;
  }
  EXPECT_EQ(found->ndiv, expected->ndiv) << b.ddsclk_millihertz << " r1 " << b.r1 << " " << desired;
  EXPECT_EQ(found->ftw, expected->ftw) << b.ddsclk_millihertz << " r1 " << b.r1 << " " << desired;
  EXPECT_EQ(bits_of(found->ddsout), bits_of(expected->ddsout)) << desired;
  EXPECT_EQ(bits_of(found->pllout), bits_of(expected->pllout)) << desired;
  EXPECT_EQ(found->ftwbase, expected->ftwbase);
  EXPECT_EQ(found->ftwwant, expected->ftwwant);
  EXPECT_EQ(found->ftwscaled, expected->ftwscaled);
}

// Boards of every kind: the nominal one, calibrated clocks, other dividers
// and bands, a band with no in-band divider, a band too wide for the window.
std::vector<board> boards() {
  return {
      nominal_board,
      {80'000'000'160, 10'644'691, 23, 10'700, 110},
      {79'999'900'000, 10'644'691, 23, 10'700, 110},
      {100'000'000'000, 21'289'382, 46, 21'400, 220},
      {2'000'000'000, 500'000, 1, 700, 200},
      {80'000'000'000, 10'644'691, 23, 10'720, 1},  // 1 kHz: few dividers reach it
      {80'000'000'000, 10'644'691, 23, 30'000, 10}, // above every ddsout: no divider
      {80'000'000'000, 10'644'691, 23, 0, 0},       // a band at 0 Hz
      {80'000'000'000, 1'000, 7, 20'000, 40'000},   // 0 to 40 MHz: dividers beyond the window
      {4'294'967'295'999, 1'000'000, 65'535, 1'500'000, 2'000'000},
      {1'000'000'000, 2'000, 1'999, 250, 500},
  };
}

TEST(NearestPlan, AgreesWithTheBruteForceModel) {
  std::mt19937_64 generator(20261224);
  for (const board& b : boards()) {
    ASSERT_TRUE(board_check(b));
    const std::int32_t lowest = lowest_desired_of(b);
    std::vector<std::int32_t> desired = {lowest - 1, lowest,        lowest + 1,   55'000'002,
                                         50'003'388, 2'147'483'646, 2'147'483'647};
    std::uniform_int_distribution<std::int32_t> any(lowest,
                                                    std::numeric_limits<std::int32_t>::max());
    std::uniform_int_distribution<std::int32_t> low_range(lowest, lowest + 100'000'000);
    for (int i = 0, cases = testing::model_cases(10, 60); i < cases; ++i) {
      desired.push_back(any(generator));
      desired.push_back(low_range(generator));
    }
    // Where a divider's DDS output crosses an edge of the band.
    const std::int64_t edges[] = {std::int64_t{b.ddscenter} * 1000 - std::int64_t{b.ddsbw} * 500,
                                  std::int64_t{b.ddscenter} * 1000 + std::int64_t{b.ddsbw} * 500};
    for (const std::int64_t edge : edges) {
      for (const std::int64_t n : {1, 2, 23, 118, 4'640}) {
        const std::int64_t at = edge * n / b.r1;
        for (std::int64_t d = at - 1; d <= at + 1; ++d) {
          if (d >= 0 && d <= std::numeric_limits<std::int32_t>::max()) {
            desired.push_back(static_cast<std::int32_t>(d));
          }
        }
      }
    }
    for (const std::int32_t d : desired) {
      expect_same(make_nearest_plan(b, d), model_plan(b, d), b, d);
    }
  }
}

TEST(NearestPlan, SeededBoards) {
  std::mt19937_64 generator(7);
  int planned = 0;
  const int boards = testing::model_cases(250, 1'500);
  while (planned < boards) {
    const std::int64_t m = std::uniform_int_distribution<std::int64_t>(
        board_limits::ddsclk_millihertz_min, board_limits::ddsclk_millihertz_max)(generator);
    const std::int32_t r1 = std::uniform_int_distribution<std::int32_t>(1, 200)(generator);
    const std::int64_t base_max = board_limits::ddsbase_max(m);
    if (base_max <= r1) {
      continue;
    }
    const auto base = static_cast<std::int32_t>(
        std::uniform_int_distribution<std::int64_t>(r1 + 1, base_max)(generator));
    // A band around the floor, where the dividers' outputs lie.
    const std::int32_t center = std::max<std::int32_t>(
        0, static_cast<std::int32_t>(base / 1000 +
                                     std::uniform_int_distribution<int>(-50, 200)(generator)));
    const std::int32_t bw = std::uniform_int_distribution<std::int32_t>(0, 400)(generator);
    const board b = {m, base, r1, center, bw};
    const std::int32_t d = std::uniform_int_distribution<std::int32_t>(
        lowest_desired_of(b), std::numeric_limits<std::int32_t>::max())(generator);
    expect_same(make_nearest_plan(b, d), model_plan(b, d), b, d);
    ++planned;
  }
}

TEST(NearestPlan, NeverFartherThanAnInBandOrdinaryPlan) {
  for (std::int32_t d = 50'000'000; d < 50'000'000 + 20'000; d += 7) {
    const plan ordinary = *make_plan(d), nearest = *make_nearest_plan(nominal_board, d);
    EXPECT_TRUE(in_band(nominal_board, nearest)) << d;
    const auto exact_error = [&](const plan& p) {
      return distance(times(multiply(80'000'000'000, static_cast<std::uint64_t>(p.ndiv)),
                            static_cast<std::uint64_t>(p.ftw)),
                      shift_left({0, static_cast<std::uint64_t>(d) * 23 * 1000}, 32));
    };
    if (in_band(nominal_board, ordinary)) {
      EXPECT_FALSE(below(exact_error(ordinary), exact_error(nearest))) << d;
    }
  }
}

TEST(NearestPlan, TheWindowEndsAtNcPlus32768) {
  // A clock of 2^32 mHz and r1 1: divider n and word w give n * w / 1000
  // Hz exactly, so 1,638,400,000 Hz is met exactly wherever n * w = 2^22 *
  // 5^8. Every word is in the band (0 to 4 GHz), whose centre is so high
  // that nc is 0 and the window is 1 to 32768: the largest exact divider in
  // it is 2^15 (2^17 * 5, say, is outside).
  const board wide_band = {4'294'967'296, 2, 1, 2'000'000, 4'000'000};
  const plan p = *make_nearest_plan(wide_band, 1'638'400'000);
  EXPECT_EQ(p.ndiv, 32'768);
  EXPECT_EQ(p.ftw, 50'000'000);
  EXPECT_EQ(p.pllout, 1'638'400'000.0);
}

// A limit on the in-loop spur keeps fewer settings before the nearest is
// chosen: the model's search with the same filter, over limits that keep
// all, some and none (the fallback, the ordinary plan).
TEST(NearestPlan, ALimitOnTheInLoopSpur) {
  std::mt19937_64 generator(31);
  int fallbacks = 0;
  for (const board& b : {nominal_board, board{79'999'900'000, 10'644'691, 23, 10'700, 110}}) {
    for (const double max_dbc : {1000.0, -70.0, -85.0, -1000.0}) {
      const spur_limit limit{14, 20'000, max_dbc};
      const keep_setting keep = [&](std::int64_t ndiv, std::int64_t ftw) {
        plan setting{};
        setting.ndiv = static_cast<std::int32_t>(ndiv);
        setting.ftw = ftw;
        const std::optional<spur> s = loop_spur(b, setting, limit.phase_bits, limit.loop_bw_hz);
        return !s || s->dbc <= max_dbc;
      };
      for (int i = 0; i < 25; ++i) {
        const std::int32_t d = std::uniform_int_distribution<std::int32_t>(
            50'000'000, std::numeric_limits<std::int32_t>::max())(generator);
        const std::optional<plan> limited = make_nearest_plan(b, d, limit);
        expect_same(limited, model_plan(b, d, keep), b, d);
        if (max_dbc == 1000.0) {
          expect_same(limited, make_nearest_plan(b, d), b, d);
        }
        if (max_dbc == -1000.0 && limited->ftw == make_plan(b, d)->ftw) {
          ++fallbacks; // only a word with no spur at all is kept
        }
      }
    }
  }
  EXPECT_GT(fallbacks, 0);
}

TEST(NearestPlan, TheCInterface) {
  const synthplan_board nominal = SYNTHPLAN_NOMINAL_BOARD;
  synthplan_plan out{};
  ASSERT_TRUE(synthplan_make_nearest_plan(&nominal, 60'000'000, &out));
  const plan p = *make_nearest_plan(nominal_board, 60'000'000);
  EXPECT_EQ(out.ndiv, p.ndiv);
  EXPECT_EQ(out.ftw, p.ftw);
  EXPECT_EQ(bits_of(out.pllout), bits_of(p.pllout));
  // Untouched for a refused board and below the lowest.
  synthplan_plan untouched{};
  untouched.ndiv = -7;
  const synthplan_board refused = {80'000'000'000, 10'644'691, 0, 10'700, 110};
  EXPECT_FALSE(synthplan_make_nearest_plan(&refused, 60'000'000, &untouched));
  EXPECT_FALSE(synthplan_make_nearest_plan(&nominal, 462'812, &untouched));
  EXPECT_EQ(untouched.ndiv, -7);
}

} // namespace
} // namespace synthplan
