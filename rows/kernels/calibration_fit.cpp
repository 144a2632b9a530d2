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
// below 2^95 for L <= 2^32, so with fewer than 2^20 readings the numerator
// stays below 2^241 and the denominator below 2^230.
fit_fault fit_searched(const board& b, const search& s,
                       const std::vector<calibration_reading>& readings, std::int64_t& fitted) {
  std::vector<planned_setting> settings;
  std::uint64_t l = 1;
  for (const calibration_reading& reading : readings) {
    settings.push_back(setting_of(b, readings_planned(plan_rule::nearest, s), reading.desired));
    const auto r1 = static_cast<std::uint64_t>(settings.back().r1);
    l = l / std::gcd(l, r1) * r1;
    if (l > (std::uint64_t{1} << 32)) {
      return fit_fault::divisors_too_far_apart;
    }
  }
  if (readings.size() >= (std::size_t{1} << 20)) {
    return fit_fault::no_clock;
  }
  detail::u256 weighted = detail::to_u256(0), squares = detail::to_u256(0);
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const detail::u256 e = detail::times(detail::to_u256(settings[i].made),
                                         l / static_cast<std::uint64_t>(settings[i].r1));
    weighted = detail::plus(
        weighted, detail::times(e, static_cast<std::uint64_t>(readings[i].measured_microhertz)));
    squares = detail::plus(squares, detail::times(e, e));
  }
  const detail::u256 numerator =
      detail::times(detail::times(weighted, std::uint64_t{1000} << 32), l);
  const detail::u256 clock = detail::divide_nearest(numerator, detail::times(squares, 1'000'000));
  if (clock.limb[1] != 0 || clock.limb[2] != 0 || clock.limb[3] != 0 ||
      clock.limb[0] > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return fit_fault::no_clock;
  }
  fitted = static_cast<std::int64_t>(clock.limb[0]);
  return fit_fault::none;
}

} // namespace

fit_fault fit_exactly(const board& b, const readings_planned& rule,
                      const std::vector<calibration_reading>& readings, std::int64_t& fitted) {
  if (rule.searched) {
    return fit_searched(b, *rule.searched, readings, fitted);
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
    return fit_fault::no_clock;
  }
  fitted = *clock;
  return fit_fault::none;
}

} // namespace synthplan
