// A second model of the plan, built another way: exact integers throughout,
// with each double step of the plan taken as the exact product rounded to
// the nearest double (ties to even) by hand. make_plan must agree with it
// bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include <synthplan/plan.hpp>

#include "tests/exact.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using namespace testing::exact;
using testing::bits_of;
using testing::first_desired_of;

struct model_plan {
  std::int64_t ftwwant, ftwscaled, ftw;
  std::int32_t ndiv;
  double ddsout, pllout;
};

std::optional<model_plan> model(std::int32_t desired) {
  if (desired < 0) {
    return std::nullopt;
  }
  model_plan m{};
  // desired * 2^32 / 80e6 = desired * 2^22 / 78125.
  m.ftwwant = static_cast<std::int64_t>((std::uint64_t(desired) << 22) / 78'125);
  m.ftwscaled = 23 * m.ftwwant;
  // The largest divider whose multiple of ftwbase stays within ftwscaled.
  std::int64_t low = 0, high = 8192;
  while (high - low > 1) {
    const std::int64_t mid = (low + high) / 2;
    if (mid * 571'482'496 <= m.ftwscaled) {
      low = mid;
    } else {
      high = mid;
    }
  }
  if (low == 0) {
    return std::nullopt;
  }
  m.ndiv = static_cast<std::int32_t>(low);
  m.ftw = m.ftwscaled / low;
  // ddsout = ftw * 80e6 / 2^32 = ftw * 78125 * 2^-22.
  m.ddsout = round_to_double(multiply(std::uint64_t(m.ftw), 78'125), -22);
  std::uint64_t mantissa = 0;
  int exponent = 0;
  split(m.ddsout, mantissa, exponent);
  const double product = round_to_double(multiply(mantissa, std::uint64_t(m.ndiv)), exponent);
  std::uint64_t inv_mantissa = 0;
  int inv_exponent = 0;
  split(r1inv, inv_mantissa, inv_exponent);
  split(product, mantissa, exponent);
  m.pllout = round_to_double(multiply(mantissa, inv_mantissa), exponent + inv_exponent);
  return m;
}

void expect_same(std::int32_t desired) {
  const std::optional<plan> p = make_plan(desired);
  const std::optional<model_plan> m = model(desired);
  ASSERT_EQ(p.has_value(), m.has_value()) << desired;
  if (!p) {
    return;
  }
  EXPECT_EQ(p->ftwwant, m->ftwwant) << desired;
  EXPECT_EQ(p->ftwscaled, m->ftwscaled) << desired;
  EXPECT_EQ(p->ndiv, m->ndiv) << desired;
  EXPECT_EQ(p->ftw, m->ftw) << desired;
  EXPECT_EQ(bits_of(p->ddsout), bits_of(m->ddsout)) << desired;
  EXPECT_EQ(bits_of(p->pllout), bits_of(m->pllout)) << desired;
}

TEST(PlanModel, AgreesAtEveryDividerBoundary) {
  for (std::int32_t ndiv = 1; ndiv <= 4640; ++ndiv) {
    const std::int32_t first = first_desired_of(ndiv, [](std::int32_t desired) {
      const std::optional<model_plan> m = model(desired);
      return m ? m->ndiv : 0;
    });
    ASSERT_EQ(model(first)->ndiv, ndiv);
    expect_same(first);
    expect_same(first - 1);
    if (ndiv == 1) {
      EXPECT_EQ(first, 462'813);
    } else {
      EXPECT_EQ(make_plan(first - 1)->ndiv, ndiv - 1);
    }
  }
}

TEST(PlanModel, AgreesOnASeededSample) {
  std::mt19937_64 generator(20261221);
  std::uniform_int_distribution<std::int32_t> any_desired(0,
                                                          std::numeric_limits<std::int32_t>::max());
  for (int i = 0, cases = testing::model_cases(200'000, 2'000'000); i < cases; ++i) {
    expect_same(any_desired(generator));
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
}

TEST(PlanModel, DividingBy23WouldDifferInTheLastBit) {
  // Shows the model does follow the multiplication by r1inv.
  const std::optional<model_plan> m = model(50'003'388);
  ASSERT_TRUE(m.has_value());
  EXPECT_NE(bits_of(m->pllout), bits_of(m->ddsout * m->ndiv / 23));
}

} // namespace
} // namespace synthplan
