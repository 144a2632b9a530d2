// The sweep's alias kernel against the library's nearest alias: the same
// order and distance for seeded words of every kind and every number of
// harmonics, and the limit in words the same verdict as alias_clear.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include <synthplan/alias.hpp>

#include "rows/alias_lanes.hpp"
#include "tests/alias_model.hpp"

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
        EXPECT_EQ(alias_clear_lanes(w, 16, within), alias_clear(b, w, 16, min_hz)) << w;
      }
    }
  }
}

} // namespace
} // namespace synthplan
