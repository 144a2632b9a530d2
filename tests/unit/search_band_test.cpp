// The search's band (rows/kernels/search_band) against the search planned one
// desired at a time: where only the r1 range limits, its rows come from
// lattices of every ratio n / r1 and doubles checked exactly, so a block
// must still be exactly each desired value's search_plan, bit for bit,
// across blocks, on other boards, where some r1 has nothing in band and
// where the doubles give way to the row's own search; with any other limit
// or alternatives, search_plans'.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include "rows/kernels/search_band.hpp"
#include "rows/kernels/search_rows.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

bool same_choice(const choice& a, const choice& b) {
  const plan &p = a.p, &q = b.p;
  return a.r1 == b.r1 && a.reason == b.reason && p.desired == q.desired && p.ndiv == q.ndiv &&
         p.ftw == q.ftw && p.ftwbase == q.ftwbase && p.ftwwant == q.ftwwant &&
         p.ftwscaled == q.ftwscaled && std::memcmp(&p.ddsout, &q.ddsout, sizeof p.ddsout) == 0 &&
         std::memcmp(&p.pllout, &q.pllout, sizeof p.pllout) == 0;
}

TEST(SearchBand, EveryRowIsItsDesiredsSearch) {
  board calibrated = nominal_board;
  calibrated.ddsclk_millihertz = 80'000'000'160;
  board wide = {100'000'000'000, 21'289'382, 46, 21'400, 220};
  search limited{10, 30, 100, 400, pfd_range{400'000'000, 500'000'500}};
  const struct {
    board b;
    search s;
    std::size_t alternatives;
    std::int64_t from, step, count;
  } cases[] = {
      // Carried: across a block's end (4,096 rows), and to 2^31 - 1.
      {nominal_board, {1, 32}, 0, 2'147'479'000, 1, 4'648},
      {nominal_board, {17, 32}, 0, 1'000'000'000, 3, 5'000},
      {calibrated, {1, 64}, 0, 60'000'000, 1, 2'000},
      {wide, {40, 50}, 0, 999'000'000, 101, 1'000},
      // Low values, where r1 1's lowest is above the band and many rows
      // have no lattice in band: each row its own search.
      {nominal_board, {1, 32}, 0, 462'813, 1'000, 3'000},
      // Other limits and alternatives, row by row.
      {calibrated, limited, 0, 50'000'000, 997, 200},
      {nominal_board, {1, 32}, 5, 5'000'000, 1'234, 200},
  };
  for (const auto& c : cases) {
    search_band band(planner_for(c.b), c.s, c.alternatives, c.from, c.step);
    std::vector<choice> made(band.choices_max()), alone(search_plans_max);
    for (std::int64_t i = 0; i < c.count; ++i) {
      const auto desired = static_cast<std::int32_t>(c.from + i * c.step);
      const std::size_t count = band.next(made.data());
      const std::size_t expected =
          c.alternatives == 0 ? 1 : search_plans(c.b, desired, c.s, alone.data(), c.alternatives);
      if (c.alternatives == 0) {
        alone[0] = *search_plan(c.b, desired, c.s);
      }
      ASSERT_EQ(count, expected) << desired;
      for (std::size_t k = 0; k < count; ++k) {
        ASSERT_TRUE(same_choice(made[k], alone[k])) << desired << " rank " << k + 1;
      }
    }
  }
}

// A list's kernel, desired values in no order: seeded values over the whole
// range and low ones where few r1 have a setting in band, on boards whose
// words and steps differ, with ranges that start above 1; and a search
// under other limits, which the kernel hands to search_plan.
TEST(SearchRows, EachRowIsItsDesiredsSearch) {
  board calibrated = nominal_board;
  calibrated.ddsclk_millihertz = 80'000'000'160;
  const board wide = {100'000'000'000, 21'289'382, 46, 21'400, 220};
  const board from_zero = {1'012'867'072, 27'837, 1, 0, 1'902};
  const struct {
    board b;
    search s;
  } cases[] = {
      {nominal_board, {1, 32}}, {nominal_board, {7, 130}}, {calibrated, {20, 26}},
      {wide, {1, 64}},          {from_zero, {1, 3}},       {nominal_board, {1, 32, 100, 400}},
  };
  std::uint64_t state = 36;
  const auto next = [&state] { // a 64-bit linear congruential generator
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 11;
  };
  for (const auto& c : cases) {
    search_rows rows(planner_for(c.b), c.s);
    const std::int64_t lowest = lowest_desired_of(c.b);
    for (int i = 0, cases = testing::model_cases(100, 1000); i < cases; ++i) {
      // A third of the values below 20 MHz, where r1 23 has few in band.
      const std::int64_t top =
          i % 3 == 0 ? std::max<std::int64_t>(lowest, 20'000'000) : 2'147'483'647;
      const auto desired = static_cast<std::int32_t>(
          lowest +
          static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(top - lowest + 1)));
      ASSERT_TRUE(same_choice(rows.plan_of(desired), *search_plan(c.b, desired, c.s))) << desired;
    }
  }
}

} // namespace
} // namespace synthplan
