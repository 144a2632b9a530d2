// A table's plans under each rule, by plan_band and by plan_under, against
// the library's own rules planned one desired at a time: the sweep's
// threads, the page's plot and the package's threads all plan by these, so
// a block of a band must be exactly its desired values' plans, on the
// nominal board and on others, from the board's lowest value up.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/spur.hpp>

#include "rows/kernels/band_plans.hpp"

namespace synthplan {
namespace {

bool same_plan(const plan& a, const plan& b) {
  return a.desired == b.desired && a.ndiv == b.ndiv && a.ftw == b.ftw && a.ftwbase == b.ftwbase &&
         a.ftwwant == b.ftwwant && a.ftwscaled == b.ftwscaled && a.ddsout == b.ddsout &&
         a.pllout == b.pllout;
}

// The rule's plan of desired, from the library's functions alone.
plan alone(const board& b, const rule& r, std::int32_t desired) {
  if (r.kind == plan_rule::ordinary) {
    return *make_plan(b, desired);
  }
  if (r.loop_spur && r.aliases) {
    return *make_nearest_plan(b, desired, *r.loop_spur, *r.aliases);
  }
  if (r.aliases) {
    return *make_nearest_plan(b, desired, *r.aliases);
  }
  return r.loop_spur ? *make_nearest_plan(b, desired, *r.loop_spur)
                     : *make_nearest_plan(b, desired);
}

board with_clock(std::int64_t ddsclk_millihertz) {
  board b = nominal_board;
  b.ddsclk_millihertz = ddsclk_millihertz;
  return b;
}

TEST(BandPlans, EveryRowIsItsDesiredsPlanUnderEachRule) {
  const board fast = with_clock(80'000'160'000); // 2 ppm fast
  board r1_46 = nominal_board;
  r1_46.r1 = 46;
  const rule ordinary{};
  const rule nearest{plan_rule::nearest, std::nullopt};
  // Strict enough that 6 of the 40 limited rows below differ from the nearest.
  const rule limited{plan_rule::nearest, spur_limit{14, 20'000.0, -120.0}};
  // Alias limits: the nearest band carried, its rows re-planned only where
  // the carried word's aliases come too near; 16 orders 20 kHz off move the
  // rows of desired values within about 7.5 kHz of 59,826,087 Hz (ndiv 129
  // at 2 * fclk / 15), and within about 268 kHz of 2,147,246,377 Hz where
  // the nearest plan takes ndiv 4630. Two orders never come near on the
  // nominal band.
  const rule aliases_16{plan_rule::nearest, std::nullopt, alias_limit{16, 20'000.0}};
  const rule aliases_64{plan_rule::nearest, std::nullopt, alias_limit{64, 1'000.0}};
  const rule aliases_2{plan_rule::nearest, std::nullopt, alias_limit{2, 20'000.0}};
  const rule both{plan_rule::nearest, spur_limit{14, 20'000.0, -120.0}, alias_limit{16, 20'000.0}};
  struct band_case {
    const char* name;
    board b;
    rule r;
    std::int64_t from, step, count;
    int moved_at_least = 0; // rows the limit must move off the nearest plan
  };
  const band_case cases[] = {
      {"ordinary, nominal, from the lowest", nominal_board, ordinary, lowest_desired, 1, 300},
      {"ordinary, 2 ppm fast, a step of 997", fast, ordinary, 55'000'000, 997, 200},
      {"nearest, nominal, at the top", nominal_board, nearest, 2'147'483'647 - 299, 1, 300},
      {"nearest, r1 46, a step of 12,345", r1_46, nearest, 59'000'000, 12'345, 200},
      {"nearest, 2 ppm fast, low in the band", fast, nearest, 10'650'000, 3, 200},
      {"nearest under a spur limit", nominal_board, limited, 59'826'000, 1, 40},
      {"one row", fast, limited, 123'456'789, 1, 1},
      {"16 orders, across ndiv 129's crossing", nominal_board, aliases_16, 59'816'000, 1, 20'000,
       7'000},
      // The top band's nearest plan takes ndiv 4630 in few rows.
      {"16 orders, across ndiv 4630's crossing, a step of 101", nominal_board, aliases_16,
       2'147'000'000, 101, 4'000, 50},
      {"16 orders, 2 ppm fast, a step of 7", fast, aliases_16, 59'790'000, 7, 10'000, 1'000},
      {"64 orders, near 2 * fclk / 15", nominal_board, aliases_64, 59'820'000, 3, 5'000, 10},
      {"2 orders", nominal_board, aliases_2, 59'816'000, 5, 1'000},
      {"both limits", nominal_board, both, 59'822'000, 1, 1'000, 100},
  };
  for (const band_case& c : cases) {
    SCOPED_TRACE(c.name);
    const planner board_planner = planner_for(c.b);
    std::vector<plan> rows;
    const std::int64_t handed =
        plan_band(board_planner, c.r, {c.from, c.step, c.count}, [&](const plan& p) {
          rows.push_back(p);
          return true;
        });
    ASSERT_EQ(handed, c.count);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.count));
    int moved = 0;
    for (std::int64_t i = 0; i < c.count; ++i) {
      const auto desired = static_cast<std::int32_t>(c.from + i * c.step);
      const plan want = alone(c.b, c.r, desired);
      EXPECT_TRUE(same_plan(rows[static_cast<std::size_t>(i)], want)) << desired;
      EXPECT_TRUE(same_plan(plan_under(board_planner, c.r, desired), want)) << desired;
      moved += c.r.limited() && !same_plan(want, *make_nearest_plan(c.b, desired)) ? 1 : 0;
    }
    EXPECT_GE(moved, c.moved_at_least);
  }
}

TEST(BandPlans, ARowThatSaysStopEndsTheBlock) {
  const rule rules[] = {{}, {plan_rule::nearest, std::nullopt}};
  for (const rule& r : rules) {
    std::vector<std::int32_t> seen;
    const std::int64_t handed =
        plan_band(planner_for(nominal_board), r, {60'000'000, 7, 100}, [&](const plan& p) {
          seen.push_back(p.desired);
          return seen.size() < 3;
        });
    EXPECT_EQ(handed, 3);
    EXPECT_EQ(seen, (std::vector<std::int32_t>{60'000'000, 60'000'007, 60'000'014}));
  }
  int calls = 0;
  EXPECT_EQ(plan_band(planner_for(nominal_board), rule{}, {60'000'000, 1, 0},
                      [&](const plan&) { return ++calls > 0; }),
            0);
  EXPECT_EQ(calls, 0);
}

TEST(BandPlans, APlannerKnowsTheNominalBoardFieldForField) {
  EXPECT_TRUE(planner_for(nominal_board).nominal());
  board changed[5] = {nominal_board, nominal_board, nominal_board, nominal_board, nominal_board};
  changed[0].ddsclk_millihertz += 1;
  changed[1].ddsbase += 1;
  changed[2].r1 += 1;
  changed[3].ddscenter += 1;
  changed[4].ddsbw += 1;
  for (const board& b : changed) {
    const planner board_planner = planner_for(b);
    EXPECT_FALSE(board_planner.nominal());
    for (const std::int32_t desired : {1'000'000, 59'826'086, 2'147'483'647}) {
      EXPECT_TRUE(same_plan(*board_planner.plan_of(desired), *make_plan(b, desired))) << desired;
    }
  }
  static_assert(planner_for(nominal_board).plan_of(60'000'000)->ftw == make_plan(60'000'000)->ftw,
                "a planner's plan is constexpr, and the nominal board's is make_plan's");
}

} // namespace
} // namespace synthplan
