/*
 * Checks make_plan and the two conversions it rests on against literal results, so an error shared
 * by plan and conversion still shows. Integer fields are compared exactly; the frequencies are
 * also compared as text with six decimals, through fixed6. Inputs too low for a divider of one
 * must give no plan.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include <synthplan/plan.hpp>

namespace synthplan {
namespace {

// Plans for chosen inputs, worked out by hand from the synthesizer's
// arithmetic; the frequencies as the report prints them.
struct plan_case {
  std::int32_t desired;
  std::int32_t ndiv;
  std::int64_t ftw;
  const char* ddsout;
  const char* pllout;
};

// For 55,000,002 the scaled word is 67,914,172,829; over 571,482,496 that is 118.8, so ndiv is
// 118, and dividing by 118 and truncating gives ftw 575,543,837.
constexpr std::array<plan_case, 10> plan_cases{{
    {55'000'002, 118, 575'543'837, "10720339.361578", "55000001.942010"},
    {50'000'000, 108, 571'668'100, "10648148.134351", "49999999.935212"},
    {60'000'000, 129, 574'327'022, "10697674.416006", "59999999.985423"},
    {10'700'000, 23, 574'451'875, "10699999.984354", "10699999.984354"},
    {10'644'691, 23, 571'482'496, "10644690.990448", "10644690.990448"},
    {1'000'000, 2, 617'401'546, "11499999.947846", "999999.995465"},
    {462'813, 1, 571'482'909, "10644698.683172", "462812.986225"},
    {2'147'483'647, 4'640, 571'491'262, "10644854.269922", "2147483644.019002"},
    // Multiplying by r1inv gives ...051 here; dividing by 23 would give ...052.
    {50'003'388, 108, 571'706'836, "10648869.648576", "50003387.915051"},
    // An exact tie in ddsout (10808715.8203125) rounds to even.
    {11'278'660, 24, 580'288'512, "10808715.820312", "11278659.986413"},
}};

std::string fixed6(double value) {
  // The count write_fixed6 returns sets the string's length, so the text needs no terminator.
  char text[fixed6_max];
  return {text, write_fixed6(text, value)};
}

TEST(MakePlan, ChosenInputs) {
  for (const plan_case& c : plan_cases) {
    SCOPED_TRACE(c.desired);
    const std::optional<plan> p = make_plan(c.desired);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->desired, c.desired);
    EXPECT_EQ(p->ftwbase, 571'482'496);
    EXPECT_EQ(p->ftwwant, hz_to_ftw(ddsclk, c.desired));
    EXPECT_EQ(p->ftwscaled, p->ftwwant * 23);
    EXPECT_EQ(p->ndiv, c.ndiv);
    EXPECT_EQ(p->ftw, c.ftw);
    // Exact equality, with no tolerance: the plan must hold the very double ftw_to_hz gives.
    EXPECT_EQ(p->ddsout, ftw_to_hz(ddsclk, c.ftw));
    EXPECT_EQ(fixed6(p->ddsout), c.ddsout);
    EXPECT_EQ(fixed6(p->pllout), c.pllout);
  }
}

TEST(MakePlan, DefaultIntermediates) {
  constexpr std::optional<plan> p = make_plan(55'000'002);
  static_assert(p.has_value() && p->ftwwant == 2'952'790'123 && p->ftwscaled == 67'914'172'829,
                "the default plan is checked at compile time");
  EXPECT_EQ(p->ftwwant, 2'952'790'123);
  EXPECT_EQ(p->ftwscaled, 67'914'172'829);
}

TEST(MakePlan, NoPlanWithoutADividerOfOne) {
  // 462,812 is the last value refused: its word 24,847,030 times 23 is 571,481,690, just under
  // ftwbase. The lowest int is written as a subtraction because 2,147,483,648 does not fit in 32
  // bits.
  for (const std::int32_t desired : {462'812, 1, 0, -1, -5, -2'147'483'647 - 1}) {
    EXPECT_FALSE(make_plan(desired).has_value()) << desired;
  }
}

TEST(Conversions, TuningWordsAndFrequencies) {
  EXPECT_EQ(hz_to_ftw(ddsclk, ddsbase), 571'482'496);
  EXPECT_EQ(hz_to_ftw(ddsclk, ddsclk), 4'294'967'296);
  // Truncation toward zero, on both sides of zero.
  EXPECT_EQ(hz_to_ftw(ddsclk, 1), 53);
  // The exact quotient is -53.687, which flooring would turn into -54.
  EXPECT_EQ(hz_to_ftw(ddsclk, -1), -53);
  EXPECT_EQ(hz_to_ftw(ddsclk, -2'147'483'647 - 1), -115'292'150'460);
  EXPECT_EQ(ftw_to_hz(ddsclk, 4'294'967'296), 80'000'000.0);
  // Dividing by a power of two is exact here, so the doubles can be compared directly.
  EXPECT_EQ(ftw_to_hz(ddsclk, 1), 80'000'000.0 / 4294967296.0);
  EXPECT_EQ(fixed6(ftw_to_hz(ddsclk, 571'482'496)), "10644690.990448");
}

} // namespace
} // namespace synthplan
