#include "rows/kernels/calibration_fit.hpp"

#include <cstddef>
#include <limits>
#include <numeric>

namespace synthplan {

planned_setting setting_of(const board& b, const readings_planned& rule, std::int32_t desired) {
  if (rule.searched) {
    const choice c = *search_plan(b, desired, *rule.searched);
    return {c.r1, static_cast<std::uint64_t>(c.p.ndiv) * static_cast<std::uint64_t>(c.p.ftw)};
  }
  const plan p = *make_plan(b, desired, rule.rule);
  return {b.r1, static_cast<std::uint64_t>(p.ndiv) * static_cast<std::uint64_t>(p.ftw)};
}

namespace {

detail::u256 d_of(std::int32_t r1) {
  return detail::to_u256((std::uint64_t{1000} << 32) * static_cast<std::uint64_t>(r1));
}

} // namespace

reading_residual residual_of(const planned_setting& setting, const calibration_reading& reading,
                             std::uint64_t fitted) {
  const detail::u256 d = d_of(setting.r1);
  const detail::u256 made = detail::to_u256(setting.made);
  const detail::u256 m = detail::to_u256(static_cast<std::uint64_t>(reading.measured_microhertz));
  const detail::u256 fa = detail::times(made, fitted);
  const detail::u256 md = detail::times(m, d);
  const detail::u256 mfa = detail::times(fa, 1'000'000);
  const bool negative = detail::is_less(md, mfa);
  return {negative, negative ? detail::minus(mfa, md) : detail::minus(md, mfa), fa, mfa, m, d};
}

namespace {

// The fit of readings of a search, exactly. Reading i's output at clock C
// (mHz) is C * a_i / D_i, a_i = n * w and D_i = 2^32 * 1000 * r1_i; least
// squares gives C = sum(M * a / D) / sum(a^2 / D^2) with M in hertz. Over
// L = lcm(r1_i), e_i = a_i * L / r1_i, that is
//   C = 2^32 * 1000 * L * sum(M * e) / (10^6 * sum(e * e)) mHz,
// M in microhertz (below 2^52), rounded to the nearest, a tie to even. e is
// below 2^127 for L below 2^64, so with fewer than 2^20 readings the
// numerator stays below 2^306 and the denominator below 2^294: 512 bits.
clock_fit fit_searched(const board& b, const search& s,
                       const std::vector<calibration_reading>& readings) {
  std::vector<planned_setting> settings;
  std::uint64_t l = 1;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    settings.push_back(setting_of(b, readings_planned(plan_rule::nearest, s), readings[i].desired));
    const auto r1 = static_cast<std::uint64_t>(settings.back().r1);
    const detail::wide next = detail::times(l / std::gcd(l, r1), r1);
    if (next.high != 0) {
      return {fit_fault::divisors_too_far_apart, 0, i, settings.back().r1};
    }
    l = next.low;
  }
  if (readings.size() >= (std::size_t{1} << 20)) {
    return {fit_fault::no_clock, 0, 0, 0};
  }
  detail::u512 weighted = detail::to_u512(0), squares = detail::to_u512(0);
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const detail::u512 e = detail::times(detail::to_u512(settings[i].made),
                                         l / static_cast<std::uint64_t>(settings[i].r1));
    weighted = detail::plus(
        weighted, detail::times(e, static_cast<std::uint64_t>(readings[i].measured_microhertz)));
    squares = detail::plus(squares, detail::times(e, e));
  }
  const detail::u512 numerator =
      detail::times(detail::times(weighted, std::uint64_t{1000} << 32), l);
  const detail::u512 clock = detail::divide_nearest(numerator, detail::times(squares, 1'000'000));
  if (!detail::fits_64(clock) ||
      clock.limb[0] > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return {fit_fault::no_clock, 0, 0, 0};
  }
  return {fit_fault::none, static_cast<std::int64_t>(clock.limb[0]), 0, 0};
}

} // namespace

clock_fit fit_exactly(const board& b, const readings_planned& rule,
                      const std::vector<calibration_reading>& readings) {
  if (rule.searched) {
    return fit_searched(b, *rule.searched, readings);
  }
  std::vector<std::int32_t> desired;
  std::vector<std::int64_t> measured;
  for (const calibration_reading& r : readings) {
    desired.push_back(r.desired);
    measured.push_back(r.measured_microhertz);
  }
  const std::optional<std::int64_t> clock =
      fit_clock(b, desired.data(), measured.data(), desired.size(), rule.rule);
  if (!clock) {
    return {fit_fault::no_clock, 0, 0, 0};
  }
  return {fit_fault::none, *clock, 0, 0};
}

} // namespace synthplan
