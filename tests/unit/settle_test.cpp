// The loop's settling against a simulation of its own: the same closed loop
// H(s) = G / (1 + G) in its state-space form, integrated by fourth-order
// Runge-Kutta in steps far below 1 / wp, its settling time and overshoot
// read off that curve; the loop's phase margin at wc from the test's own
// tangent; the scalings that hold exactly; refused input, in C++ and C.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include <synthplan/plan.h>
#include <synthplan/settle.hpp>

#include "tests/util.hpp"

namespace synthplan {
namespace {

constexpr double pi = 3.14159265358979323846;

double k_of(double phase_margin_deg) { return std::tan(pi / 4 + phase_margin_deg * pi / 360); }

// f = 1 - y on a grid of step h in x = wc t, y the step response of
// H(x) = (k x + 1) / (x^3 + k x^2 + k x + 1): z''' + k z'' + k z' + z = 1,
// y = k z' + z, from rest.
std::vector<double> simulated(double k, double h, double end) {
  std::vector<double> f;
  double z[3] = {0, 0, 0}; // z, z', z''
  const auto slope = [k](const double* s, double* d) {
    d[0] = s[1];
    d[1] = s[2];
    d[2] = 1 - s[0] - k * s[1] - k * s[2];
  };
  for (double x = 0; x <= end + h / 2; x += h) {
    f.push_back(1 - (k * z[1] + z[0]));
    double k1[3], k2[3], k3[3], k4[3], s[3];
    slope(z, k1);
    for (int i = 0; i < 3; ++i)
      s[i] = z[i] + h / 2 * k1[i];
    slope(s, k2);
    for (int i = 0; i < 3; ++i)
      s[i] = z[i] + h / 2 * k2[i];
    slope(s, k3);
    for (int i = 0; i < 3; ++i)
      s[i] = z[i] + h * k3[i];
    slope(s, k4);
    for (int i = 0; i < 3; ++i)
      z[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  }
  return f;
}

struct model_settling {
  double x;         // the last crossing of |f| = within, in x
  double least;     // the least f
  bool near_a_peak; // a peak within 1e-5 of the tolerance: the figure may jump there
};

model_settling settled(const std::vector<double>& f, double h, double within) {
  model_settling m{0, 1, false};
  for (std::size_t i = f.size() - 1; i-- > 0;) {
    if (std::abs(f[i]) > within) {
      const double a = std::abs(f[i]) - within, b = std::abs(f[i + 1]) - within;
      m.x = (static_cast<double>(i) + a / (a - b)) * h;
      break;
    }
  }
  std::size_t lowest = 0;
  for (std::size_t i = 1; i + 1 < f.size(); ++i) {
    const bool peak = std::abs(f[i]) >= std::abs(f[i - 1]) && std::abs(f[i]) >= std::abs(f[i + 1]);
    if (peak && std::abs(std::abs(f[i]) - within) < 1e-5 * within) {
      m.near_a_peak = true;
    }
    lowest = f[i] < f[lowest] ? i : lowest;
  }
  m.least = f[lowest];
  if (lowest > 0 && lowest + 1 < f.size()) {
    // The parabola through the three samples about the least.
    const double c = (f[lowest - 1] - 2 * f[lowest] + f[lowest + 1]) / 2;
    const double b = (f[lowest + 1] - f[lowest - 1]) / 2;
    m.least = c > 0 ? f[lowest] - b * b / (4 * c) : f[lowest];
  }
  return m;
}

TEST(Settle, AgreesWithTheSimulatedLoop) {
  std::mt19937_64 seeded(48);
  std::uniform_real_distribution<double> unit(0, 1);
  const int cases = testing::model_cases(24, 400);
  int compared = 0;
  for (int i = 0; i < cases; ++i) {
    const double margin = std::round((20 + 60 * unit(seeded)) * 100) / 100;
    const double bandwidth = std::pow(10, 1 + 5 * unit(seeded));
    const double step = (unit(seeded) < 0.5 ? -1 : 1) * std::pow(10, -3 + 9 * unit(seeded));
    const double tolerance = std::abs(step) / std::pow(10, 0.1 + 8.9 * unit(seeded));
    const std::optional<settling> s = settle(bandwidth, margin, step, tolerance);
    ASSERT_TRUE(s) << margin << " " << bandwidth;
    const double k = k_of(margin);
    const double wc = 2 * pi * bandwidth;
    const double h = 1.0 / 1024;
    const double end = s->settle_s * wc + 40;
    const model_settling m = settled(simulated(k, h, end), h, tolerance / std::abs(step));
    EXPECT_NEAR(s->overshoot_hz, std::max(0.0, -m.least) * std::abs(step), 1e-6 * std::abs(step))
        << "margin " << margin;
    if (m.near_a_peak) {
      continue; // the time may take either side of a jump
    }
    ++compared;
    EXPECT_NEAR(s->settle_s * wc, m.x, 1e-6 * m.x + 1e-6)
        << "margin " << margin << ", step " << step << ", tolerance " << tolerance;
  }
  EXPECT_GT(compared, cases * 3 / 4);
}

// Where the three poles coincide (k = 3, a margin of 2 atan(3) - 90 degrees,
// about 53.13) and beside it, the figures hold on to the simulation's.
TEST(Settle, WhereThePolesCoincide) {
  const double coincide = 2 * std::atan(3.0) * 180 / pi - 90;
  for (const double margin : {53.13, 53.14, coincide, std::nextafter(coincide, 0.0),
                              std::nextafter(coincide, 90.0), coincide + 2e-6, coincide - 2e-6}) {
    for (const double ratio : {1.5, 150.0, 1e6}) {
      const std::optional<settling> s = settle(1000, margin, ratio, 1);
      ASSERT_TRUE(s);
      const double h = 1.0 / 1024;
      const double wc = 2 * pi * 1000;
      const model_settling m =
          settled(simulated(k_of(margin), h, s->settle_s * wc + 40), h, 1 / ratio);
      EXPECT_NEAR(s->settle_s * wc, m.x, 1e-6 * m.x) << margin << " " << ratio;
      EXPECT_NEAR(s->overshoot_hz, std::max(0.0, -m.least) * ratio, 1e-6 * ratio) << margin;
    }
  }
}

// G(j wc) = -(1 / k) (1 + j k) / (1 + j / k): magnitude 1, phase phi - 180.
TEST(Settle, TheLoopsPhaseMarginIsTheOneAsked) {
  for (const double margin : {20.0, 45.0, 53.13, 80.0}) {
    const double k = k_of(margin);
    const std::complex<double> j(0, 1);
    const std::complex<double> g = -(1 / k) * (1.0 + j * k) / (1.0 + j / k);
    EXPECT_NEAR(std::abs(g), 1, 1e-12);
    EXPECT_NEAR(std::arg(g) * 180 / pi + 180, margin, 1e-9);
  }
}

TEST(Settle, ScalesExactlyAndASmallStepIsSettled) {
  const settling base = *settle(10'000, 45, 1.506313, 0.01);
  // The time scales as 1 / bandwidth, and depends on |step| / tolerance.
  EXPECT_EQ(settle(20'000, 45, 1.506313, 0.01)->settle_s, base.settle_s / 2);
  EXPECT_EQ(settle(10'000, 45, 2 * 1.506313, 0.02)->settle_s, base.settle_s);
  EXPECT_EQ(settle(10'000, 45, -1.506313, 0.01)->settle_s, base.settle_s);
  EXPECT_EQ(settle(10'000, 45, 2 * 1.506313, 0.02)->overshoot_hz, 2 * base.overshoot_hz);
  // A WSPR step of six words at 144,489,000 Hz: about 139 us in a 10 kHz
  // loop, 13.9 ms in a 100 Hz one.
  EXPECT_NEAR(base.settle_s, 139.12e-6, 0.01e-6);
  EXPECT_NEAR(settle(100, 45, 1.506313, 0.01)->settle_s, 13.912e-3, 0.001e-3);
  // Within the tolerance from the start: settled at once.
  for (const double step : {0.0, 0.01, -0.01, 0.005}) {
    EXPECT_EQ(settle(10'000, 45, step, 0.01)->settle_s, 0) << step;
  }
}

// The error curve after a step against the simulated loop: output less
// target, -step at 0, on the simulation's grid for seeded margins (the
// coinciding poles among them), bandwidths and steps; and what it refuses.
TEST(Settle, TheStepsErrorCurveIsTheSimulatedLoops) {
  const double h = 1.0 / 256;
  for (const double margin : {20.0, 45.0, 53.130102354155978703, 70.0, 80.0}) {
    const std::vector<double> f = simulated(k_of(margin), h, 30);
    for (const double bandwidth : {100.0, 10'000.0}) {
      for (const double step : {1.506313, -250.0}) {
        const double wc = 2 * pi * bandwidth;
        for (std::size_t i = 0; i < f.size(); i += 97) {
          const std::optional<double> e = step_error_hz(bandwidth, margin, step, i * h / wc);
          ASSERT_TRUE(e.has_value());
          EXPECT_NEAR(*e, -step * f[i], 1e-6 * std::abs(step))
              << margin << " deg, " << bandwidth << " Hz, x " << i * h;
        }
      }
    }
  }
  EXPECT_EQ(step_error_hz(1000, 45, 2, 0), -2.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double time : {-1e-9, nan, std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(step_error_hz(1000, 45, 1, time)) << time;
  }
  EXPECT_FALSE(step_error_hz(0, 45, 1, 0));
  EXPECT_FALSE(step_error_hz(1000, 19.99, 1, 0));
  EXPECT_FALSE(step_error_hz(1000, 45, nan, 0));
}

TEST(Settle, RefusedInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct refused {
    double bandwidth, margin, step, tolerance;
  };
  for (const refused& r :
       {refused{0, 45, 1, 0.01}, refused{-1, 45, 1, 0.01}, refused{nan, 45, 1, 0.01},
        refused{inf, 45, 1, 0.01}, refused{1000, 19.99, 1, 0.01}, refused{1000, 80.01, 1, 0.01},
        refused{1000, nan, 1, 0.01}, refused{1000, 45, nan, 0.01}, refused{1000, 45, inf, 0.01},
        refused{1000, 45, 1, 0}, refused{1000, 45, 1, -0.01}, refused{1000, 45, 1, inf},
        refused{1000, 45, 1, nan}}) {
    EXPECT_FALSE(settle(r.bandwidth, r.margin, r.step, r.tolerance))
        << r.bandwidth << " " << r.margin << " " << r.step << " " << r.tolerance;
    synthplan_settling out{};
    EXPECT_FALSE(synthplan_settle(r.bandwidth, r.margin, r.step, r.tolerance, &out));
  }
  // The margins' ends are taken; C gives what C++ does.
  EXPECT_TRUE(settle(1000, 20, 1, 0.01));
  EXPECT_TRUE(settle(1000, 80, 1, 0.01));
  synthplan_settling out{};
  ASSERT_TRUE(synthplan_settle(10'000, 45, 1.506313, 0.01, &out));
  EXPECT_EQ(out.settle_s, settle(10'000, 45, 1.506313, 0.01)->settle_s);
  EXPECT_EQ(out.overshoot_hz, settle(10'000, 45, 1.506313, 0.01)->overshoot_hz);
  EXPECT_FALSE(synthplan_settle(10'000, 45, 1.506313, 0.01, nullptr));
}

} // namespace
} // namespace synthplan
