// The sweep's alias kernel against the library's nearest alias: the same
// order and distance for seeded words of every kind and every number of
// harmonics, the reach it gives a word true of every word within it, a
// band's tracked aliases the library's row for row, and the limit in words
// the same verdict as alias_clear.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include <synthplan/alias.hpp>

#include "rows/kernels/alias_lanes.hpp"
#include "rows/kernels/alias_tracker.hpp"
#include "tests/alias_model.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

std::int64_t seeded_word(std::mt19937_64& generator, int i) {
  std::int64_t w = static_cast<std::int64_t>(generator() % 4'294'967'295) + 1;
  switch (i % 4) {
  case 1: // few bits: multiples that wrap onto 0 and ties between orders
    w = static_cast<std::int64_t>((generator() % 64 + 1) << (generator() % 26));
    break;
  case 2: // near a fraction of the clock, where aliases cross the carrier
    w = static_cast<std::int64_t>(4'294'967'296.0 * static_cast<double>(generator() % 7 + 1) /
                                  static_cast<double>(generator() % 60 + 2)) +
        static_cast<std::int64_t>(generator() % 201) - 100;
    break;
  case 3: // above half the clock
    w = 4'294'967'296 - static_cast<std::int64_t>(generator() % 2'147'483'648) - 1;
    break;
  }
  return w < 1 || w > 4'294'967'295 ? 1 : w;
}

TEST(AliasLanes, TheLibrarysNearestAlias) {
  std::mt19937_64 generator(64);
  for (int i = 0; i < 200'000; ++i) {
    const std::int64_t w = seeded_word(generator, i);
    const auto harmonics = static_cast<std::int32_t>(2 + i % 63);
    const detail::alias_word want = detail::nearest_alias_word(w, harmonics);
    const detail::alias_word got = nearest_alias_lanes(w, harmonics);
    ASSERT_EQ(got.harmonic, want.harmonic) << w << " M " << harmonics;
    ASSERT_EQ(got.distance, want.distance) << w << " M " << harmonics;
  }
}

// The reach of a word small enough that every multiple is its own fold,
// f_k = k w: the least is f_1 and the next f_2 (f_3 where, with two orders,
// f_2 is no order's), so the reach is the largest d with 2 (M + 1) d below
// their gap. Whichever copy of the kernel the CPU takes.
TEST(AliasLanes, TheReachOfASmallWord) {
  const struct {
    std::int64_t w;
    std::int32_t harmonics;
    std::int64_t reach;
  } cases[] = {
      {1000, 16, 29}, // 2 * 17 * 29 < 1000 <= 2 * 17 * 30
      {1000, 2, 333}, // 2 * 3 * 333 < 2000 <= 2 * 3 * 334
      {1000, 64, 7},  // 2 * 65 * 7 < 1000 <= 2 * 65 * 8
      {65, 16, 1},    // 2 * 17 * 1 < 65 <= 2 * 17 * 2
  };
  for (const auto& c : cases) {
    const alias_reach r = nearest_alias_reach(c.w, c.harmonics);
    EXPECT_EQ(r.reach, c.reach) << c.w << " M " << c.harmonics;
    EXPECT_EQ(r.nearest.harmonic, 2) << c.w;
    EXPECT_EQ(r.nearest.distance, c.w) << c.w;
  }
}

// Where the reach says the order holds, the library agrees: at both ends
// of the reach, just past them where the order may change, and between.
TEST(AliasLanes, TheReachHoldsTheOrder) {
  std::mt19937_64 generator(65);
  int reaching = 0;
  const int words = testing::model_cases(10'000, 100'000);
  for (int i = 0; i < words; ++i) {
    const std::int64_t w = seeded_word(generator, i);
    const auto harmonics = static_cast<std::int32_t>(2 + i % 63);
    const alias_reach got = nearest_alias_reach(w, harmonics);
    const detail::alias_word want = detail::nearest_alias_word(w, harmonics);
    ASSERT_EQ(got.nearest.harmonic, want.harmonic) << w << " M " << harmonics;
    ASSERT_EQ(got.nearest.distance, want.distance) << w << " M " << harmonics;
    ASSERT_GE(got.reach, -1);
    if (got.reach < 0) {
      continue;
    }
    reaching += got.reach >= 1'000 ? 1 : 0;
    const std::int64_t inside =
        static_cast<std::int64_t>(generator() % static_cast<std::uint64_t>(2 * got.reach + 1)) -
        got.reach;
    for (const std::int64_t moved : {-got.reach, got.reach, inside}) {
      const std::int64_t v = w + moved;
      if (v < 1 || v > 4'294'967'295) {
        continue;
      }
      const detail::alias_word there = detail::nearest_alias_word(v, harmonics);
      ASSERT_EQ(there.harmonic, want.harmonic) << w << " moved " << moved << " M " << harmonics;
      ASSERT_EQ(there.distance, detail::alias_distance(static_cast<std::uint32_t>(v),
                                                       static_cast<std::uint32_t>(there.harmonic)));
    }
  }
  // Most words reach far: a band's rows then follow from a few.
  EXPECT_GT(reaching, words / 2);
}

// A band's words, each divider's moving a few words a row and the rows
// taking the dividers in turn, through the crossing at 2 * fclk / 15 where
// the nearest order changes, and jumps between: every row's alias is the
// library's, for few and many orders.
TEST(AliasLanes, ATrackedBandIsTheLibrarysRowForRow) {
  const std::int64_t crossing = 2 * (std::int64_t{1} << 32) / 15;
  for (const std::int32_t harmonics : {2, 3, 16, 64}) {
    SCOPED_TRACE(harmonics);
    std::mt19937_64 generator(static_cast<std::uint64_t>(harmonics));
    alias_tracker tracker(harmonics);
    std::int64_t words[48];
    for (int n = 0; n < 48; ++n) {
      words[n] = crossing - 30'000 + 1'000 * n;
    }
    for (int row = 0, rows = testing::model_cases(20'000, 100'000); row < rows; ++row) {
      const auto n = static_cast<int>(generator() % 48);
      words[n] += static_cast<std::int64_t>(generator() % 5);
      if (row % 10'000 == 9'999) {
        words[n] = seeded_word(generator, row); // a jump, anywhere
      }
      const std::int64_t w = words[n] < 1 || words[n] > 4'294'967'295 ? 1 : words[n];
      const detail::alias_word want = detail::nearest_alias_word(w, harmonics);
      const detail::alias_word got = tracker.nearest(w, 4'600 + n);
      ASSERT_EQ(got.harmonic, want.harmonic) << w << " row " << row;
      ASSERT_EQ(got.distance, want.distance) << w << " row " << row;
    }
  }
}

TEST(AliasLanes, TheLimitInWordsIsAliasClear) {
  const board boards[] = {nominal_board, {80'000'000'160, 10'644'691, 23, 10'700, 110}};
  std::mt19937_64 generator(20);
  for (const board& b : boards) {
    for (const double min_hz : {0.0, 0.018626, 2.551824, 20'000.0, 1e9}) {
      const std::int64_t within = alias_limit_words(b, min_hz);
      // The verdict turns between the two distances around the limit (a
      // distance is at most 2^31 words).
      for (const std::int64_t d : {within, within + 1}) {
        if (d > std::int64_t{1} << 31) {
          continue;
        }
        const double offset = testing::alias_model::offset_hz(d, b.ddsclk_millihertz);
        EXPECT_EQ(d != 0 && testing::alias_model::written(offset) > min_hz, d > within)
            << min_hz << " " << d;
      }
      for (int i = 0; i < 2000; ++i) {
        const std::int64_t w = seeded_word(generator, i);
        const detail::alias_word nearest = nearest_alias_lanes(w, 16);
        EXPECT_EQ(std::llabs(nearest.distance) > within, alias_clear(b, w, 16, min_hz)) << w;
      }
    }
  }
}

} // namespace
} // namespace synthplan
