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

// Plans one desired value through both interfaces: either both give a plan with equal fields and
// equal printed text, or neither does and the C record keeps its bytes.
void expect_same(std::int32_t desired) {
  SCOPED_TRACE(desired);
  const std::optional<plan> p = make_plan(desired);
  synthplan_plan c;
  // A filler pattern rather than zeros, so that a refused call which cleared or partly filled the
  // record would show in the comparison below.
  std::memset(&c, 0xa5, sizeof c);
  const synthplan_plan untouched = c;
  // ASSERT leaves only this function, so a caller's loop goes on to its next value. Without it, a
  // disagreement would have the fields below read from filler or from an empty optional.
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
  // Compared as bits because == on doubles is too loose in one case, taking 0.0 and -0.0 as equal,
  // and the two interfaces are held to identical results.
  EXPECT_EQ(bits_of(c.ddsout), bits_of(p->ddsout));
  EXPECT_EQ(bits_of(c.pllout), bits_of(p->pllout));
  char from_c[SYNTHPLAN_FIXED6_MAX];
  char from_cxx[fixed6_max];
  // Each string is built from its buffer up to the returned end, so the text needs no terminating
  // zero.
  EXPECT_EQ(std::string(from_c, fixed6_from_c(from_c, c.pllout)),
            std::string(from_cxx, write_fixed6(from_cxx, p->pllout)));
}

TEST(PlanC, AgreesWithCxxAtEveryDividerBoundary) {
  // No plan counts as divider 0, below the 1 that the search starts with.
  const auto divider_of = [](std::int32_t desired) {
    const std::optional<plan> p = make_plan(desired);
    return p ? p->ndiv : 0;
  };
  std::int32_t low = SYNTHPLAN_LOWEST_DESIRED;
  // 4640 is the last divider an int32 can reach on the nominal board: 2,147,483,647 * 23 /
  // 10,644,691 is about 4640.07.
  for (std::int32_t ndiv = 1; ndiv <= 4640; ++ndiv) {
    // Each search starts from the boundary found before it, so the dividers have to be taken in
    // rising order.
    low = first_desired_of(ndiv, divider_of, low);
    ASSERT_EQ(make_plan(static_cast<std::int32_t>(low))->ndiv, ndiv);
    expect_same(static_cast<std::int32_t>(low));
    // For divider 1 this is the no-plan side; for the later ones it is the last value of the
    // divider before.
    expect_same(static_cast<std::int32_t>(low - 1));
  }
}

TEST(PlanC, NoPlanLeavesTheRecordUntouched) {
  // 462,812 is the highest value without a plan: times 23 it is 10,644,676, short of the nominal
  // ddsbase of 10,644,691, while 462,813 gives 10,644,699.
  for (const std::int32_t desired : {462'812, 1, 0, -1, std::numeric_limits<std::int32_t>::min()}) {
    expect_same(desired);
  }
  // The top of the range does have a plan, so this call goes through the field comparisons
  // instead.
  expect_same(std::numeric_limits<std::int32_t>::max());
}

// A NULL anywhere is refused as any bad input, with nothing written and
// nothing read: a caller's bug is a failure, not a crash.
TEST(PlanC, EveryPointerMayBeNull) {
  const synthplan_board board = SYNTHPLAN_NOMINAL_BOARD;
  synthplan_plan plan;
  ASSERT_TRUE(synthplan_make_plan(55'000'002, &plan));
  // Taken after a call that succeeded, so the comparison near the end shows that no refused call
  // wrote to a record already holding a plan.
  const synthplan_plan kept = plan;
  const std::int32_t desired[] = {55'000'002};
  // The desired value in millionths plus 52,000, so 0.052 above it. An output measured high means
  // a fast clock, which is why the last check expects more than the nominal 80,000,000,000.
  const std::int64_t measured[] = {55'000'002'052'000};
  EXPECT_FALSE(synthplan_make_plan(55'000'002, nullptr));
  EXPECT_FALSE(synthplan_board_check(nullptr));
  EXPECT_FALSE(synthplan_make_plan_for(nullptr, 55'000'002, &plan));
  EXPECT_FALSE(synthplan_make_plan_for(&board, 55'000'002, nullptr));
  EXPECT_FALSE(synthplan_make_nearest_plan(nullptr, 55'000'002, &plan));
  EXPECT_FALSE(synthplan_make_nearest_plan(&board, 55'000'002, nullptr));
  EXPECT_FALSE(synthplan_in_band(nullptr, &plan));
  EXPECT_FALSE(synthplan_in_band(&board, nullptr));
  // This call has no bool to return, so 0 stands for the refusal, as it does for the calibration
  // calls below.
  EXPECT_EQ(synthplan_lowest_desired(nullptr), 0);
  // Values set beforehand, so that a write by either refused call would be seen.
  synthplan_spur spur = {1.0, 2.0};
  EXPECT_FALSE(synthplan_worst_spur(nullptr, 575'543'837, 14, 0, &spur));
  EXPECT_FALSE(synthplan_worst_spur(&board, 575'543'837, 14, 0, nullptr));
  EXPECT_EQ(spur.offset_hz, 1.0);
  EXPECT_EQ(spur.dbc, 2.0);
  // Even where there is nothing to read, as count 0 says.
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}}) {
    // Both calibration functions have the same signature, so one loop puts each pointer in turn to
    // null for both.
    for (const auto fit : {synthplan_calibrated_clock, synthplan_calibrated_clock_nearest}) {
      EXPECT_EQ(fit(nullptr, desired, measured, count), 0);
      EXPECT_EQ(fit(&board, nullptr, measured, count), 0);
      EXPECT_EQ(fit(&board, desired, nullptr, count), 0);
    }
  }
  EXPECT_EQ(synthplan_write_fixed6(nullptr, 1.5), nullptr);
  EXPECT_EQ(std::memcmp(&plan, &kept, sizeof plan), 0);
  // And the calls still work with the pointers given.
  EXPECT_TRUE(synthplan_in_band(&board, &plan));
  EXPECT_GT(synthplan_calibrated_clock(&board, desired, measured, 1), 80'000'000'000);
}

TEST(PlanC, Conversions) {
  for (const std::int32_t freq : {0, 1, -1, 10'644'691, std::numeric_limits<std::int32_t>::max(),
                                  std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(hz_to_ftw_from_c(ddsclk, freq), hz_to_ftw(ddsclk, freq)) << freq;
  }
  // The last word is 2,147,483,647 * 2^32 / 80,000,000 cut to a whole number, the word of the
  // largest int32 frequency. It and -2^32 do not fit in 32 bits, so a narrowed argument would
  // show.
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
  // The smallest clock there is: 5 Hz at 1 Hz is 5 * 2^32, the dividend
  // formed whole.
  EXPECT_EQ(hz_to_ftw_from_c(1, 5), 21'474'836'480);
}

TEST(PlanC, VersionMacrosAreTheProjectVersion) {
  EXPECT_STREQ(SYNTHPLAN_VERSION, SYNTHPLAN_PROJECT_VERSION);
  // The string is also rebuilt from its three parts, so changing one macro without the others
  // fails.
  EXPECT_EQ(std::string(SYNTHPLAN_VERSION), std::to_string(SYNTHPLAN_VERSION_MAJOR) + "." +
                                                std::to_string(SYNTHPLAN_VERSION_MINOR) + "." +
                                                std::to_string(SYNTHPLAN_VERSION_PATCH));
}

TEST(PlanC, TheVersionCallIsTheHeadersVersion) {
  EXPECT_STREQ(version_from_c(), SYNTHPLAN_VERSION);
  EXPECT_STREQ(version(), SYNTHPLAN_VERSION);
  // Minor and patch take two decimal digits each: 1.2.3 would give 10203. The L suffixes make the
  // sum a long, the type the call returns.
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
    // Filled by position, so it relies on the order of board's fields.
    const board b = {c.ddsclk_millihertz, c.ddsbase, c.r1, c.ddscenter, c.ddsbw};
    SCOPED_TRACE(c.ddsclk_millihertz);
    // The two checks are compared with each other, not with a fixed answer, for the refused boards
    // as well.
    EXPECT_EQ(board_check_from_c(&c), board_check(b));
    const std::int32_t lowest = lowest_desired_from_c(&c);
    EXPECT_EQ(lowest, lowest_desired_of(b));
    for (const std::int32_t desired : {lowest, lowest - 1, 55'000'002, 1'000'000, -5,
                                       std::numeric_limits<std::int32_t>::max()}) {
      const std::optional<plan> p = make_plan(b, desired);
      synthplan_plan out;
      std::memset(&out, 0xa5, sizeof out);
      const synthplan_plan untouched = out;
      // In the test body itself, so a failure here ends the whole test, not just this value.
      ASSERT_EQ(plan_for_from_c(&c, desired, &out), p.has_value()) << desired;
      if (!p) {
        EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0) << "no plan leaves *out as it was";
        // The record still holds filler, which must not reach the field checks or in_band below.
        continue;
      }
      EXPECT_EQ(out.ndiv, p->ndiv);
      EXPECT_EQ(out.ftw, p->ftw);
      EXPECT_EQ(bits_of(out.ddsout), bits_of(p->ddsout));
      EXPECT_EQ(bits_of(out.pllout), bits_of(p->pllout));
      // Each side judges the plan it made itself, the C call reading the C record.
      EXPECT_EQ(in_band_from_c(&c, &out), in_band(b, *p));
    }
  }
}

} // namespace
} // namespace synthplan
