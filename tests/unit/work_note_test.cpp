// What a long run says of its work before it weighs it: the estimate of a
// search's settings against a count of its own in integers (the dividers
// in band within the nearest rule's window, at each r1), a hop table's
// against the candidates the library weighs, and the notes' texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>

#include "rows/kernels/search_cost.hpp"
#include "rows/text/numbers.hpp"
#include "sweep/work_note.hpp"

namespace synthplan {
namespace {

// The dividers the nearest rule weighs for desired at each r1 of the range,
// counted in integers: n in the window max(1, nc - 32767) to nc + 32768, nc
// = floor(d * r1 / (1000 * center)), whose d * r1 / n lies in the band.
double counted_dividers(const board& b, const search& s, std::int64_t desired) {
  const band_edges edges = band_edges_hz(b);
  double total = 0;
  for (std::int64_t r1 = s.r1_low; r1 <= s.r1_high; ++r1) {
    const std::int64_t scaled = desired * r1;
    const std::int64_t nc = scaled / (1000 * std::int64_t{b.ddscenter});
    std::int64_t first = std::max<std::int64_t>(1, nc - 32'767), last = nc + 32'768;
    first = std::max(first, (scaled + edges.high - 1) / edges.high); // d * r1 / n <= high
    last = std::min(last, scaled / edges.low);                       // d * r1 / n >= low
    total += static_cast<double>(std::max<std::int64_t>(0, last - first + 1));
  }
  return total;
}

TEST(WorkNote, ASearchsSettingsAreTheDividersInBandOfEachR1) {
  std::mt19937_64 seeded(20270104);
  const board boards[] = {nominal_board,
                          {nominal_board.ddsclk_millihertz, 23, 10'644'691, 10'700, 1}};
  for (const board& b : boards) {
    for (int i = 0; i < 40; ++i) {
      const std::int64_t desired = 462'813 + static_cast<std::int64_t>(seeded() % 2'147'020'834);
      const auto low = static_cast<std::int32_t>(1 + seeded() % 300);
      const search s{low, static_cast<std::int32_t>(low + seeded() % 200)};
      const double counted = counted_dividers(b, s, desired);
      // Each r1's ends are whole dividers in the count, fractions in the
      // estimate: at most one apart at each end.
      EXPECT_NEAR(search_settings_of(b, s, static_cast<double>(desired)), counted,
                  2.0 * (s.r1_high - s.r1_low + 1))
          << desired << " r1 " << s.r1_low << ":" << s.r1_high;
    }
  }
  // The whole range near 2^31: about 3.3e9 a row, the rule's window
  // bounding every r1 above about 31,766.
  EXPECT_EQ(two_digits_scientific(search_settings_of(nominal_board, {1, 65'535}, 2'147'483'000)),
            "3.3e9");
}

TEST(WorkNote, AHopTablesSettingsBoundItsCandidates) {
  const std::int64_t ftwbase = detail::times_2_32_over(std::int64_t{nominal_board.ddsbase} * 1000,
                                                       nominal_board.ddsclk_millihertz);
  const detail::word_span words = detail::nearest_words(nominal_board, ftwbase);
  const std::int64_t sets[][2] = {{60'000'000'000'000, 60'000'100'000'000},
                                  {144'489'000'000'000, 144'489'000'000'000},
                                  {2'000'000'000'000'000, 2'000'100'000'000'000}};
  for (const auto& [low, high] : sets) {
    double candidates = 0;
    for (std::int32_t r1 = 1; r1 <= 500; ++r1) {
      board with_r1 = nominal_board;
      with_r1.r1 = r1;
      const detail::hop_dividers d =
          detail::hop_dividers_of(with_r1, words, low, high, r1, 1, 2'147'483'647);
      candidates += static_cast<double>(std::max<std::int64_t>(0, d.last - d.first + 1));
    }
    const double estimate = hop_settings_of(nominal_board, 1, 500, static_cast<double>(low) / 1e6,
                                            static_cast<double>(high) / 1e6, 7);
    EXPECT_GE(estimate, 7 * (candidates - 500)) << low;
    EXPECT_LE(estimate, 7 * (candidates + 500)) << low;
  }
}

TEST(WorkNote, TheNotesSayWhatARunWeighs) {
  struct texts {
    double x;
    const char* written;
  };
  for (const texts& c :
       {texts{1, "1.0"}, texts{9.94, "9.9"}, texts{9.96, "1.0e1"}, texts{12'345, "1.2e4"},
        texts{4.43e9, "4.4e9"}, texts{1e10, "1.0e10"}, texts{4.3e15, "4.3e15"}}) {
    EXPECT_EQ(two_digits_scientific(c.x), c.written) << c.x;
  }
  EXPECT_EQ(search_work_note(3.3e9, 20),
            "note: the search weighs up to about 3.3e9 settings a row, up to about 6.6e10 in all; "
            "a narrower --r1-range weighs fewer");
  EXPECT_EQ(search_work_note(2e10, 1), "note: the search weighs up to about 2.0e10 settings a row; "
                                       "a narrower --r1-range weighs fewer");
  EXPECT_EQ(search_work_note(3.3e9, 3), ""); // 9.9e9, within the bound
  EXPECT_EQ(list_work_note(1.2e10, 4.4e9, 3),
            "note: the search has weighed up to about 1.2e10 settings by line 3, up to about 4.4e9 "
            "a row; a narrower --r1-range weighs fewer");
  EXPECT_EQ(
      hop_work_note(4.3e15),
      "note: the table weighs up to about 4.3e15 settings; a narrower --r1-range weighs fewer");
  EXPECT_EQ(hop_work_note(1e10), "");
}

} // namespace
} // namespace synthplan
