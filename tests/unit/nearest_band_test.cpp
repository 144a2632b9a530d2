// The nearest rule's band at the edges no other test reaches, each pinned
// by a setting worked out apart and checked against single nearest plans:
// the sorted block of a wide band (more than 64 dividers tried), exact ties
// of products (between an edge divider and another setting, and between
// the products below and above X of adjacent dividers), a band of one word
// planned one desired at a time, a centre of 0, and a board that is not
// the nominal one, whose rows carry its own ftwbase, ftwwant and ftwscaled.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <synthplan/plan.hpp>

#include "rows/kernels/nearest_band.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

// The plans of a band of count rows, as the band makes them.
std::vector<plan> band_rows(const board& b, std::int64_t from, std::int64_t step, int count) {
  nearest_band band(planner_for(b), from, step);
  std::vector<plan> rows;
  for (int i = 0; i < count; ++i) {
    rows.push_back(band.next());
  }
  return rows;
}

void expect_same_plan(const plan& got, const plan& want) {
  EXPECT_EQ(got.desired, want.desired);
  EXPECT_EQ(got.ndiv, want.ndiv) << want.desired;
  EXPECT_EQ(got.ftw, want.ftw) << want.desired;
  EXPECT_EQ(got.ftwbase, want.ftwbase) << want.desired;
  EXPECT_EQ(got.ftwwant, want.ftwwant) << want.desired;
  EXPECT_EQ(got.ftwscaled, want.ftwscaled) << want.desired;
  EXPECT_EQ(got.ddsout, want.ddsout) << want.desired;
  EXPECT_EQ(got.pllout, want.pllout) << want.desired;
}

TEST(NearestBand, PinnedSettings) {
  board wide = nominal_board;
  wide.ddsbw = 300;
  const struct {
    const char* name;
    board b;
    std::int64_t from, step;
    int row; // the row pinned, from 0
    std::int32_t ndiv;
    std::int64_t ftw;
  } cases[] = {
      // 300 kHz of band near 2^31: some 130 dividers, the sorted block.
      {"the sorted block", wide, 2'022'028'472, 1, 0, 4302, 580'382'850},
      // An edge divider's product equals another setting's: the larger
      // divider takes the tie.
      {"a tie with an edge divider",
       {1'909'659'289'160, 31'543'995, 81, 32'018, 132},
       2'016'109'901,
       19,
       1,
       5105,
       71'946'132},
      // The clock divides K: the products below and above X of adjacent
      // dividers tie, and the larger divider takes it.
      {"a tie below and above",
       {1'048'576'000, 300'000, 1, 400, 60},
       2'000'019'484,
       1,
       0,
       5261,
       1'557'133'588},
      // A band of one word, 1 MHz exactly, and dividers above 2^24: each
      // desired planned on its own.
      {"one word in band",
       {512'000'000'000, 70'000, 65535, 1000, 0},
       2'147'480'000,
       1,
       0,
       140'735'102,
       8'388'608},
      // A centre of 0: the window is the dividers 1 to 32768, carried.
      {"a centre of 0", {1'000'000'000, 900, 1, 0, 2}, 31'000'000, 1, 2739, 31'173, 4'271'509},
      // Where the window binds: divider nc - 32768 is not weighed.
      {"the window's end",
       {1'000'000'000, 1015, 1, 1, 1},
       2'147'481'554,
       1,
       0,
       2'114'729,
       4'361'487},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<plan> rows = band_rows(c.b, c.from, c.step, c.row + 3);
    const plan& pinned = rows[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(pinned.ndiv, c.ndiv);
    EXPECT_EQ(pinned.ftw, c.ftw);
    for (const plan& p : rows) {
      expect_same_plan(p, *make_nearest_plan(c.b, p.desired));
    }
  }
}

// A wide band's rows over a stretch, the sorted block's every row against
// single nearest plans.
TEST(NearestBand, WideBandsAreTheNearestPlans) {
  for (const std::int32_t bw : {300, 1000, 4000}) {
    board b = nominal_board;
    b.ddsbw = bw;
    for (const std::int64_t step : {1, 7, 1237}) {
      nearest_band band(planner_for(b), 2'000'000'000, step);
      for (int i = 0, rows = testing::model_cases(600, 3000); i < rows; ++i) {
        const plan p = band.next();
        ASSERT_EQ(p.desired, 2'000'000'000 + step * i);
        const plan q = *make_nearest_plan(b, p.desired);
        ASSERT_EQ(p.ndiv, q.ndiv) << bw << " " << p.desired;
        ASSERT_EQ(p.ftw, q.ftw) << bw << " " << p.desired;
      }
    }
  }
}

// A board 2 ppb fast, nominal otherwise: its rows carry its own words.
TEST(NearestBand, ABoardsOwnWords) {
  const board fast = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  const std::vector<plan> rows = band_rows(fast, 50'462'813, 1, 3);
  EXPECT_EQ(rows[0].ftwwant, 2'709'201'638);
  for (const plan& p : rows) {
    expect_same_plan(p, *make_nearest_plan(fast, p.desired));
    EXPECT_NE(p.ftwbase, make_plan(p.desired)->ftwbase);
  }
}

} // namespace
} // namespace synthplan
