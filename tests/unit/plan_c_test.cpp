// The C interface, called from C, against the C++ one: field for field at
// every divider boundary and the value below it, and on the no-plan side.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include <synthplan/plan.hpp>

#include "tests/unit/plan_c_check.h"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::bits_of;
using testing::first_desired_of;

void expect_same(std::int32_t desired) {
  SCOPED_TRACE(desired);
  const std::optional<plan> p = make_plan(desired);
  synthplan_plan c;
  std::memset(&c, 0xa5, sizeof c);
  const synthplan_plan untouched = c;
  ASSERT_EQ(plan_from_c(desired, &c), p.has_value());
  if (!p) {
    EXPECT_EQ(std::memcmp(&c, &untouched, sizeof c), 0) << "no plan leaves *out as it was";
    return;
  }
  EXPECT_EQ(c.desired, p->desired);
  EXPECT_EQ(c.ftwbase, p->ftwbase);
  EXPECT_EQ(c.ftwwant, p->ftwwant);
  EXPECT_EQ(c.ftwscaled, p->ftwscaled);
  EXPECT_EQ(c.ndiv, p->ndiv);
  EXPECT_EQ(c.ftw, p->ftw);
  EXPECT_EQ(bits_of(c.ddsout), bits_of(p->ddsout));
  EXPECT_EQ(bits_of(c.pllout), bits_of(p->pllout));
  char from_c[SYNTHPLAN_FIXED6_MAX];
  char from_cxx[fixed6_max];
  EXPECT_EQ(std::string(from_c, fixed6_from_c(from_c, c.pllout)),
            std::string(from_cxx, write_fixed6(from_cxx, p->pllout)));
}

TEST(PlanC, AgreesWithCxxAtEveryDividerBoundary) {
  const auto divider_of = [](std::int32_t desired) {
    const std::optional<plan> p = make_plan(desired);
    return p ? p->ndiv : 0;
  };
  std::int32_t low = SYNTHPLAN_LOWEST_DESIRED;
  for (std::int32_t ndiv = 1; ndiv <= 4640; ++ndiv) {
    low = first_desired_of(ndiv, divider_of, low);
    ASSERT_EQ(make_plan(static_cast<std::int32_t>(low))->ndiv, ndiv);
    expect_same(static_cast<std::int32_t>(low));
    expect_same(static_cast<std::int32_t>(low - 1));
  }
}

TEST(PlanC, NoPlanLeavesTheRecordUntouched) {
  for (const std::int32_t desired : {462'812, 1, 0, -1, std::numeric_limits<std::int32_t>::min()}) {
    expect_same(desired);
  }
  expect_same(std::numeric_limits<std::int32_t>::max());
}

TEST(PlanC, Conversions) {
  for (const std::int32_t freq : {0, 1, -1, 10'644'691, std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(hz_to_ftw_from_c(ddsclk, freq), hz_to_ftw(ddsclk, freq)) << freq;
  }
  for (const std::int64_t word : {std::int64_t{0}, std::int64_t{1}, std::int64_t{571'482'496},
                                  std::int64_t{-4'294'967'296}, std::int64_t{115'292'150'406}}) {
    EXPECT_EQ(bits_of(ftw_to_hz_from_c(ddsclk, word)), bits_of(ftw_to_hz(ddsclk, word))) << word;
  }
  // No clock, or one below 0: 0, never a trap (-1 would divide INT32_MIN *
  // 2^32 out of range).
  for (const std::int32_t clock : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    for (const std::int32_t freq : {std::numeric_limits<std::int32_t>::min(), 0, 10'644'691}) {
      EXPECT_EQ(hz_to_ftw_from_c(clock, freq), 0) << clock << " " << freq;
    }
  }
}

TEST(PlanC, VersionMacrosAreTheProjectVersion) {
  EXPECT_STREQ(SYNTHPLAN_VERSION, SYNTHPLAN_PROJECT_VERSION);
  EXPECT_EQ(std::string(SYNTHPLAN_VERSION), std::to_string(SYNTHPLAN_VERSION_MAJOR) + "." +
                                                std::to_string(SYNTHPLAN_VERSION_MINOR) + "." +
                                                std::to_string(SYNTHPLAN_VERSION_PATCH));
}

TEST(PlanC, TheVersionCallIsTheHeadersVersion) {
  EXPECT_STREQ(version_from_c(), SYNTHPLAN_VERSION);
  EXPECT_STREQ(version(), SYNTHPLAN_VERSION);
  EXPECT_EQ(version_number_from_c(), SYNTHPLAN_VERSION_MAJOR * 10'000L +
                                         SYNTHPLAN_VERSION_MINOR * 100L + SYNTHPLAN_VERSION_PATCH);
}

TEST(PlanC, BoardsAgreeWithCxx) {
  const synthplan_board nominal = nominal_board_from_c();
  EXPECT_EQ(nominal.ddsclk_millihertz, nominal_board.ddsclk_millihertz);
  EXPECT_EQ(nominal.ddsbase, nominal_board.ddsbase);
  EXPECT_EQ(nominal.r1, nominal_board.r1);
  EXPECT_EQ(nominal.ddscenter, nominal_board.ddscenter);
  EXPECT_EQ(nominal.ddsbw, nominal_board.ddsbw);
  const synthplan_board boards[] = {
      nominal,
      {80'000'160'000, 10'644'691, 23, 10'700, 110},
      {100'000'000'000, 12'000'000, 25, 12'500, 500},
      {999'999'999, 2, 1, 0, 0},      // refused
      {80'000'000'000, 23, 23, 0, 0}, // refused
  };
  for (const synthplan_board& c : boards) {
    const board b = {c.ddsclk_millihertz, c.ddsbase, c.r1, c.ddscenter, c.ddsbw};
    SCOPED_TRACE(c.ddsclk_millihertz);
    EXPECT_EQ(board_check_from_c(&c), board_check(b));
    const std::int32_t lowest = lowest_desired_from_c(&c);
    EXPECT_EQ(lowest, lowest_desired_of(b));
    for (const std::int32_t desired : {lowest, lowest - 1, 55'000'002, 1'000'000, -5,
                                       std::numeric_limits<std::int32_t>::max()}) {
      const std::optional<plan> p = make_plan(b, desired);
      synthplan_plan out;
      std::memset(&out, 0xa5, sizeof out);
      const synthplan_plan untouched = out;
      ASSERT_EQ(plan_for_from_c(&c, desired, &out), p.has_value()) << desired;
      if (!p) {
        EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0) << "no plan leaves *out as it was";
        continue;
      }
      EXPECT_EQ(out.ndiv, p->ndiv);
      EXPECT_EQ(out.ftw, p->ftw);
      EXPECT_EQ(bits_of(out.ddsout), bits_of(p->ddsout));
      EXPECT_EQ(bits_of(out.pllout), bits_of(p->pllout));
      EXPECT_EQ(in_band_from_c(&c, &out), in_band(b, *p));
    }
  }
}

} // namespace
} // namespace synthplan
