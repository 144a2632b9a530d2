// SPDX-License-Identifier: MIT
// How long the PLL's output takes to settle after a step of its target,
// and how far it overshoots: the standard type-2, third-order charge-pump
// loop, given by its bandwidth and phase margin.
//
// The open-loop gain is G(s) = K (1 + s/wz) / (s^2 (1 + s/wp)), with wc =
// 2 pi * bandwidth the unity-gain frequency, k = tan(pi/4 + phi/2) for the
// phase margin phi, wz = wc / k, wp = k wc and K = wc^2 / k, so that
// |G(j wc)| = 1 and the phase at wc is phi - pi. The output's frequency
// follows its target through H = G / (1 + G). In the time x = wc t,
//   H(x) = (k x + 1) / (x^3 + k x^2 + k x + 1)
//        = (k x + 1) / ((x + 1) (x^2 + (k - 1) x + 1)),
// and after a step of D Hz the frequency error is e = D f(x), the inverse
// transform of (1 - H(x)) / x = x (x + k) / ((x + 1) Q(x)):
//   f = A e^-x + the inverse of ((1 - A) x - A) / Q(x),  A = (k - 1)/(k - 3).
// Below k = 3 (phi below 2 atan(3) - 90 degrees, about 53.13) Q's roots are
// complex, -a +- i b, a = (k - 1)/2, b = sqrt(1 - a^2); above it real,
// -a +- g, g = sqrt(a^2 - 1); at k = 3 all three poles are -1 and f = e^-x
// (1 + x - x^2). Within 3e-6 of k = 3, where the two forms cancel, f is the
// line between them at k = 3 -+ 3e-6, off by less than 1e-9 relative.
//
// Settling for a tolerance T is the least t with |e| <= T ever after: past
// the time where a bound on |f|'s terms falls below T / |D|, the curve is
// walked back in steps of 1/64 of x until |e| > T, and the crossing found by
// bisection. A peak that exceeds T by less than the walk can see is taken
// as within it. Overshoot is how far the output passes its new target, the
// most of -f times |D| (0 where f stays above 0).
//
// The functions are the library's own (detail/elementary.hpp), so the
// figures have the same bits on every CPU. This is a linear model: a step
// that reloads r1 or ndiv makes the loop see a phase jump and may slip
// cycles, which it does not show; nor does it know the VCO's band
// selection or the charge pump's nonlinearity.
#ifndef SYNTHPLAN_SETTLE_HPP
#define SYNTHPLAN_SETTLE_HPP

#include <cstdint>
#include <optional>

#include "detail/elementary.hpp"

namespace synthplan {

// A step's settling time in seconds and its overshoot in hertz.
struct settling {
  double settle_s;
  double overshoot_hz;
};

// The phase margins the model takes, in degrees.
inline constexpr double phase_margin_min_deg = 20;
inline constexpr double phase_margin_max_deg = 80;

namespace detail {

// e^x for x <= 0: x = n ln 2 + r, |r| <= ln 2 / 2, with ln 2 in two parts
// so that r is exact to the last bits (Cody and Waite), e^r by Taylor's
// terms to r^14 (less than 1e-18 left), then 2^n by exact halvings. 0 below
// -745, where the double underflows.
constexpr double exp_nonpositive(double x) {
  if (x < -745) {
    return 0;
  }
  constexpr double ln_2_high = 0.693147180369123816490; // 0x1.62e42fee00000p-1
  constexpr double ln_2_low = 1.90821492927058770002e-10;
  const auto n = static_cast<std::int64_t>(x / ln_2 - 0.5); // rounds x / ln 2 to the nearest
  const double r = (x - static_cast<double>(n) * ln_2_high) - static_cast<double>(n) * ln_2_low;
  double sum = 1.0 / 87'178'291'200.0; // 1 / 14!
  constexpr double factorials[] = {
      6'227'020'800.0, 479'001'600.0, 39'916'800.0, 3'628'800.0, 362'880.0, 40'320.0, 5'040.0,
      720.0,           120.0,         24.0,         6.0,         2.0,       1.0,      1.0};
  for (const double factorial : factorials) {
    sum = sum * r + 1.0 / factorial;
  }
  // 2^n, n <= 0, in steps that stay normal until the last.
  double scale = 1;
  for (std::int64_t left = -n; left > 0;) {
    const std::int64_t step = left > 1000 ? 1000 : left;
    scale *= power_of_two(static_cast<int>(-step));
    left -= step;
  }
  return sum * scale;
}

// sin(x) and cos(x) for x >= 0 (below 2^50), through sin(pi u) on [0, 1/2].
struct sine_cosine {
  double sine, cosine;
};
constexpr double sin_pi_any(double u) { // u >= 0
  const double w = u - 2 * static_cast<double>(static_cast<std::int64_t>(u / 2));
  if (w <= 0.5) {
    return sin_pi(w);
  }
  if (w <= 1) {
    return sin_pi(1 - w);
  }
  if (w <= 1.5) {
    return -sin_pi(w - 1);
  }
  return -sin_pi(2 - w);
}
constexpr sine_cosine sin_cos(double x) {
  const double u = x / pi;
  return {sin_pi_any(u), sin_pi_any(u + 0.5)};
}

// The square root of x > 0 by Newton's steps from a start within a factor
// of two: each step doubles the digits, and eight leave none to gain.
constexpr double square_root(double x) {
  const binary_parts parts = split_binary(x);
  double y = power_of_two(parts.e / 2) * (parts.e % 2 == 0 ? 1.0 : sqrt_2);
  for (int i = 0; i < 8; ++i) {
    y = 0.5 * (y + x / y);
  }
  return y;
}

// f(x) = e(x) / D for the loop with k, and a bound on |f| from x on that
// falls with x. One of three forms, chosen by k.
class step_error {
public:
  constexpr explicit step_error(double k) : k_(k) {
    const double a = (k - 1) / 2;
    a_ = a;
    coefficient_ = (k - 1) / (k - 3);
    const double p = 1 - coefficient_;
    if (k < 3) {
      b_ = square_root(1 - a * a);
      c1_ = p;
      c2_ = (-coefficient_ - p * a) / b_;
      // e^-ax (c1 cos bx + c2 sin bx): at most |c| e^-ax.
      slow_rate_ = a < 1 ? a : 1;
      bound_ = abs(coefficient_) + square_root(c1_ * c1_ + c2_ * c2_);
    } else {
      const double g = square_root(a * a - 1);
      p1_ = -a + g;
      p2_ = -a - g;
      c1_ = (p * p1_ - coefficient_) / (p1_ - p2_);
      c2_ = (p * p2_ - coefficient_) / (p2_ - p1_);
      slow_rate_ = -p1_ < 1 ? -p1_ : 1;
      bound_ = abs(coefficient_) + abs(c1_) + abs(c2_);
    }
  }

  constexpr double at(double x) const {
    if (k_ < 3) {
      const sine_cosine sc = sin_cos(b_ * x);
      return coefficient_ * exp_nonpositive(-x) +
             exp_nonpositive(-a_ * x) * (c1_ * sc.cosine + c2_ * sc.sine);
    }
    return coefficient_ * exp_nonpositive(-x) + c1_ * exp_nonpositive(p1_ * x) +
           c2_ * exp_nonpositive(p2_ * x);
  }

  // At least |f| at every x' >= x.
  constexpr double bound_from(double x) const { return bound_ * exp_nonpositive(-slow_rate_ * x); }

private:
  static constexpr double abs(double v) { return v < 0 ? -v : v; }
  double k_, a_ = 0, b_ = 0, p1_ = 0, p2_ = 0;
  double coefficient_ = 0, c1_ = 0, c2_ = 0;
  double slow_rate_ = 1, bound_ = 1;
};

// f for any k in the model's range: within near of k = 3, where the forms
// cancel, the line between them at 3 - near and 3 + near.
class loop_step {
public:
  static constexpr double near = 3e-6;

  constexpr explicit loop_step(double k)
      : below_(k < 3 + near && k > 3 - near ? 3 - near : k),
        above_(k < 3 + near && k > 3 - near ? 3 + near : k),
        weight_(k < 3 + near && k > 3 - near ? (k - (3 - near)) / (2 * near) : 0) {}

  constexpr double at(double x) const {
    return weight_ == 0 ? below_.at(x) : below_.at(x) * (1 - weight_) + above_.at(x) * weight_;
  }
  constexpr double bound_from(double x) const {
    const double a = below_.bound_from(x), b = above_.bound_from(x);
    return a > b ? a : b;
  }

private:
  step_error below_, above_;
  double weight_;
};

// k = tan(pi/4 + phi/2) = sin(pi u) / cos(pi u), u = 1/4 + phi / 360, for
// a phase margin phi of 20 to 80 degrees (u in 0.306 to 0.472).
constexpr double loop_k(double phase_margin_deg) {
  const double u = 0.25 + phase_margin_deg / 360;
  return sin_pi(u) / sin_pi(0.5 - u);
}

// Neither NaN nor infinite.
constexpr bool finite(double v) {
  constexpr double largest = 1.7976931348623157e308;
  return v == v && v <= largest && v >= -largest;
}

// Whether the model takes a loop of loop_bw_hz and phase_margin_deg and a
// step of step_hz: each finite, the bandwidth above 0, the margin 20 to 80.
constexpr bool settle_check(double loop_bw_hz, double phase_margin_deg, double step_hz) {
  return finite(loop_bw_hz) && finite(phase_margin_deg) && finite(step_hz) && loop_bw_hz > 0 &&
         phase_margin_deg >= phase_margin_min_deg && phase_margin_deg <= phase_margin_max_deg;
}

} // namespace detail

// The output's frequency error (its frequency less the new target, in
// hertz) time_s seconds after a step of step_hz through the loop of
// loop_bw_hz and phase_margin_deg, as settle models it: -step_hz at 0, then
// towards 0. Nothing where settle refuses the loop or the step, or for a
// time below 0 or not finite.
constexpr std::optional<double> step_error_hz(double loop_bw_hz, double phase_margin_deg,
                                              double step_hz, double time_s) {
  if (!detail::settle_check(loop_bw_hz, phase_margin_deg, step_hz) || !detail::finite(time_s) ||
      time_s < 0) {
    return std::nullopt;
  }
  const detail::loop_step f(detail::loop_k(phase_margin_deg));
  return -step_hz * f.at(2 * detail::pi * loop_bw_hz * time_s);
}

// The settling of a step of step_hz (the new target less the old) through
// the loop of bandwidth loop_bw_hz (the open-loop unity-gain frequency, as
// the spur and alias limits read it) and phase margin phase_margin_deg (20
// to 80): the least time after which the output stays within tolerance_hz
// of its new target, 0 where the step is within it, and the overshoot.
// Nothing for a bandwidth or tolerance not above 0, a margin outside 20 to
// 80, or a value that is NaN or infinite.
constexpr std::optional<settling> settle(double loop_bw_hz, double phase_margin_deg, double step_hz,
                                         double tolerance_hz) {
  if (!detail::settle_check(loop_bw_hz, phase_margin_deg, step_hz) ||
      !detail::finite(tolerance_hz) || !(tolerance_hz > 0)) {
    return std::nullopt;
  }
  const detail::loop_step f(detail::loop_k(phase_margin_deg));
  const double wc = 2 * detail::pi * loop_bw_hz;
  const double size = step_hz < 0 ? -step_hz : step_hz;
  const double within = tolerance_hz / size; // |f| <= within is settled
  constexpr double walk = 1.0 / 64;

  // Past end the bound on |f| is within the tolerance, and past far every
  // term is below 1e-18 of the step: the overshoot's walk ends there.
  const auto past = [&f](double level) {
    double x = 1;
    while (f.bound_from(x) > level && x < 1e6) {
      x *= 2;
    }
    double low = x / 2 < 1 ? 0 : x / 2, high = x;
    for (int i = 0; i < 60 && high - low > walk; ++i) {
      const double middle = (low + high) / 2;
      (f.bound_from(middle) > level ? low : high) = middle;
    }
    return high;
  };

  // The overshoot: the least f, by the walk, then a golden-section search
  // about the least sample.
  double least_x = 0, least = 1;
  const double far = past(1e-18);
  // Once the bound on |f| is no more than the least so far, no later sample
  // can be less, and the walk ends there.
  for (double x = walk; x <= far && !(least < 0 && f.bound_from(x) <= -least); x += walk) {
    const double v = f.at(x);
    if (v < least) {
      least = v;
      least_x = x;
    }
  }
  if (least < 0) {
    double low = least_x - walk, high = least_x + walk;
    for (int i = 0; i < 80; ++i) {
      const double m1 = high - (high - low) * 0.6180339887498949;
      const double m2 = low + (high - low) * 0.6180339887498949;
      if (f.at(m1) < f.at(m2)) {
        high = m2; // the least lies left of m2
      } else {
        low = m1;
      }
    }
    const double found = f.at((low + high) / 2);
    least = found < least ? found : least;
  }
  const double overshoot_hz = least < 0 ? -least * size : 0;

  if (!(size > tolerance_hz)) {
    return settling{0, overshoot_hz};
  }
  // The last crossing of |f| = within, walking back from where the bound
  // holds it within.
  const auto outside = [&f, within](double x) {
    const double v = f.at(x);
    return (v < 0 ? -v : v) > within;
  };
  double x = past(within);
  while (x > 0 && !outside(x)) {
    x -= walk;
  }
  if (x <= 0) {
    x = 0; // |f(0)| = 1 > within: the crossing lies in the first step
  }
  double low = x, high = x + walk;
  for (int i = 0; i < 200 && high > low; ++i) {
    const double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) {
      break;
    }
    (outside(middle) ? low : high) = middle;
  }
  return settling{high / wc, overshoot_hz};
}

} // namespace synthplan

#endif
