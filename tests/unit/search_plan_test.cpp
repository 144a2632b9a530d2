// The search against a model of its own: every r1 in range, every divider
// of each r1's window and both words around the exact one tried by brute
// force, each error and band check made exactly in 128-bit integers, the
// errors of different r1 compared as fractions; for seeded boards, ranges,
// ndiv ranges, PFD ranges and spur limits, a range of one r1 (the nearest
// rule), each reason nothing is kept, a range ending at 65535, and the
// ranked alternatives with the same-output rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <synthplan/plan.h>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>
#include <synthplan/spur.hpp>

#include "tests/alias_model.hpp"
#include "tests/exact.hpp"
#include "tests/nearest_model.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using namespace testing::exact;
using namespace testing::nearest_model;
using testing::bits_of;

struct model_candidate {
  std::int32_t r1;
  std::int64_t ndiv, ftw;
  u128 error; // |M * n * w - d * r1 * 1000 * 2^32|
};

// The search's order: the least error over r1 (compared as fractions),
// then the smaller r1, the larger n, the smaller w.
bool model_before(const model_candidate& a, const model_candidate& b) {
  const u128 left = times(a.error, static_cast<std::uint64_t>(b.r1));
  const u128 right = times(b.error, static_cast<std::uint64_t>(a.r1));
  if (below(left, right) || below(right, left)) {
    return below(left, right);
  }
  if (a.r1 != b.r1) {
    return a.r1 < b.r1;
  }
  return a.ndiv != b.ndiv ? a.ndiv > b.ndiv : a.ftw < b.ftw;
}

// Every candidate in band, with how far the limits let it go: 1 past the
// ndiv range, 2 past the PFD range, 3 past the spur limit, 4 past the
// alias limit.
struct model_weighed {
  model_candidate candidate;
  int passed;
};

std::vector<model_weighed> model_candidates(const board& b, std::int32_t desired, const search& s) {
  const std::int64_t m = b.ddsclk_millihertz;
  const std::int64_t ftwbase = make_plan(b, desired)->ftwbase;
  const std::int64_t low = std::int64_t{b.ddscenter} * 1000 - std::int64_t{b.ddsbw} * 500;
  const std::int64_t high = std::int64_t{b.ddscenter} * 1000 + std::int64_t{b.ddsbw} * 500;
  std::vector<model_weighed> all;
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high; ++r1) {
    const u128 k = shift_left(
        {0, static_cast<std::uint64_t>(desired) * static_cast<std::uint64_t>(r1) * 1000}, 32);
    const double k_value = approximately(k);
    const std::int64_t nc =
        b.ddscenter == 0 ? 0 : std::int64_t{desired} * r1 / (std::int64_t{1000} * b.ddscenter);
    const std::int64_t last = std::min<std::int64_t>(nc + 32'768, 2'147'483'647);
    for (std::int64_t n = std::max<std::int64_t>(1, nc - 32'767); n <= last; ++n) {
      const u128 step = multiply(static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(n));
      const double guess = k_value / approximately(step);
      // Far from the band by the double's estimate (within a few words of
      // it, a word is some 1e-3 Hz at most): not a candidate.
      const double ddsout_guess = guess * static_cast<double>(m) / 4294967296000.0;
      if (ddsout_guess < static_cast<double>(low) - 1 ||
          ddsout_guess > static_cast<double>(high) + 1) {
        continue;
      }
      const std::int64_t w = floor_quotient(k, step, guess);
      for (const std::int64_t word : {w, w + 1}) {
        if (word < ftwbase || word > 4'294'967'295 || !model_in_band(m, word, low, high)) {
          continue;
        }
        int passed = 0;
        if (n >= s.ndiv_low && n <= s.ndiv_high) {
          ++passed;
          // PFD = M * w / (2^32 * r1) mHz, within [P_lo, P_hi] exactly.
          const u128 made =
              multiply(static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(word));
          const auto scaled = [&](std::int64_t p) {
            return shift_left(
                multiply(static_cast<std::uint64_t>(p), static_cast<std::uint64_t>(r1)), 32);
          };
          if (!s.pfd || (!below(made, scaled(s.pfd->low_millihertz)) &&
                         !below(scaled(s.pfd->high_millihertz), made))) {
            ++passed;
            board with_r1 = b;
            with_r1.r1 = r1;
            plan probe{};
            probe.ndiv = static_cast<std::int32_t>(n);
            probe.ftw = word;
            const std::optional<spur> loop =
                s.loop_spur
                    ? loop_spur(with_r1, probe, s.loop_spur->phase_bits, s.loop_spur->loop_bw_hz)
                    : std::nullopt;
            if (!loop || loop->dbc <= s.loop_spur->max_dbc) {
              ++passed;
              if (!s.aliases || testing::alias_model::clear(m, word, s.aliases->harmonics,
                                                            s.aliases->min_offset_hz)) {
                ++passed;
              }
            }
          }
        }
        all.push_back(
            {{r1, n, word, distance(times(step, static_cast<std::uint64_t>(word)), k)}, passed});
      }
    }
  }
  return all;
}

// The kept candidates in the search's order, each behind one of the same
// word and ratio n / r1 left out.
std::vector<model_candidate> model_ranked(const std::vector<model_weighed>& all) {
  std::vector<model_candidate> kept;
  for (const model_weighed& c : all) {
    if (c.passed == 4) {
      kept.push_back(c.candidate);
    }
  }
  std::sort(kept.begin(), kept.end(), model_before);
  // The same output is the same exact error, so any such better one is in
  // the run of equal errors just before.
  const auto same_error = [](const model_candidate& a, const model_candidate& b) {
    const u128 left = times(a.error, static_cast<std::uint64_t>(b.r1));
    const u128 right = times(b.error, static_cast<std::uint64_t>(a.r1));
    return !below(left, right) && !below(right, left);
  };
  std::vector<model_candidate> ranked;
  for (const model_candidate& c : kept) {
    bool same_output = false;
    for (auto r = ranked.rbegin(); r != ranked.rend() && same_error(*r, c) && !same_output; ++r) {
      same_output = r->ftw == c.ftw && r->ndiv * c.r1 == c.ndiv * r->r1;
    }
    if (!same_output) {
      ranked.push_back(c);
    }
  }
  return ranked;
}

search_reason model_reason(const std::vector<model_weighed>& all) {
  int most = -1;
  for (const model_weighed& c : all) {
    most = std::max(most, c.passed);
  }
  constexpr search_reason reasons[] = {search_reason::not_in_band, search_reason::ndiv_range,
                                       search_reason::pfd_range,   search_reason::spur_limit,
                                       search_reason::alias_limit, search_reason::kept};
  return reasons[most + 1];
}

// The plan the board with the candidate's r1 makes of it.
plan model_plan_of(const board& b, std::int32_t desired, const model_candidate& c) {
  plan p = *make_plan(b, desired);
  p.ftwscaled = p.ftwwant * c.r1;
  p.ndiv = static_cast<std::int32_t>(c.ndiv);
  p.ftw = c.ftw;
  p.ddsout = nearest_quotient(
      multiply(static_cast<std::uint64_t>(b.ddsclk_millihertz), static_cast<std::uint64_t>(c.ftw)),
      std::uint64_t{1000} << 32);
  p.pllout = (p.ddsout * static_cast<double>(p.ndiv)) * (1.0 / c.r1);
  return p;
}

void expect_same_plan(const plan& found, const plan& expected) {
  EXPECT_EQ(found.desired, expected.desired);
  EXPECT_EQ(found.ndiv, expected.ndiv) << expected.desired;
  EXPECT_EQ(found.ftw, expected.ftw) << expected.desired;
  EXPECT_EQ(found.ftwbase, expected.ftwbase) << expected.desired;
  EXPECT_EQ(found.ftwwant, expected.ftwwant) << expected.desired;
  EXPECT_EQ(found.ftwscaled, expected.ftwscaled) << expected.desired;
  EXPECT_EQ(bits_of(found.ddsout), bits_of(expected.ddsout)) << expected.desired;
  EXPECT_EQ(bits_of(found.pllout), bits_of(expected.pllout)) << expected.desired;
}

// search_plan and search_plans of desired against the model; returns the
// search's choice, or nothing where it made none.
std::optional<choice> expect_model(const board& b, std::int32_t desired, const search& s,
                                   std::size_t k = 5) {
  SCOPED_TRACE(::testing::Message() << "clock " << b.ddsclk_millihertz << " r1 " << s.r1_low << ":"
                                    << s.r1_high << " desired " << desired);
  const std::vector<model_weighed> all = model_candidates(b, desired, s);
  const std::vector<model_candidate> ranked = model_ranked(all);
  const std::optional<choice> found = search_plan(b, desired, s);
  EXPECT_TRUE(found.has_value());
  if (!found) {
    return found;
  }
  std::vector<choice> alternatives(k);
  const std::size_t count = search_plans(b, desired, s, alternatives.data(), k);
  if (ranked.empty()) {
    EXPECT_EQ(found->reason, model_reason(all));
    EXPECT_EQ(found->r1, b.r1);
    expect_same_plan(found->p, *make_plan(b, desired));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(alternatives[0].reason, found->reason);
    expect_same_plan(alternatives[0].p, found->p);
    return found;
  }
  EXPECT_EQ(found->reason, search_reason::kept);
  EXPECT_EQ(found->r1, ranked[0].r1);
  expect_same_plan(found->p, model_plan_of(b, desired, ranked[0]));
  EXPECT_EQ(count, std::min(k, ranked.size()));
  for (std::size_t i = 0; i < std::min(count, ranked.size()); ++i) {
    EXPECT_EQ(alternatives[i].reason, search_reason::kept);
    EXPECT_EQ(alternatives[i].r1, ranked[i].r1) << "rank " << i + 1;
    expect_same_plan(alternatives[i].p, model_plan_of(b, desired, ranked[i]));
  }
  return found;
}

search r1_range(std::int32_t low, std::int32_t high) { return {low, high}; }

TEST(SearchPlan, AgreesWithTheBruteForceModel) {
  std::mt19937_64 generator(20261225);
  const board fast = {80'000'160'000, 10'644'691, 23, 10'700, 110};
  const board other = {125'000'000'000, 20'000'000, 10, 21'000, 400};
  int planned = 0, other_r1 = 0, fallbacks = 0;
  for (const board& b : {nominal_board, fast, other}) {
    for (int i = 0; i < 12; ++i) {
      search s = r1_range(std::uniform_int_distribution<std::int32_t>(1, 30)(generator), 0);
      s.r1_high = s.r1_low + std::uniform_int_distribution<std::int32_t>(0, 5)(generator);
      // Mostly low frequencies, where r1 matters most; some anywhere.
      const std::int32_t desired = i % 3 == 0 ? std::uniform_int_distribution<std::int32_t>(
                                                    lowest_desired_of(b), 2'147'483'647)(generator)
                                              : std::uniform_int_distribution<std::int32_t>(
                                                    lowest_desired_of(b), 60'000'000)(generator);
      switch (i % 5) {
      case 4: // the aliases of 16 orders kept 200 kHz off: a quarter of the
              // settings in band fail
        s.aliases = alias_limit{16, 200'000};
        break;
      case 1: // an ndiv range
        s.ndiv_low = std::uniform_int_distribution<std::int32_t>(1, 20)(generator);
        s.ndiv_high = s.ndiv_low + std::uniform_int_distribution<std::int32_t>(0, 200)(generator);
        break;
      case 2: // a PFD range about the DDS output over 10 to 40
        s.pfd = pfd_range{250'000'000, 1'000'000'000};
        break;
      case 3:
        s.loop_spur = spur_limit{14, 20'000, -95};
        if (i == 3) {
          s.aliases = alias_limit{24, 50'000};
        }
        break;
      }
      const std::optional<choice> c = expect_model(b, desired, s);
      other_r1 += c && c->reason == search_reason::kept && c->r1 != b.r1 ? 1 : 0;
      fallbacks += c && c->reason != search_reason::kept ? 1 : 0;
      ++planned;
    }
  }
  EXPECT_EQ(planned, 36);
  // The seeds reach settings of another r1 than the board's, and fallbacks.
  EXPECT_GT(other_r1, 5);
  EXPECT_GT(fallbacks, 0);
}

TEST(SearchPlan, OneR1IsTheNearestRuleBitForBit) {
  std::mt19937_64 generator(23);
  const board boards[] = {nominal_board,
                          {79'999'900'000, 10'644'691, 23, 10'700, 110},
                          {80'000'000'000, 10'644'691, 46, 10'700, 110}};
  for (const board& b : boards) {
    std::vector<std::int32_t> desired = {lowest_desired_of(b), 1'000'000, 10'000'000, 59'826'086,
                                         2'147'483'647};
    for (int i = 0; i < 40; ++i) {
      desired.push_back(std::uniform_int_distribution<std::int32_t>(lowest_desired_of(b),
                                                                    2'147'483'647)(generator));
    }
    for (const std::int32_t d : desired) {
      const std::optional<choice> c = search_plan(b, d, r1_range(b.r1, b.r1));
      ASSERT_TRUE(c.has_value()) << d;
      EXPECT_EQ(c->r1, b.r1);
      expect_same_plan(c->p, *make_nearest_plan(b, d));
      // And under each limit, the nearest rule's own way with it.
      search limited = r1_range(b.r1, b.r1);
      limited.aliases = alias_limit{16, 200'000};
      const std::optional<choice> clear = expect_model(b, d, limited, 1);
      ASSERT_TRUE(clear.has_value()) << d;
      expect_same_plan(clear->p, *make_nearest_plan(b, d, *limited.aliases));
      limited.loop_spur = spur_limit{12, 10'000, -80};
      const std::optional<choice> both = expect_model(b, d, limited, 1);
      ASSERT_TRUE(both.has_value()) << d;
      expect_same_plan(both->p, *make_nearest_plan(b, d, *limited.loop_spur, *limited.aliases));
      if (c->reason == search_reason::kept) {
        EXPECT_TRUE(in_band(b, c->p)) << d;
      } else {
        EXPECT_EQ(c->reason, search_reason::not_in_band) << d;
      }
    }
  }
}

TEST(SearchPlan, EachReasonNothingIsKept) {
  struct reason_case {
    const char* name;
    search s;
    std::int32_t desired;
    search_reason reason;
  };
  search ndiv = r1_range(20, 26);
  ndiv.ndiv_low = ndiv.ndiv_high = 1'000; // far from the 129 or so that 60 MHz takes
  search pfd = r1_range(20, 26);
  pfd.pfd = pfd_range{1, 1'000}; // at most 1 Hz
  search spurs = r1_range(20, 26);
  spurs.loop_spur = spur_limit{14, 0, -1000}; // any offset, and no level passes
  search aliases = r1_range(20, 26);
  aliases.aliases = alias_limit{64, 1e9}; // no alias is a GHz away
  const reason_case cases[] = {
      // At 1 MHz no divider of r1 20 to 26 puts the DDS near 10.7 MHz.
      {"not in band", r1_range(20, 26), 1'000'000, search_reason::not_in_band},
      {"ndiv range", ndiv, 60'000'000, search_reason::ndiv_range},
      {"PFD range", pfd, 60'000'000, search_reason::pfd_range},
      {"spur limit", spurs, 60'000'001, search_reason::spur_limit},
      {"alias limit", aliases, 60'000'001, search_reason::alias_limit},
  };
  for (const reason_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<choice> found = search_plan(nominal_board, c.desired, c.s);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->reason, c.reason);
    EXPECT_EQ(found->r1, 23);
    expect_same_plan(found->p, *make_plan(c.desired));
    expect_model(nominal_board, c.desired, c.s);
  }
}

TEST(SearchPlan, ARangeEndingAt65535) {
  expect_model(nominal_board, 2'147'483'647, r1_range(65'533, 65'535), 3);
  expect_model(nominal_board, 987'654'321, r1_range(65'535, 65'535), 3);
}

// The bounded search against the walk, which weighs every setting of
// every r1: the same choice and (k above 0) alternatives, bit for bit.
void expect_walk(const board& b, std::int32_t desired, const search& s, std::size_t k) {
  SCOPED_TRACE(::testing::Message() << "walk: clock " << b.ddsclk_millihertz << " r1 " << s.r1_low
                                    << ":" << s.r1_high << " desired " << desired << " k " << k);
  const std::optional<choice> found = search_plan(b, desired, s);
  const std::optional<choice> walked =
      detail::search_plan_by(b, desired, s, detail::search_method::walk);
  ASSERT_EQ(found.has_value(), walked.has_value());
  if (found) {
    EXPECT_EQ(found->r1, walked->r1);
    EXPECT_EQ(found->reason, walked->reason);
    expect_same_plan(found->p, walked->p);
  }
  if (k == 0) {
    return;
  }
  std::vector<choice> ranked(k), walked_ranked(k);
  const std::size_t count = search_plans(b, desired, s, ranked.data(), k);
  ASSERT_EQ(count, detail::search_plans_by(b, desired, s, walked_ranked.data(), k,
                                           detail::search_method::walk));
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(ranked[i].r1, walked_ranked[i].r1) << "rank " << i + 1;
    EXPECT_EQ(ranked[i].reason, walked_ranked[i].reason) << "rank " << i + 1;
    expect_same_plan(ranked[i].p, walked_ranked[i].p);
  }
}

// Every range 1:R up to 64 (a seeded few of them in every build), on three
// boards, each under another limit, against the model and the walk: the
// bounded search skips more r1 as the range grows.
TEST(SearchPlan, EveryRangeFromOneUpTo64) {
  std::mt19937_64 generator(53);
  const board fast = {80'000'160'000, 10'644'691, 23, 10'700, 110};
  const board other = {125'000'000'000, 20'000'000, 10, 21'000, 400};
  const int every = testing::model_cases(9, 1);
  int kept = 0;
  for (std::int32_t top = 1; top <= 64; top += every) {
    for (const board& b : {nominal_board, fast, other}) {
      search s = r1_range(1, std::min(top, b.ddsbase - 1));
      switch (top % 5) {
      case 1:
        s.ndiv_low = 100;
        s.ndiv_high = 5'000;
        break;
      case 2:
        s.pfd = pfd_range{300'000'000, 2'000'000'000};
        break;
      case 3:
        s.loop_spur = spur_limit{14, 20'000, -95};
        break;
      case 4:
        s.aliases = alias_limit{16, 200'000};
        break;
      }
      // Near the top, where each r1 has the most dividers; lower down;
      // and an output made exactly by several settings, the ties.
      const std::int32_t lowest = lowest_desired_of(b);
      const std::int32_t desired =
          top % 3 == 0
              ? 2'147'483'647 - std::uniform_int_distribution<std::int32_t>(0, 99'999)(generator)
          : top % 3 == 1
              ? std::uniform_int_distribution<std::int32_t>(lowest, 60'000'000)(generator)
              : 2'000'000'000;
      const std::optional<choice> c = expect_model(b, desired, s, 8);
      expect_walk(b, desired, s, 8);
      kept += c && c->reason == search_reason::kept ? 1 : 0;
    }
  }
  EXPECT_GT(kept, 0);
}

// The whole reference counter: near the lowest frequency (few dividers an
// r1), at each board's lowest, and an exact output, in every build; near
// 2^31 and at 2^31 - 1, where the walk weighs 3.3e9 settings (8 s), in the
// large build.
TEST(SearchPlan, TheWholeRangeIsTheWalks) {
  std::mt19937_64 generator(65535);
  const board fast = {80'000'160'000, 10'644'691, 23, 10'700, 110};
  const search whole = r1_range(1, 65'535);
  for (const board& b : {nominal_board, fast}) {
    const std::int32_t lowest = lowest_desired_of(b);
    expect_walk(b, lowest, whole, 5);
    expect_walk(b, lowest + std::uniform_int_distribution<std::int32_t>(1, 2'000)(generator), whole,
                5);
  }
  // 2 GHz is made exactly at r1 11 (ndiv 2048) and at every multiple.
  expect_walk(nominal_board, 2'000'000'000, r1_range(1, 300), search_plans_max);
  const std::optional<choice> exact = search_plan(nominal_board, 2'000'000'000, whole);
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->r1, 11);
  EXPECT_EQ(exact->p.ndiv, 2'048);
  EXPECT_EQ(exact->p.ftw, 576'716'800); // 2e9 * 11 * 2^32 / (80e6 * 2048)
  if (testing::model_cases(0, 1) == 1) {
    const auto near_top = [&generator] {
      return 2'147'483'647 - std::uniform_int_distribution<std::int32_t>(0, 99'999)(generator);
    };
    expect_walk(nominal_board, near_top(), whole, 0);
    expect_walk(nominal_board, 2'147'483'647, whole, 0); // the top of every range
  }
}

TEST(SearchPlan, AlternativesLeaveOutTheSameOutputAtALowerPfd) {
  // At 5 MHz, r1 15 and ndiv 7 put the DDS at 10,714,285.7 Hz; r1 30 and
  // ndiv 14 make the same output with the same word, at half the PFD.
  const search s = r1_range(1, 40);
  std::vector<choice> ranked(search_plans_max);
  const std::size_t count = search_plans(nominal_board, 5'000'000, s, ranked.data(), ranked.size());
  ASSERT_GT(count, 1u);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_FALSE(ranked[i].p.ftw == ranked[j].p.ftw &&
                   std::int64_t{ranked[i].p.ndiv} * ranked[j].r1 ==
                       std::int64_t{ranked[j].p.ndiv} * ranked[i].r1)
          << i << " repeats " << j;
    }
  }
  const auto at = [&](std::int32_t r1, std::int32_t ndiv) {
    return std::any_of(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(count),
                       [&](const choice& c) { return c.r1 == r1 && c.p.ndiv == ndiv; });
  };
  EXPECT_TRUE(at(15, 7));
  EXPECT_FALSE(at(30, 14));
  // More asked than there are: every candidate, as the model ranks them.
  expect_model(nominal_board, 5'000'000, s, search_plans_max);
  expect_model(nominal_board, 3'000'000, r1_range(5, 9), search_plans_max);
}

TEST(SearchPlan, RefusedSearchesAndDesiredValues) {
  search bad_pfd = r1_range(20, 26);
  bad_pfd.pfd = pfd_range{0, 1'000};
  search reversed_pfd = r1_range(20, 26);
  reversed_pfd.pfd = pfd_range{2'000, 1'000};
  search bad_ndiv = r1_range(20, 26);
  bad_ndiv.ndiv_low = 0;
  search reversed_ndiv = r1_range(20, 26);
  reversed_ndiv.ndiv_low = 5;
  reversed_ndiv.ndiv_high = 4;
  search bad_spur = r1_range(20, 26);
  bad_spur.loop_spur = spur_limit{33, 20'000, -90};
  board small_base = nominal_board;
  small_base.ddsbase = 30;
  const struct {
    const char* name;
    board b;
    search s;
  } refused[] = {
      {"r1 from 0", nominal_board, r1_range(0, 5)},
      {"r1 reversed", nominal_board, r1_range(6, 5)},
      {"r1 past 65535", nominal_board, r1_range(65'535, 65'536)},
      {"r1 at the floor", small_base, r1_range(20, 30)},
      {"PFD from 0", nominal_board, bad_pfd},
      {"PFD reversed", nominal_board, reversed_pfd},
      {"ndiv from 0", nominal_board, bad_ndiv},
      {"ndiv reversed", nominal_board, reversed_ndiv},
      {"33 phase bits", nominal_board, bad_spur},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(search_check(c.b, c.s));
    EXPECT_FALSE(search_plan(c.b, 60'000'000, c.s).has_value());
    choice out[1] = {};
    EXPECT_EQ(search_plans(c.b, 60'000'000, c.s, out, 1), 0u);
  }
  EXPECT_FALSE(search_plan(nominal_board, lowest_desired - 1, r1_range(1, 32)).has_value());
  choice out[search_plans_max + 1] = {};
  EXPECT_EQ(search_plans(nominal_board, 60'000'000, r1_range(1, 32), out, 0), 0u);
  EXPECT_EQ(search_plans(nominal_board, 60'000'000, r1_range(1, 32), out, search_plans_max + 1),
            0u);
}

TEST(SearchPlan, TheCInterface) {
  const synthplan_board board = SYNTHPLAN_NOMINAL_BOARD;
  synthplan_search s = {};
  s.r1_low = 1;
  s.r1_high = 32;
  s.ndiv_low = 1;
  s.ndiv_high = 2'147'483'647;
  const std::int32_t desired = 3'000'000; // no in-band setting at r1 23
  synthplan_choice c = {};
  ASSERT_TRUE(synthplan_search_plan(&board, &s, desired, &c));
  const choice want = *search_plan(nominal_board, desired, r1_range(1, 32));
  EXPECT_EQ(c.r1, want.r1);
  EXPECT_EQ(c.reason, 0);
  EXPECT_EQ(c.plan.ndiv, want.p.ndiv);
  EXPECT_EQ(c.plan.ftw, want.p.ftw);
  EXPECT_EQ(bits_of(c.plan.pllout), bits_of(want.p.pllout));
  EXPECT_NE(c.r1, 23);

  s.has_pfd = 1;
  s.pfd_low_millihertz = 1;
  s.pfd_high_millihertz = 1'000;
  ASSERT_TRUE(synthplan_search_plan(&board, &s, desired, &c));
  EXPECT_EQ(c.reason, SYNTHPLAN_NO_PFD);
  EXPECT_EQ(c.r1, 23);
  s.has_pfd = 0;

  // The alias limit: what the C++ search keeps, and none a GHz away.
  s.has_alias_limit = 1;
  s.harmonics = 16;
  s.min_alias_offset_hz = 200'000;
  search limited = r1_range(1, 32);
  limited.aliases = alias_limit{16, 200'000};
  ASSERT_TRUE(synthplan_search_plan(&board, &s, desired, &c));
  const choice clear = *search_plan(nominal_board, desired, limited);
  EXPECT_EQ(c.r1, clear.r1);
  EXPECT_EQ(c.plan.ndiv, clear.p.ndiv);
  EXPECT_EQ(c.plan.ftw, clear.p.ftw);
  s.min_alias_offset_hz = 1e9;
  ASSERT_TRUE(synthplan_search_plan(&board, &s, desired, &c));
  EXPECT_EQ(c.reason, SYNTHPLAN_NO_ALIAS);
  s.harmonics = 65;
  EXPECT_FALSE(synthplan_search_plan(&board, &s, desired, &c));
  s.has_alias_limit = 0;

  synthplan_choice ranked[SYNTHPLAN_SEARCH_PLANS_MAX] = {};
  const std::size_t count = synthplan_search_plans(&board, &s, desired, ranked, 5);
  choice cpp[5] = {};
  ASSERT_EQ(count, search_plans(nominal_board, desired, r1_range(1, 32), cpp, 5));
  ASSERT_GT(count, 1u); // at 3 MHz only 4 settings of r1 1 to 32 are in band
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(ranked[i].r1, cpp[i].r1);
    EXPECT_EQ(ranked[i].plan.ndiv, cpp[i].p.ndiv);
    EXPECT_EQ(ranked[i].plan.ftw, cpp[i].p.ftw);
  }
  EXPECT_EQ(ranked[0].plan.ftw, want.p.ftw);

  // Refusals leave *out as it was.
  synthplan_choice untouched = {};
  untouched.r1 = -7;
  EXPECT_FALSE(synthplan_search_plan(nullptr, &s, desired, &untouched));
  EXPECT_FALSE(synthplan_search_plan(&board, nullptr, desired, &untouched));
  EXPECT_FALSE(synthplan_search_plan(&board, &s, desired, nullptr));
  EXPECT_FALSE(synthplan_search_plan(&board, &s, SYNTHPLAN_LOWEST_DESIRED - 1, &untouched));
  s.r1_low = 0;
  EXPECT_FALSE(synthplan_search_plan(&board, &s, desired, &untouched));
  EXPECT_EQ(synthplan_search_plans(&board, &s, desired, ranked, 5), 0u);
  s.r1_low = 1;
  EXPECT_EQ(synthplan_search_plans(&board, &s, desired, ranked, 0), 0u);
  EXPECT_EQ(synthplan_search_plans(&board, &s, desired, nullptr, 5), 0u);
  EXPECT_EQ(untouched.r1, -7);
}

TEST(SearchPlan, IsConstexpr) {
  constexpr std::optional<choice> c = search_plan(nominal_board, 59'826'086, search{23, 23});
  static_assert(c.has_value() && c->r1 == 23 &&
                    c->p.ftw == make_nearest_plan(nominal_board, 59'826'086)->ftw,
                "a search of r1 23 alone is the nearest rule, at compile time");
  EXPECT_EQ(c->reason, search_reason::kept);
}

} // namespace
} // namespace synthplan
