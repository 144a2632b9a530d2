// Hop tables against a model of their own: every r1 in range, every
// divider the rule names, the two words around each value's exact one, in
// exact 128-bit integers, errors compared across r1 as fractions; for
// seeded boards and sets (with decimals), ties made on purpose, a set as
// wide as one divider allows and a hertz wider, one value, a set no divider
// puts in band, and 100,000 values; and the edges of the interface, C too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include <synthplan/hop.hpp>
#include <synthplan/plan.h>
#include <synthplan/plan.hpp>

#include "tests/nearest_model.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using namespace testing::nearest_model;
using testing::bits_of;

struct model_table {
  hop_status status = hop_status::not_in_band;
  std::int32_t r1 = 0;
  std::int64_t ndiv = 0;
  std::vector<std::uint32_t> words;
  double worst_error_hz = 0;
};

struct model_word {
  std::int64_t w;
  u128 error;
  bool below;
};

// Value d's nearest word with divider n at r1: of floor(K / step) and the
// word above, the smaller error, on a tie the smaller word.
model_word model_word_of(const board& b, std::int64_t d, std::int32_t r1, std::int64_t n) {
  const u128 k =
      shift_left(multiply(static_cast<std::uint64_t>(d), static_cast<std::uint64_t>(r1)), 32);
  const u128 step = multiply(static_cast<std::uint64_t>(b.ddsclk_millihertz) * 1000,
                             static_cast<std::uint64_t>(n));
  const std::int64_t w = floor_quotient(k, step, approximately(k) / approximately(step));
  const u128 at = times(step, static_cast<std::uint64_t>(w));
  const u128 rest = minus(k, at), up = minus(times(step, static_cast<std::uint64_t>(w + 1)), k);
  return below(up, rest) ? model_word{w + 1, up, false} : model_word{w, rest, true};
}

// Whether error a over r1 ra is less than b over rb.
bool model_less(u128 a, std::int32_t ra, u128 b, std::int32_t rb) {
  return below(times(a, static_cast<std::uint64_t>(rb)), times(b, static_cast<std::uint64_t>(ra)));
}

// floor(x / d) or its ceiling, x = v * r1 below 2^67, d below 2^63.
std::int64_t model_over(std::int64_t v, std::int32_t r1, std::uint64_t d, bool up) {
  std::uint64_t rest = 0;
  const u128 q = testing::exact::divide(
      multiply(static_cast<std::uint64_t>(v), static_cast<std::uint64_t>(r1)), d, rest);
  return static_cast<std::int64_t>(q.low) + (up && rest != 0 ? 1 : 0);
}

// The band's edges, Hz, and the dividers the rule names for values from
// d_min to d_max at r1: max(1, floor(d_max * r1 / high) - 1) to ceil(d_min
// * r1 / low) + 1, within the search's range.
struct model_band {
  std::int64_t low, high;
};
model_band band_of(const board& b) {
  return {std::int64_t{b.ddscenter} * 1000 - std::int64_t{b.ddsbw} * 500,
          std::int64_t{b.ddscenter} * 1000 + std::int64_t{b.ddsbw} * 500};
}
// Where the band starts at 0 Hz or below, the last is the largest divider
// whose word for d_min is still at least ftwbase, walked up to: words fall
// as the divider grows.
std::pair<std::int64_t, std::int64_t> model_dividers(const board& b, const search& s,
                                                     std::int32_t r1, std::int64_t d_min,
                                                     std::int64_t d_max) {
  const model_band band = band_of(b);
  const std::int64_t first = std::max<std::int64_t>(
      {1, s.ndiv_low,
       model_over(d_max, r1, static_cast<std::uint64_t>(band.high) * 1'000'000, false) - 1});
  if (band.low <= 0) {
    const std::int64_t ftwbase = make_plan(b, lowest_desired_of(b))->ftwbase;
    std::int64_t last = first - 1;
    while (last < s.ndiv_high && model_word_of(b, d_min, r1, last + 1).w >= ftwbase) {
      ++last;
    }
    return {first, last};
  }
  return {first,
          std::min<std::int64_t>(
              s.ndiv_high,
              model_over(d_min, r1, static_cast<std::uint64_t>(band.low) * 1'000'000, true) + 1)};
}

// Whether some divider holds value d alone in band at some r1 of the range.
bool model_alone(const board& b, const search& s, std::int64_t d, std::int64_t ftwbase) {
  const auto [low, high] = band_of(b);
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high; ++r1) {
    const auto [first, last] = model_dividers(b, s, r1, d, d);
    for (std::int64_t n = first; n <= last; ++n) {
      const model_word w = model_word_of(b, d, r1, n);
      if (w.w >= ftwbase && w.w <= 4'294'967'295 &&
          model_in_band(b.ddsclk_millihertz, w.w, low, high)) {
        return true;
      }
    }
  }
  return false;
}

// The rule, by brute force over every candidate: r1 and ndiv ranges only.
model_table model_of(const board& b, const search& s, const std::vector<std::int64_t>& desired) {
  const auto [low, high] = band_of(b);
  const std::int64_t ftwbase = make_plan(b, lowest_desired_of(b))->ftwbase;
  const std::int64_t d_min = *std::min_element(desired.begin(), desired.end());
  const std::int64_t d_max = *std::max_element(desired.begin(), desired.end());
  model_table best;
  u128 best_error{0, 0};
  bool best_below = false;
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high; ++r1) {
    const auto [first, last] = model_dividers(b, s, r1, d_min, d_max);
    for (std::int64_t n = first; n <= last; ++n) {
      std::vector<std::uint32_t> words;
      u128 worst{0, 0};
      bool worst_below = false, kept = true;
      for (std::size_t i = 0; i < desired.size() && kept; ++i) {
        const model_word w = model_word_of(b, desired[i], r1, n);
        kept = w.w >= ftwbase && w.w <= 4'294'967'295 &&
               model_in_band(b.ddsclk_millihertz, w.w, low, high);
        if (i == 0 || below(worst, w.error)) {
          worst = w.error;
          worst_below = w.below;
        }
        words.push_back(static_cast<std::uint32_t>(w.w));
      }
      if (!kept) {
        continue;
      }
      // The least worst error; on a tie the smaller r1, then the larger n.
      const bool better =
          best.status != hop_status::made || model_less(worst, r1, best_error, best.r1) ||
          (!model_less(best_error, best.r1, worst, r1) && r1 == best.r1 && n > best.ndiv);
      if (better) {
        best = {hop_status::made, r1, n, words, 0};
        best_error = worst;
        best_below = worst_below;
      }
    }
  }
  if (best.status == hop_status::made) {
    const double magnitude =
        best_error.high == 0 && best_error.low == 0
            ? 0.0
            : nearest_quotient(best_error, std::uint64_t{1'000'000} * best.r1) / 4294967296.0;
    best.worst_error_hz = best_below && magnitude != 0 ? -magnitude : magnitude; // an exact 0 is +0
    return best;
  }
  for (const std::int64_t d : desired) {
    if (model_alone(b, s, d, ftwbase)) {
      best.status = hop_status::too_wide;
      return best;
    }
  }
  // None in band alone: the ndiv range is why where a divider outside it
  // would put one in band.
  search any_ndiv = s;
  any_ndiv.ndiv_low = 1;
  any_ndiv.ndiv_high = std::numeric_limits<std::int32_t>::max();
  if ((s.ndiv_low != 1 || s.ndiv_high != any_ndiv.ndiv_high) && low > 0) {
    for (const std::int64_t d : desired) {
      if (model_alone(b, any_ndiv, d, ftwbase)) {
        best.status = hop_status::ndiv_range;
        return best;
      }
    }
  }
  return best;
}

void expect_model(const board& b, const std::optional<search>& s,
                  const std::vector<std::int64_t>& desired) {
  SCOPED_TRACE(::testing::Message() << "clock " << b.ddsclk_millihertz << " r1 " << b.r1
                                    << " values " << desired.size() << " from " << desired[0]);
  const model_table expected = model_of(b, s ? *s : search{b.r1, b.r1}, desired);
  hop head{-1, -1, 1.5};
  std::vector<std::uint32_t> words(desired.size(), 7);
  const hop_status status =
      make_hop_table(b, s ? &*s : nullptr, desired.data(), desired.size(), head, words.data());
  ASSERT_EQ(status, expected.status);
  if (status != hop_status::made) {
    EXPECT_EQ(head.r1, -1); // nothing written
    EXPECT_TRUE(std::all_of(words.begin(), words.end(), [](std::uint32_t w) { return w == 7; }));
    return;
  }
  EXPECT_EQ(head.r1, expected.r1);
  EXPECT_EQ(head.ndiv, expected.ndiv);
  EXPECT_EQ(bits_of(head.worst_error_hz), bits_of(expected.worst_error_hz));
  EXPECT_EQ(words, expected.words);
}

// count values within width_hz above base_microhertz, with decimals where
// asked, seeded.
std::vector<std::int64_t> seeded_set(std::mt19937_64& generator, std::int64_t base_microhertz,
                                     std::int64_t width_hz, std::size_t count, bool decimals) {
  std::vector<std::int64_t> set;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t offset =
        std::uniform_int_distribution<std::int64_t>(0, width_hz * 1'000'000)(generator);
    set.push_back(base_microhertz + (decimals ? offset : offset / 1'000'000 * 1'000'000));
  }
  return set;
}

TEST(HopTable, AgreesWithTheBruteForceModel) {
  std::mt19937_64 generator(38);
  const board boards[] = {nominal_board,
                          {80'000'000'160, 10'644'691, 23, 10'700, 110},
                          {125'000'000'000, 20'000'000, 10, 21'000, 400}};
  int made = 0, refused = 0;
  for (const board& b : boards) {
    for (int i = 0; i < 24; ++i) {
      const std::int64_t lowest = std::int64_t{lowest_desired_of(b)} * 1'000'000;
      const std::int64_t base = std::uniform_int_distribution<std::int64_t>(
          lowest, i % 3 == 0 ? 2'146'000'000'000'000 : 200'000'000'000'000)(generator);
      // Widths from a few hertz to past what one divider holds (about 1%).
      const std::int64_t width =
          std::max<std::int64_t>(1, base / 1'000'000 / (i % 4 == 0 ? 80 : 2'000));
      const std::vector<std::int64_t> set =
          seeded_set(generator, base, width, 1 + i % 9, i % 2 == 0);
      std::optional<search> s;
      if (i % 5 == 1) {
        s = search{b.r1 - 3, b.r1 + 3};
      } else if (i % 5 == 3) {
        s = search{1, 8, 1, 400};
      }
      expect_model(b, s, set);
      hop head{};
      std::vector<std::uint32_t> words(set.size());
      const hop_status status =
          make_hop_table(b, s ? &*s : nullptr, set.data(), set.size(), head, words.data());
      made += status == hop_status::made ? 1 : 0;
      refused += status == hop_status::too_wide || status == hop_status::not_in_band ||
                         status == hop_status::ndiv_range
                     ? 1
                     : 0;
    }
  }
  // The seeds reach both outcomes.
  EXPECT_GT(made, 20);
  EXPECT_GT(refused, 5);
}

// The bounded table against the walk, which tries every divider of every
// r1: the same status, head and words, bit for bit.
void expect_walk(const board& b, const search& s, const std::vector<std::int64_t>& desired) {
  SCOPED_TRACE(::testing::Message() << "walk: r1 " << s.r1_low << ":" << s.r1_high << " values "
                                    << desired.size() << " from " << desired[0]);
  hop head{}, walked{};
  std::vector<std::uint32_t> words(desired.size()), walked_words(desired.size());
  const hop_status status =
      make_hop_table(b, &s, desired.data(), desired.size(), head, words.data());
  ASSERT_EQ(status, detail::hop_table_by(b, &s, desired.data(), desired.size(), walked,
                                         walked_words.data(), detail::hop_method::walk));
  if (status == hop_status::made) {
    EXPECT_EQ(head.r1, walked.r1);
    EXPECT_EQ(head.ndiv, walked.ndiv);
    EXPECT_EQ(bits_of(head.worst_error_hz), bits_of(walked.worst_error_hz));
    EXPECT_EQ(words, walked_words);
  }
}

// Wide r1 ranges, where a table skips each r1 whose first or last value
// alone misses by more than the best so far: few values (the bound bites
// hardest), limits, and outputs made exactly at many r1.
TEST(HopTable, WideRangesAreTheWalks) {
  std::mt19937_64 generator(53);
  const board fast = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  int made = 0;
  for (const board& b : {nominal_board, fast}) {
    for (int i = 0; i < 12; ++i) {
      search s{1, 40 + 20 * i};
      if (i % 4 == 1) {
        s.pfd = pfd_range{300'000'000, 2'000'000'000};
      } else if (i % 4 == 2) {
        s.loop_spur = spur_limit{14, 20'000, -95};
      }
      const std::int64_t lowest = std::int64_t{lowest_desired_of(b)} * 1'000'000;
      const std::int64_t base = i % 3 == 2 ? 2'000'000'000'000'000
                                           : std::uniform_int_distribution<std::int64_t>(
                                                 lowest, 2'140'000'000'000'000)(generator);
      const std::vector<std::int64_t> set =
          seeded_set(generator, base, 1 + i * 50, 1 + i % 4, i % 2 == 0);
      expect_walk(b, s, set);
      hop head{};
      std::vector<std::uint32_t> words(set.size());
      made += make_hop_table(b, &s, set.data(), set.size(), head, words.data()) == hop_status::made;
    }
  }
  EXPECT_GT(made, 12);
  // One value, where the bound is nearest the table's error: seeded values
  // over a few hundred r1.
  for (const board& b : {nominal_board, fast}) {
    const std::int64_t lowest = std::int64_t{lowest_desired_of(b)} * 1'000'000;
    for (int i = 0; i < 16; ++i) {
      const std::vector<std::int64_t> one = {
          std::uniform_int_distribution<std::int64_t>(lowest, 2'147'483'647'000'000)(generator)};
      expect_walk(b, search{1, 100 + 25 * i}, one);
    }
  }
  // One value near 2^31 over 2,000 r1.
  expect_walk(nominal_board, search{1, 2'000}, {2'147'000'000'123'456});
  // 2 GHz is made exactly at r1 11 and ndiv 2048, the first of many: over
  // the whole range the table is that one, found without weighing the rest.
  const search whole{1, 65'535};
  const std::int64_t exact = 2'000'000'000'000'000;
  hop head{};
  std::uint32_t word = 0;
  ASSERT_EQ(make_hop_table(nominal_board, &whole, &exact, 1, head, &word), hop_status::made);
  EXPECT_EQ(head.r1, 11);
  EXPECT_EQ(head.ndiv, 2'048);
  EXPECT_EQ(bits_of(head.worst_error_hz), bits_of(0.0));
  EXPECT_EQ(word, 576'716'800u);
}

// Whether one value has a divider in band, which names why a table failed,
// found by halving over its run of dividers, against trying each divider:
// seeded values, ranges and boards, a coarse clock among them.
TEST(HopTable, AValueInBandByHalvingIsEveryDividersTry) {
  std::mt19937_64 generator(4);
  const board coarse = {1'000'055'296, 446'734, 129, 446, 363}; // a 1 MHz clock, a wide band
  const board boards[] = {nominal_board, {125'000'000'000, 20'000'000, 10, 21'000, 400}, coarse};
  int in_band = 0, out = 0;
  for (const board& b : boards) {
    const detail::word_span words = detail::nearest_words(
        b, detail::times_2_32_over(std::int64_t{b.ddsbase} * 1000, b.ddsclk_millihertz));
    const band_edges edges = band_edges_hz(b);
    for (int i = 0; i < 40; ++i) {
      search range{1, 1 + i % 7 * 5};
      if (i % 3 == 1) {
        range.ndiv_low = 1 + i * 37;
        range.ndiv_high = range.ndiv_low + i * 11;
      }
      const std::int64_t lowest = std::int64_t{lowest_desired_of(b)} * 1'000'000;
      const std::int64_t d = std::uniform_int_distribution<std::int64_t>(
          lowest, i % 2 == 0 ? 2'147'483'647'000'000 : 100'000'000'000'000)(generator);
      bool tried = false;
      const double hz = static_cast<double>(d) / 1e6;
      for (std::int32_t r1 = range.r1_low; r1 <= range.r1_high && !tried; ++r1) {
        board with_r1 = b;
        with_r1.r1 = r1;
        const double first = hz * r1 / static_cast<double>(edges.high) - 2;
        const double last = hz * r1 / detail::lowest_output_hz(b, words) + 2;
        const std::int64_t from = std::max<std::int64_t>(
            {1, range.ndiv_low, first < 1 ? 1 : static_cast<std::int64_t>(first)});
        const std::int64_t to =
            std::min<std::int64_t>(range.ndiv_high, static_cast<std::int64_t>(last));
        for (std::int64_t n = from; n <= to && !tried; ++n) {
          tried = detail::hop_try(with_r1, nullptr, words, &d, 1, n, detail::wide{0, 0}, 0).kept;
        }
      }
      EXPECT_EQ(detail::hop_value_in_band(b, range, words, d), tried)
          << b.ddsclk_millihertz << " " << d << " r1 1:" << range.r1_high;
      (tried ? in_band : out) += 1;
    }
  }
  EXPECT_GT(in_band, 10);
  EXPECT_GT(out, 10);
}

// Bands that start at 0 Hz: every divider whose words stay at least
// ftwbase is a candidate, and no more are weighed (the model walks up to the
// last such divider, the library bounds them by the lowest word).
TEST(HopTable, ABandFromZeroHz) {
  const board boards[] = {{1'000'000'000, 2'000, 1, 10, 20},
                          {1'000'000'000, 2'000, 3, 10, 20},
                          {1'000'000'000, 100, 2, 5, 10},
                          {2'000'000'000, 50, 1, 1, 2},
                          {2'000'000'000, 500, 1, 1, 4}};
  const std::vector<std::int64_t> sets[] = {
      {1'000'000'000'000, 1'000'001'000'000, 1'000'002'000'000},
      {300'000'000'000, 300'000'500'000},
      {400'000'000'000},
      {1'000'000'000'000, 1'000'100'500'000}};
  int made = 0;
  for (const board& b : boards) {
    ASSERT_TRUE(board_check(b));
    for (const std::vector<std::int64_t>& set : sets) {
      if (set.front() < std::int64_t{lowest_desired_of(b)} * 1'000'000) {
        continue;
      }
      expect_model(b, std::nullopt, set);
      const search r1s{1, 5};
      expect_model(b, r1s, set);
      // The dividers weighed: from the model's last to two past it, not up
      // to 2^31 - 1.
      const std::int64_t ftwbase = make_plan(b, lowest_desired_of(b))->ftwbase;
      const detail::word_span span = detail::nearest_words(b, ftwbase);
      const auto [low, high] = std::minmax_element(set.begin(), set.end());
      const detail::hop_dividers weighed = detail::hop_dividers_of(
          b, span, *low, *high, b.r1, 1, std::numeric_limits<std::int32_t>::max());
      const std::int64_t model_last =
          model_dividers(b, search{b.r1, b.r1}, b.r1, *low, *high).second;
      EXPECT_GE(weighed.last, model_last);
      EXPECT_LE(weighed.last, model_last + 3);
      hop head{};
      std::vector<std::uint32_t> words(set.size());
      made +=
          make_hop_table(b, nullptr, set.data(), set.size(), head, words.data()) == hop_status::made
              ? 1
              : 0;
    }
  }
  EXPECT_GT(made, 5);
}

// A band narrower than one word holds none: no table, at once, whatever the
// set's size or the search's r1 range (each value's every divider at every
// r1 took hours over a million values).
TEST(HopTable, ABandWithNoWord) {
  board narrow = nominal_board;
  narrow.ddsbw = 0; // 10,700,000 Hz alone, which no word gives exactly
  const detail::word_span span =
      detail::nearest_words(narrow, make_plan(narrow, lowest_desired_of(narrow))->ftwbase);
  ASSERT_GT(span.first, span.last);
  std::vector<std::int64_t> set(hop_values_max);
  for (std::size_t i = 0; i < set.size(); ++i) {
    set[i] = 144'489'000'000'000 + static_cast<std::int64_t>(i) * 1'000'000;
  }
  const search every_r1{1, 65'535};
  hop head{-1, -1, 0};
  std::vector<std::uint32_t> words(set.size());
  EXPECT_EQ(make_hop_table(narrow, &every_r1, set.data(), set.size(), head, words.data()),
            hop_status::not_in_band);
  EXPECT_EQ(head.r1, -1);
  expect_model(narrow, search{20, 26}, {144'489'000'000'000, 144'489'001'000'000});
}

TEST(HopTable, TiesAreMadeOnPurpose) {
  // r1 10 and 20 with ndiv n and 2n make the same outputs: the same words
  // and errors, and the smaller r1 stands. Alone, each range's table is its
  // own r1's; together, never r1 20 with an even divider.
  const std::vector<std::int64_t> set = {60'000'000'000'000, 60'000'001'500'000,
                                         60'100'000'000'000};
  hop ten{}, twenty{}, both{};
  std::vector<std::uint32_t> ten_words(set.size()), twenty_words(set.size()), words(set.size());
  const search r1_10{10, 10}, r1_20{20, 20}, r1_both{10, 20};
  ASSERT_EQ(make_hop_table(nominal_board, &r1_10, set.data(), set.size(), ten, ten_words.data()),
            hop_status::made);
  ASSERT_EQ(
      make_hop_table(nominal_board, &r1_20, set.data(), set.size(), twenty, twenty_words.data()),
      hop_status::made);
  EXPECT_EQ(twenty.ndiv, 2 * ten.ndiv);
  EXPECT_EQ(bits_of(twenty.worst_error_hz), bits_of(ten.worst_error_hz));
  EXPECT_EQ(twenty_words, ten_words);
  ASSERT_EQ(make_hop_table(nominal_board, &r1_both, set.data(), set.size(), both, words.data()),
            hop_status::made);
  EXPECT_FALSE(both.r1 == 20 && both.ndiv % 2 == 0);
  expect_model(nominal_board, r1_both, set);
  expect_model(nominal_board, r1_20, set);
  // A value twice over ties with itself.
  expect_model(nominal_board, std::nullopt, {59'826'086'000'000, 59'826'086'000'000});
}

// On a clock of 2^31 Hz and r1 1 every output is n * w / 2 Hz exactly, and
// ties are there to make: 99,990,000 Hz is exact with ndiv 99, 100 and 101
// (words for 1,010,000, 999,900 and 990,000 Hz at the DDS), and the larger
// divider stands; two values missed by 0.25 Hz either way make the worst
// error the first's, below.
TEST(HopTable, ExactTiesOnAClockOfWholeOutputs) {
  const board whole = {2'147'483'648'000, 900'000, 1, 1'000, 100};
  ASSERT_TRUE(board_check(whole));
  const std::vector<std::int64_t> exact = {99'990'000'000'000};
  expect_model(whole, std::nullopt, exact);
  hop head{};
  std::uint32_t words[2] = {};
  ASSERT_EQ(make_hop_table(whole, nullptr, exact.data(), 1, head, words), hop_status::made);
  EXPECT_EQ(head.ndiv, 101);
  EXPECT_EQ(words[0], 1'980'000u);
  EXPECT_EQ(head.worst_error_hz, 0.0);
  // 100 * 1,999,800 / 2 = 99,990,000 and 100 * 1,999,810 / 2 = 99,990,500.
  const std::vector<std::int64_t> either_way = {99'990'000'250'000, 99'990'500'250'000 - 500'000};
  expect_model(whole, search{1, 1, 100, 100}, either_way);
  const search only_100{1, 1, 100, 100};
  ASSERT_EQ(make_hop_table(whole, &only_100, either_way.data(), 2, head, words), hop_status::made);
  EXPECT_EQ(head.worst_error_hz, -0.25);
}

TEST(HopTable, ASetAsWideAsOneDividerAllowsAndAHertzWider) {
  // ndiv 129 at r1 23: its words in band give outputs from C * 129 *
  // first / (2^32 * 1000 * 23) to the same of last.
  const detail::word_span words =
      detail::nearest_words(nominal_board, make_plan(60'000'000)->ftwbase);
  const auto output_microhertz = [](std::int64_t w, bool up) {
    // 80e9 mHz * 129 * w * 1000 / (2^32 * 23) uHz.
    std::uint64_t rest = 0;
    const u128 q = testing::exact::divide(
        multiply(std::uint64_t{80'000'000'000} * 129 * 1000, static_cast<std::uint64_t>(w)),
        std::uint64_t{23} << 32, rest);
    return static_cast<std::int64_t>(q.low) + (up && rest != 0 ? 1 : 0);
  };
  const std::int64_t low = output_microhertz(words.first, true);
  const std::int64_t high = output_microhertz(words.last, false);
  const std::vector<std::int64_t> exact_width = {low, high};
  expect_model(nominal_board, std::nullopt, exact_width);
  hop head{};
  std::uint32_t out[2];
  ASSERT_EQ(make_hop_table(nominal_board, nullptr, exact_width.data(), 2, head, out),
            hop_status::made);
  EXPECT_EQ(head.ndiv, 129);
  EXPECT_EQ(out[0], words.first);
  EXPECT_EQ(out[1], words.last);
  const std::vector<std::int64_t> wider = {low, high + 1'000'000};
  expect_model(nominal_board, std::nullopt, wider);
  EXPECT_EQ(make_hop_table(nominal_board, nullptr, wider.data(), 2, head, out),
            hop_status::too_wide);
}

TEST(HopTable, OneValueAndNoDividerInBand) {
  // One value: its table is its nearest word at the best divider.
  expect_model(nominal_board, std::nullopt, {59'826'086'000'000});
  expect_model(nominal_board, std::nullopt, {462'813'000'000});
  // At 1 MHz no divider of r1 23 puts the DDS near 10.7 MHz; r1 1 to 32 do.
  const std::vector<std::int64_t> low = {1'000'000'000'000, 1'000'001'000'000};
  expect_model(nominal_board, std::nullopt, low);
  hop head{};
  std::uint32_t out[2];
  EXPECT_EQ(make_hop_table(nominal_board, nullptr, low.data(), 2, head, out),
            hop_status::not_in_band);
  const search r1s{1, 32};
  EXPECT_EQ(make_hop_table(nominal_board, &r1s, low.data(), 2, head, out), hop_status::made);
  expect_model(nominal_board, r1s, low);
}

TEST(HopTable, AHundredThousandValues) {
  std::mt19937_64 generator(100'000);
  const auto count = static_cast<std::size_t>(testing::model_cases(10'000, 100'000));
  const std::vector<std::int64_t> set =
      seeded_set(generator, 2'000'000'000'000'000 - 50'000'000'000, 100'000, count, true);
  expect_model(nominal_board, std::nullopt, set);
}

// Where the search's limits leave no divider that holds the set, the
// first limit in the search's order after which none is left; each made
// on purpose, the set held once the limits are taken off.
TEST(HopTable, TheLimitThatLeavesNoDividerIsNamed) {
  const std::vector<std::int64_t> tone = {144'489'000'000'000};
  const search bare{23, 23};
  hop head{};
  std::uint32_t word = 0;
  ASSERT_EQ(make_hop_table(nominal_board, &bare, tone.data(), 1, head, &word), hop_status::made);
  const pfd_range tiny{1'000, 2'000}; // 1 to 2 Hz: no divider's PFD is that low
  const spur_limit none_pass{14, 1e10, -300};
  const alias_limit far{16, 1e9};
  const struct {
    std::optional<pfd_range> pfd;
    std::optional<spur_limit> spurs;
    std::optional<alias_limit> aliases;
    hop_status why;
  } cases[] = {
      {tiny, std::nullopt, std::nullopt, hop_status::pfd_range},
      {std::nullopt, none_pass, std::nullopt, hop_status::spur_limit},
      {std::nullopt, std::nullopt, far, hop_status::alias_limit},
      {tiny, none_pass, far, hop_status::pfd_range},          // the first in order
      {std::nullopt, none_pass, far, hop_status::spur_limit}, // then the spurs
  };
  for (const auto& c : cases) {
    search s = bare;
    s.pfd = c.pfd;
    s.loop_spur = c.spurs;
    s.aliases = c.aliases;
    EXPECT_EQ(make_hop_table(nominal_board, &s, tone.data(), 1, head, &word), c.why);
  }
  // An ndiv range with no divider in band, where one outside it is.
  search ndivs = bare;
  ndivs.ndiv_low = 300;
  ndivs.ndiv_high = 305;
  EXPECT_EQ(make_hop_table(nominal_board, &ndivs, tone.data(), 1, head, &word),
            hop_status::ndiv_range);
  // The C interface returns the same reasons.
  const synthplan_board board = {80'000'000'000, 10'644'691, 23, 10'700, 110};
  synthplan_search c_search = {};
  c_search.r1_low = c_search.r1_high = 23;
  c_search.ndiv_low = 1;
  c_search.ndiv_high = 2'147'483'647;
  c_search.has_pfd = 1;
  c_search.pfd_low_millihertz = 1'000;
  c_search.pfd_high_millihertz = 2'000;
  synthplan_hop c_head = {-1, -1, 0};
  EXPECT_EQ(synthplan_make_hop_table(&board, &c_search, tone.data(), 1, &c_head, &word),
            SYNTHPLAN_HOP_PFD_RANGE);
  EXPECT_EQ(c_head.r1, -1);
  c_search.has_pfd = 0;
  c_search.ndiv_low = 300;
  c_search.ndiv_high = 305;
  EXPECT_EQ(synthplan_make_hop_table(&board, &c_search, tone.data(), 1, &c_head, &word),
            SYNTHPLAN_HOP_NDIV_RANGE);
}

TEST(HopTable, RefusedInput) {
  const std::int64_t good[] = {60'000'000'000'000};
  hop head{-1, -1, 0};
  std::uint32_t words[1] = {7};
  board refused_board = nominal_board;
  refused_board.r1 = 0;
  const search bad_search{30, 20};
  const std::int64_t below[] = {462'812'999'999};
  const std::int64_t above[] = {2'147'483'648'000'000};
  EXPECT_EQ(make_hop_table(refused_board, nullptr, good, 1, head, words), hop_status::refused);
  EXPECT_EQ(make_hop_table(nominal_board, &bad_search, good, 1, head, words), hop_status::refused);
  EXPECT_EQ(make_hop_table(nominal_board, nullptr, good, 0, head, words), hop_status::refused);
  EXPECT_EQ(make_hop_table(nominal_board, nullptr, good, hop_values_max + 1, head, words),
            hop_status::refused);
  EXPECT_EQ(make_hop_table(nominal_board, nullptr, nullptr, 1, head, words), hop_status::refused);
  EXPECT_EQ(make_hop_table(nominal_board, nullptr, good, 1, head, nullptr), hop_status::refused);
  EXPECT_EQ(make_hop_table(nominal_board, nullptr, below, 1, head, words), hop_status::refused);
  EXPECT_EQ(make_hop_table(nominal_board, nullptr, above, 1, head, words), hop_status::refused);
  EXPECT_EQ(head.r1, -1);
  EXPECT_EQ(words[0], 7u);
}

TEST(HopTable, TheCInterface) {
  const synthplan_board board = {80'000'000'000, 10'644'691, 23, 10'700, 110};
  // The four tones of a WSPR transmitter at 144,489,000 Hz, 1.464844 Hz apart.
  const int64_t tones[] = {144'489'000'000'000, 144'489'001'464'844, 144'489'002'929'688,
                           144'489'004'394'532};
  synthplan_hop head = {-1, -1, 0};
  uint32_t words[4] = {};
  ASSERT_EQ(synthplan_make_hop_table(&board, nullptr, tones, 4, &head, words), 0);
  hop expected{};
  std::uint32_t expected_words[4] = {};
  ASSERT_EQ(make_hop_table(nominal_board, nullptr, tones, 4, expected, expected_words),
            hop_status::made);
  EXPECT_EQ(head.r1, expected.r1);
  EXPECT_EQ(head.ndiv, expected.ndiv);
  EXPECT_EQ(bits_of(head.worst_error_hz), bits_of(expected.worst_error_hz));
  EXPECT_TRUE(std::equal(words, words + 4, expected_words));
  // The same tones at 14,097,100 Hz: none at r1 23, and the search finds one.
  const int64_t low[] = {14'097'100'000'000, 14'097'101'464'844, 14'097'102'929'688,
                         14'097'104'394'532};
  synthplan_hop untouched = {-1, -1, 0};
  EXPECT_EQ(synthplan_make_hop_table(&board, nullptr, low, 4, &untouched, words),
            SYNTHPLAN_HOP_NOT_IN_BAND);
  EXPECT_EQ(untouched.r1, -1);
  synthplan_search s = {};
  s.r1_low = 1;
  s.r1_high = 32;
  s.ndiv_low = 1;
  s.ndiv_high = 2'147'483'647;
  ASSERT_EQ(synthplan_make_hop_table(&board, &s, low, 4, &head, words), 0);
  EXPECT_NE(head.r1, 23);
  EXPECT_EQ(synthplan_make_hop_table(&board, &s, low, 0, &head, words), 1);
  EXPECT_EQ(synthplan_make_hop_table(nullptr, &s, low, 4, &head, words), 1);
  EXPECT_EQ(synthplan_make_hop_table(&board, &s, low, 4, nullptr, words), 1);
}

} // namespace
} // namespace synthplan
