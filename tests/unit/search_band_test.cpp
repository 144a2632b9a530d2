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
#include <optional>
#include <vector>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include "rows/kernels/search_band.hpp"
#include "rows/kernels/search_parts.hpp"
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

// A search made in parts of few settings against the search over the whole
// range: the same choice bit for bit, where the best is in any part, on a
// tie of equal outputs across parts (r1 15 against 30), and where a limit
// keeps nothing, the reason the whole range gives (the latest part's); and
// the parts cover the range once, told between each.
TEST(SearchParts, MergedAsTheWholeSearchChooses) {
  board calibrated = nominal_board;
  calibrated.ddsclk_millihertz = 80'000'000'160;
  const board wide = {100'000'000'000, 21'289'382, 46, 21'400, 220};
  search pfd_none{1, 40};
  pfd_none.pfd = pfd_range{1'000, 2'000}; // 1 to 2 Hz: no setting's PFD
  search pfd_high{1, 40};
  pfd_high.pfd = pfd_range{3'000'000'000, 400'000'000'000}; // kept at low r1 alone
  search spur{1, 40};
  spur.loop_spur = spur_limit{12, 20'000, -200}; // nothing that quiet
  const struct {
    board b;
    search s;
  } cases[] = {
      {nominal_board, {1, 64}},  {nominal_board, {10, 200}},     {calibrated, {1, 40}},
      {wide, {1, 64}},           {nominal_board, {1, 64, 1, 2}}, {nominal_board, pfd_none},
      {nominal_board, pfd_high}, {nominal_board, spur},
  };
  std::uint64_t state = 53;
  const auto next = [&state] { // a 64-bit linear congruential generator
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 11;
  };
  bool reasons[6] = {};
  for (const auto& c : cases) {
    const std::int64_t lowest = lowest_desired_of(c.b);
    // The lowest values first, where the low r1 put nothing in band and
    // the parts' reasons differ.
    const std::int64_t fixed[] = {lowest, lowest + 1'000, 3'000'000, 2'147'483'647};
    for (int i = 0, count = testing::model_cases(30, 300); i < count; ++i) {
      const auto desired = static_cast<std::int32_t>(
          i < 4 ? fixed[i]
                : lowest + static_cast<std::int64_t>(
                               next() % static_cast<std::uint64_t>(2'147'483'647 - lowest + 1)));
      const choice whole = *search_plan(c.b, desired, c.s);
      reasons[static_cast<int>(whole.reason)] = true;
      choice ranked[5], ranked_in_parts[5];
      const std::size_t ranks = search_plans(c.b, desired, c.s, ranked, 5);
      for (const double part_settings : {1.0, 5'000.0, 1e12}) {
        ASSERT_EQ(search_plans_in_parts(c.b, desired, c.s, ranked_in_parts, 5, part_settings,
                                        [](double) { return true; }),
                  ranks);
        for (std::size_t k = 0; k < ranks; ++k) {
          ASSERT_TRUE(same_choice(ranked_in_parts[k], ranked[k]))
              << desired << " rank " << k + 1 << " in parts of " << part_settings;
        }
      }
      for (const double part_settings : {1.0, 5'000.0, 1e12}) {
        std::int32_t parts = 0;
        double last = 0;
        const std::optional<choice> made =
            search_plan_in_parts(c.b, desired, c.s, part_settings, [&](double weighed) {
              EXPECT_GT(weighed, last);
              last = weighed;
              ++parts;
              return true;
            });
        ASSERT_TRUE(made.has_value());
        ASSERT_TRUE(same_choice(*made, whole)) << desired << " in parts of " << part_settings;
        if (part_settings == 1.0) {
          EXPECT_EQ(parts, c.s.r1_high - c.s.r1_low + 1); // one r1 a part
        } else if (part_settings == 1e12) {
          EXPECT_EQ(parts, 1);
        }
      }
    }
  }
  // Each reason but the alias limit's met.
  EXPECT_TRUE(reasons[0] && reasons[1] && reasons[2] && reasons[3] && reasons[4]);
  // Equal outputs in two parts: r1 15 and 30 with the same word, the
  // smaller r1 ranking first, as the whole range has it.
  const search tie{15, 30};
  const choice whole = *search_plan(nominal_board, 60'000'000, tie);
  const std::optional<choice> made =
      search_plan_in_parts(nominal_board, 60'000'000, tie, 1.0, [](double) { return true; });
  ASSERT_TRUE(made.has_value());
  EXPECT_TRUE(same_choice(*made, whole));
  // Stopped between parts: nothing, after the first.
  int told = 0;
  EXPECT_FALSE(search_plan_in_parts(nominal_board, 60'000'000, search{1, 32}, 1.0, [&](double) {
                 return ++told < 1;
               }).has_value());
  EXPECT_EQ(told, 1);
  told = 0;
  choice stopped[3];
  EXPECT_EQ(search_plans_in_parts(nominal_board, 60'000'000, search{1, 32}, stopped, 3, 1.0,
                                  [&](double) { return ++told < 1; }),
            0u);
  EXPECT_EQ(told, 1);
}

// A hop table weighed in parts of its r1 range: the same table, status and
// words, as the whole range makes, under a PFD range and without, where no
// divider holds the set, and nothing where stopped between parts.
TEST(SearchParts, AHopTableInPartsIsTheWholeTable) {
  search pfd{1, 60};
  pfd.pfd = pfd_range{300'000'000, 2'000'000'000};
  const struct {
    search s;
    std::vector<std::int64_t> set;
  } cases[] = {
      {{1, 60}, {2'000'000'000'000'000}},
      {{1, 60}, {144'489'000'000'000, 144'489'001'464'844, 144'489'002'929'688}},
      {pfd, {60'000'000'000'000, 60'000'123'000'000}},
      {{10, 200}, {2'147'000'000'123'456}},
      {{1, 40}, {1'000'000'000'000, 1'100'000'000'000}}, // too wide for one divider
  };
  for (const auto& c : cases) {
    hop head{};
    std::vector<std::uint32_t> words(c.set.size());
    const hop_status status =
        make_hop_table(nominal_board, &c.s, c.set.data(), c.set.size(), head, words.data());
    for (const double part_settings : {1.0, 5'000.0, 1e12}) {
      hop parts_head{};
      std::vector<std::uint32_t> parts_words(c.set.size());
      int parts = 0;
      const std::optional<hop_status> made = hop_table_in_parts(
          nominal_board, &c.s, c.set.data(), c.set.size(), parts_head, parts_words.data(),
          part_settings, [&](double) { return ++parts > 0; });
      ASSERT_EQ(made, status) << c.set[0] << " in parts of " << part_settings;
      if (part_settings == 1.0) {
        EXPECT_EQ(parts, c.s.r1_high - c.s.r1_low + 1); // one r1 a part
      }
      if (status == hop_status::made) {
        EXPECT_EQ(parts_head.r1, head.r1);
        EXPECT_EQ(parts_head.ndiv, head.ndiv);
        EXPECT_EQ(testing::bits_of(parts_head.worst_error_hz),
                  testing::bits_of(head.worst_error_hz));
        EXPECT_EQ(parts_words, words);
      }
    }
  }
  hop head{};
  std::uint32_t word = 0;
  const std::int64_t one = 2'000'000'000'000'000;
  const search whole{1, 65'535};
  int told = 0;
  EXPECT_FALSE(hop_table_in_parts(nominal_board, &whole, &one, 1, head, &word, 1e6, [&](double) {
                 return ++told < 1;
               }).has_value());
  EXPECT_EQ(told, 1);
}

} // namespace
} // namespace synthplan
