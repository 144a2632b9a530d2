// The sweep's spur columns: the four fields of every row against the
// library's worst_spur and loop_spur for the same plan, bit for bit, over
// boards, phase widths and loop bandwidths (the kept levels, gains and
// windows included, and past them); and the two-decimal levels against
// printf's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/spur.hpp>

#include "rows/formats/spur_columns.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::bits_of;

std::string level_text(double dbc) {
  char text[level_max];
  return std::string(text, write_level(text, dbc));
}

std::string printf_text(double dbc) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%.2f", dbc);
  return std::string(text, static_cast<std::size_t>(n));
}

TEST(WriteLevel, AsPrintfWritesIt) {
  // Exact ties (a quarter, an eighth) go to even, as glibc's printf does.
  for (const double dbc :
       {0.0, -0.0, -0.001, -0.005, 0.125, -0.375, 0.625, -84.2879, -84.285, -99.995, -99.994999,
        99.995, -183.999, 186.3, -0.994999, 1e15, -4503599627370495.5, 5e-324, -1e-300}) {
    EXPECT_EQ(level_text(dbc), printf_text(dbc)) << dbc;
  }
  std::mt19937_64 generator(2);
  std::uniform_real_distribution<double> any(-400, 200);
  for (int i = 0; i < 100'000; ++i) {
    const double dbc = any(generator);
    ASSERT_EQ(level_text(dbc), printf_text(dbc)) << dbc;
  }
}

std::string fields_of(const std::optional<spur>& at_dds, const std::optional<spur>& in_loop) {
  char text[spur_columns_max];
  return std::string(text, write_spur_fields(text, at_dds, in_loop));
}

void expect_same(const std::optional<spur>& found, const std::optional<spur>& expected,
                 const char* what) {
  ASSERT_EQ(found.has_value(), expected.has_value()) << what;
  if (found) {
    EXPECT_EQ(bits_of(found->offset_hz), bits_of(expected->offset_hz)) << what;
    EXPECT_EQ(bits_of(found->dbc), bits_of(expected->dbc)) << what;
  }
}

TEST(SpurColumns, AgreeWithTheLibrary) {
  const board boards[] = {nominal_board,
                          {80'000'000'160, 10'644'691, 23, 10'700, 110},
                          {100'000'000'000, 21'289'382, 46, 21'400, 220},
                          {1'000'000'000, 2'000, 1'999, 250, 500}};
  std::mt19937_64 generator(14);
  for (const board& b : boards) {
    // Plans of both rules at seeded frequencies, made once for the board.
    std::uniform_int_distribution<std::int32_t> desired(lowest_desired_of(b), 2'147'483'647);
    std::vector<plan> plans;
    for (int i = 0, cases = testing::model_cases(30, 150); i < cases; ++i) {
      const std::int32_t d = desired(generator);
      plans.push_back(*make_plan(b, d));
      plans.push_back(*make_nearest_plan(b, d));
    }
    for (const std::int32_t phase_bits : {1, 3, 8, 14, 20, 31, 32}) {
      // No loop; 20 kHz; wider than fclk / 2; and on the first board at
      // P = 1, one narrower than every line spacing of short periods and
      // so narrow for long ones that not all their levels are kept.
      std::vector<std::optional<double>> loops = {std::nullopt, 20'000.0, 1e10};
      if (phase_bits == 1 && &b == &boards[0]) {
        loops.push_back(0.75);
      }
      for (const std::optional<double>& loop_bw_hz : loops) {
        const spur_columns columns(planner_for(b), phase_bits, loop_bw_hz);
        for (const plan& p : plans) {
          const std::optional<spur> at_dds = worst_spur(b, p.ftw, phase_bits, 0);
          const std::optional<spur> in_loop =
              loop_bw_hz ? loop_spur(b, p, phase_bits, *loop_bw_hz) : std::nullopt;
          SCOPED_TRACE(::testing::Message() << "P " << phase_bits << " ftw " << p.ftw);
          expect_same(columns.at_dds(p), at_dds, "at the DDS");
          expect_same(columns.in_loop(p), in_loop, "in the loop");
          char text[spur_columns_max];
          EXPECT_EQ(std::string(text, columns.write(text, p)), fields_of(at_dds, in_loop));
        }
      }
    }
  }
}

// The ends of what the columns keep: a divider of exactly 8192, the first
// past the kept gains, and a line just past the kept levels (j = count + 1,
// count capped at 65,536), each worked out as the library gives it.
TEST(SpurColumns, PastTheirTables) {
  const board r1_46 = {80'000'000'000, 10'644'691, 46, 10'700, 110};
  const plan divider_8192 = *make_plan(r1_46, 1'895'680'625);
  ASSERT_EQ(divider_8192.ndiv, 8192);
  const std::optional<spur> gained =
      spur_columns(planner_for(r1_46), 14, 20'000.0).in_loop(divider_8192);
  ASSERT_TRUE(gained.has_value());
  expect_same(gained, loop_spur(r1_46, divider_8192, 14, 20'000), "ndiv 8192");
  char text[spur_columns_max];
  const std::string fields(
      text, spur_columns(planner_for(r1_46), 14, 20'000.0).write(text, divider_8192));
  EXPECT_EQ(fields.substr(fields.rfind(',')), ",-103.79");

  plan beyond = *make_plan(60'000'000);
  beyond.ftw = 2'147'549'183;
  beyond.ndiv = 100;
  const std::optional<spur> late =
      spur_columns(planner_for(nominal_board), 1, 1000.0).in_loop(beyond);
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->dbc, -89.584821500624912);
  expect_same(late, loop_spur(nominal_board, beyond, 1, 1000), "j past the kept levels");
}

TEST(SpurColumns, Fields) {
  EXPECT_EQ(fields_of(std::nullopt, std::nullopt), ",,,,");
  EXPECT_EQ(fields_of(spur{-5291748.046875, -84.2879}, std::nullopt), ",-5291748.046875,-84.29,,");
  EXPECT_EQ(fields_of(spur{40'000'000, -182.71624}, spur{4272.4609375, -99.995}),
            ",40000000.000000,-182.72,4272.460938,-100.00");
}

} // namespace
} // namespace synthplan
