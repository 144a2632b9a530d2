#include "rows/calibration.hpp"

#include <cstddef>
#include <limits>
#include <numeric>
#include <utility>

#include "rows/board_options.hpp"
#include "rows/fixed_point.hpp"
#include "rows/quote.hpp"

namespace synthplan {

namespace {

using detail::u256;

// What stands between a reading's two fields: spaces and tabs, and the
// commas and semicolons of a spreadsheet's CSV.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

bool has_digit(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

// A line's words, blanks apart, its comment gone.
std::vector<std::string_view> words_of(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) {
      ++at;
    }
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at])) {
      ++at;
    }
    if (at > start) {
      words.push_back(line.substr(start, at - start));
    }
  }
  return words;
}

// Hertz with up to six decimals as microhertz, or why not.
std::string read_measured(std::string_view text, std::int64_t& microhertz) {
  constexpr std::int64_t most_microhertz = 4'294'967'295'999'999;
  const fixed_point_number read = fixed_point(text, 6, 10, false);
  switch (read.fault) {
  case fixed_point_fault::not_a_number:
    return "not a number";
  case fixed_point_fault::too_many_decimals:
    return "more than 6 decimals";
  case fixed_point_fault::too_many_digits:
    return "a measured value above 4294967295.999999 Hz";
  case fixed_point_fault::none:
    break;
  }
  if (read.units > most_microhertz) {
    return "a measured value above 4294967295.999999 Hz";
  }
  microhertz = read.units;
  return microhertz == 0 ? "a measured value of 0" : "";
}

} // namespace

// A magnitude in units of 10^-decimals, every digit of it, with the point.
std::string unsigned_decimals(u256 units, int decimals) {
  // Eighteen digits at a time from the top limbs down; most values are
  // below 2^64 and take one step.
  std::string digits;
  constexpr std::uint64_t eighteen_digits = 1'000'000'000'000'000'000;
  while (units.limb[1] != 0 || units.limb[2] != 0 || units.limb[3] != 0) {
    const detail::u256_division step = detail::divide(units, detail::to_u256(eighteen_digits));
    digits.insert(0, std::to_string(eighteen_digits + step.remainder.limb[0]).substr(1));
    units = step.quotient;
  }
  digits.insert(0, std::to_string(units.limb[0]));
  // At least one digit before the point.
  const auto places = static_cast<std::size_t>(decimals);
  if (digits.size() < places + 1) {
    digits.insert(0, places + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - places, 1, '.');
  return digits;
}

namespace {

// A signed exact value, magnitude over divisor, as six decimals of micro-
// units: the magnitude already times 10^6, rounded to the nearest unit, a
// tie to even; 0.000000 has no sign. Every digit of the quotient is
// written: a residual of a reading far from its plan is beyond 2^64
// micro-units (the measured value's 2^32 Hz against a plan's few hertz).
std::string six_decimals(bool negative, const u256& magnitude, const u256& divisor) {
  const u256 units = detail::divide_nearest(magnitude, divisor);
  return (negative && !detail::is_zero(units) ? "-" : "") + unsigned_decimals(units, 6);
}

// A signed value, magnitude over divisor with the magnitude already times
// 10^3, to three decimals, its sign always written ("+0.000", "-0.000"
// for a value that rounds to 0 from below): the summary's offsets.
std::string signed_three_decimals(bool negative, const u256& magnitude, const u256& divisor) {
  return (negative ? "-" : "+") + unsigned_decimals(detail::divide_nearest(magnitude, divisor), 3);
}

// One reading's residual, exactly: in micro-units, the measured output
// times D against 10^6 * F * a (a = n * w, D = 2^32 * 1000 * r1).
struct residual {
  bool negative;
  u256 gap; // |m * D - 10^6 * F * a|
  u256 fa;  // F * a
  u256 mfa; // 10^6 * F * a
  u256 m;   // the measured output, micro-units
  u256 d;   // D of its r1
};

// The setting a reading was planned with: its r1 and n * w (below 2^63).
struct planned_setting {
  std::int32_t r1;
  std::uint64_t made;
};

planned_setting setting_of(const board& b, const readings_planned& rule, std::int32_t desired) {
  if (rule.searched) {
    const choice c = *search_plan(b, desired, *rule.searched);
    return {c.r1, static_cast<std::uint64_t>(c.p.ndiv) * static_cast<std::uint64_t>(c.p.ftw)};
  }
  const plan p = *make_plan(b, desired, rule.rule);
  return {b.r1, static_cast<std::uint64_t>(p.ndiv) * static_cast<std::uint64_t>(p.ftw)};
}

u256 d_of(std::int32_t r1) {
  return detail::to_u256((std::uint64_t{1000} << 32) * static_cast<std::uint64_t>(r1));
}

residual residual_of(const planned_setting& setting, const calibration_reading& reading,
                     std::uint64_t fitted) {
  const u256 d = d_of(setting.r1);
  const u256 made = detail::to_u256(setting.made);
  const u256 m = detail::to_u256(static_cast<std::uint64_t>(reading.measured_microhertz));
  const u256 fa = detail::times(made, fitted);
  const u256 md = detail::times(m, d);
  const u256 mfa = detail::times(fa, 1'000'000);
  const bool negative = detail::is_less(md, mfa);
  return {negative, negative ? detail::minus(mfa, md) : detail::minus(md, mfa), fa, mfa, m, d};
}

// The clock in hertz with its three decimals, always.
std::string clock_text(std::int64_t millihertz) {
  const auto f = static_cast<std::uint64_t>(millihertz);
  return std::to_string(f / 1000) + "." + std::to_string(1000 + f % 1000).substr(1);
}

} // namespace

calibration_readings read_calibration(std::string_view text, std::string_view name,
                                      const board& b) {
  calibration_readings result;
  if (text.substr(0, 3) == "\xef\xbb\xbf") {
    text.remove_prefix(3);
  }
  const std::int32_t lowest = lowest_desired_of(b);
  std::uint64_t number = 0;
  bool first = true; // the first line with words, which may be a header
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    ++number;
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty()) {
      continue;
    }
    // A spreadsheet's header names its columns and holds no digit.
    if (std::exchange(first, false) && !has_digit(line.substr(0, line.find('#')))) {
      continue;
    }
    const auto fail = [&](const std::string& why) {
      result.error = std::string(name) + ":" + std::to_string(number) + ": " + why + ": " +
                     quoted(line.substr(0, 60), line.size() > 60);
      result.readings.clear();
      return result;
    };
    if (words.size() == 1) {
      return fail("no measured value");
    }
    const std::optional<std::int64_t> desired = plain_number(words[0]);
    if (words.size() > 2 || !desired) {
      return fail("not a number");
    }
    if (*desired > 2'147'483'647) {
      return fail("above 2147483647 Hz");
    }
    if (*desired < lowest) {
      return fail(no_plan_below(b));
    }
    std::int64_t measured = 0;
    const std::string fault = read_measured(words[1], measured);
    if (!fault.empty()) {
      return fail(fault);
    }
    result.readings.push_back({static_cast<std::int32_t>(*desired), measured, number});
  }
  if (result.readings.empty()) {
    result.error = std::string(name) + " has no readings";
  }
  return result;
}

std::string calibration_text(const board& b, const readings_planned& rule,
                             const std::vector<calibration_reading>& readings,
                             std::int64_t fitted_millihertz) {
  std::string text = "--clock " + clock_text(fitted_millihertz) + "\n";
  text += "desired_hz,measured_hz,expected_hz,residual_hz,residual_ppb\n";
  // Plan i's exact output at the fitted clock is F * a / D Hz. In micro-
  // units: expected = F * a * 10^6 / D; residual = (m * D - 10^6 * F * a)
  // / D; in ppb, 10^9 * residual / expected = 10^9 * (m * D - 10^6 * F *
  // a) / (F * a) micro-ppb.
  for (const calibration_reading& reading : readings) {
    const residual r = residual_of(setting_of(b, rule, reading.desired), reading,
                                   static_cast<std::uint64_t>(fitted_millihertz));
    text += std::to_string(reading.desired) + ",";
    text += six_decimals(false, r.m, detail::to_u256(1)) + ",";
    text += six_decimals(false, r.mfa, r.d) + ",";
    text += six_decimals(r.negative, r.gap, r.d) + ",";
    text += six_decimals(r.negative, detail::times(r.gap, 1'000'000'000), r.fa) + "\n";
  }
  return text;
}

namespace {

// A fitted clock F against the board's B: |F - B| and B, and whether F is
// below B.
struct clock_gap {
  bool slow;
  u256 gap, clock;
};

clock_gap gap_of(const board& b, std::int64_t fitted_millihertz) {
  const std::int64_t board_clock = b.ddsclk_millihertz;
  const bool slow = fitted_millihertz < board_clock;
  return {slow,
          detail::to_u256(static_cast<std::uint64_t>(slow ? board_clock - fitted_millihertz
                                                          : fitted_millihertz - board_clock)),
          detail::to_u256(static_cast<std::uint64_t>(board_clock))};
}

} // namespace

clock_offset offset_of(const board& b, std::int64_t fitted_millihertz) {
  // (F - B) / B in 0.001 ppm and 0.001 ppb, each |F - B| * 10^9 or 10^12
  // over B; more than 1000 ppm where 1000 * |F - B| > B.
  const clock_gap g = gap_of(b, fitted_millihertz);
  return {signed_three_decimals(g.slow, detail::times(g.gap, 1'000'000'000), g.clock),
          signed_three_decimals(g.slow, detail::times(g.gap, 1'000'000'000'000), g.clock),
          detail::is_less(g.clock, detail::times(g.gap, 1000))};
}

fit_summary summarize_fit(const board& b, const readings_planned& rule,
                          const std::vector<calibration_reading>& readings,
                          std::int64_t fitted_millihertz, std::string_view name) {
  const auto fitted = static_cast<std::uint64_t>(fitted_millihertz);
  // The worst residual: the largest gap / (F * a), the first of equals (D
  // cancels from the share, whatever each reading's r1); gap_i * fa_j
  // against gap_j * fa_i, each below 2^230.
  std::size_t worst = 0;
  residual worst_residual =
      residual_of(setting_of(b, rule, readings[0].desired), readings[0], fitted);
  for (std::size_t i = 1; i < readings.size(); ++i) {
    const residual r = residual_of(setting_of(b, rule, readings[i].desired), readings[i], fitted);
    if (detail::is_less(detail::times(worst_residual.gap, r.fa),
                        detail::times(r.gap, worst_residual.fa))) {
      worst = i;
      worst_residual = r;
    }
  }
  const calibration_reading& at = readings[worst];
  const std::int64_t board_clock = b.ddsclk_millihertz;
  const clock_offset offset = offset_of(b, fitted_millihertz);
  fit_summary summary;
  summary.line =
      "fitted clock " + clock_text(fitted_millihertz) + " Hz, " + offset.ppm + " ppm (" +
      offset.ppb + " ppb) from the board's " + clock_text(board_clock) + " Hz; worst residual " +
      six_decimals(worst_residual.negative, worst_residual.gap, worst_residual.d) + " Hz (" +
      signed_three_decimals(worst_residual.negative, detail::times(worst_residual.gap, 1'000'000),
                            worst_residual.fa) +
      " ppb) at " + std::to_string(at.desired) + " Hz";
  // A residual above 1 ppm (1000 ppb, 1000 * gap / (F * a)): gap > F * a.
  const std::string largest = "the largest residual is line " + std::to_string(at.line) + " of " +
                              std::string(name) + ", at " + std::to_string(at.desired) + " Hz";
  if (offset.beyond_1000_ppm) {
    summary.warnings.push_back("warning: the fitted clock is more than 1000 ppm from the "
                               "board's: a reading may be of another frequency (" +
                               largest + ")");
  }
  if (detail::is_less(worst_residual.fa, worst_residual.gap)) {
    summary.warnings.push_back(
        "warning: line " + std::to_string(at.line) + " of " + std::string(name) +
        ", the reading at " + std::to_string(at.desired) + " Hz, is " +
        unsigned_decimals(
            detail::divide_nearest(detail::times(worst_residual.gap, 1000), worst_residual.fa), 3) +
        " ppm from its plan at the fitted clock, more than 1 ppm: it may be of another "
        "frequency");
  }
  return summary;
}

std::string offset_fault(const board& b, std::int64_t fitted_millihertz,
                         std::int64_t max_milli_ppm) {
  // |F - B| / B > X / 10^9 (X in 0.001 ppm): |F - B| * 10^9 > X * B.
  const clock_gap g = gap_of(b, fitted_millihertz);
  if (!detail::is_less(detail::times(g.clock, static_cast<std::uint64_t>(max_milli_ppm)),
                       detail::times(g.gap, 1'000'000'000))) {
    return {};
  }
  return "the fitted clock, " + clock_text(fitted_millihertz) + " Hz, is " +
         offset_of(b, fitted_millihertz).ppm + " ppm from the board's " +
         clock_text(b.ddsclk_millihertz) + " Hz, more than --max-offset-ppm " +
         unsigned_decimals(detail::to_u256(static_cast<std::uint64_t>(max_milli_ppm)), 3);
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
std::string fit_searched(const board& b, const search& s,
                         const std::vector<calibration_reading>& readings, std::int64_t& fitted) {
  std::vector<planned_setting> settings;
  std::uint64_t l = 1;
  for (const calibration_reading& reading : readings) {
    settings.push_back(setting_of(b, readings_planned(plan_rule::nearest, s), reading.desired));
    const auto r1 = static_cast<std::uint64_t>(settings.back().r1);
    l = l / std::gcd(l, r1) * r1;
    if (l > (std::uint64_t{1} << 32)) {
      return "the readings' settings have reference dividers whose least common multiple is "
             "above 2^32: fit fewer of them at once";
    }
  }
  if (readings.size() >= (std::size_t{1} << 20)) {
    return "the readings fit no clock below 2^63 mHz";
  }
  u256 weighted = detail::to_u256(0), squares = detail::to_u256(0);
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const u256 e = detail::times(detail::to_u256(settings[i].made),
                                 l / static_cast<std::uint64_t>(settings[i].r1));
    weighted = detail::plus(
        weighted, detail::times(e, static_cast<std::uint64_t>(readings[i].measured_microhertz)));
    squares = detail::plus(squares, detail::times(e, e));
  }
  const u256 numerator = detail::times(detail::times(weighted, std::uint64_t{1000} << 32), l);
  const u256 clock = detail::divide_nearest(numerator, detail::times(squares, 1'000'000));
  if (clock.limb[1] != 0 || clock.limb[2] != 0 || clock.limb[3] != 0 ||
      clock.limb[0] > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return "the readings fit no clock below 2^63 mHz";
  }
  fitted = static_cast<std::int64_t>(clock.limb[0]);
  return fitted_clock_fault(b, fitted);
}

} // namespace

std::string fit_readings(const board& b, const readings_planned& rule,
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
    return "the readings fit no clock below 2^63 mHz";
  }
  fitted = *clock;
  return fitted_clock_fault(b, *clock);
}

std::string fitted_clock_fault(const board& b, std::int64_t fitted_millihertz) {
  const std::string fitted = "the fitted clock, " + hertz_text(fitted_millihertz) + " Hz,";
  if (fitted_millihertz < board_limits::ddsclk_millihertz_min ||
      fitted_millihertz > board_limits::ddsclk_millihertz_max) {
    return fitted + " is outside " + hertz_text(board_limits::ddsclk_millihertz_min) + " to " +
           hertz_text(board_limits::ddsclk_millihertz_max) + " Hz";
  }
  board calibrated = b;
  calibrated.ddsclk_millihertz = fitted_millihertz;
  if (!board_check(calibrated)) {
    return fitted + " is not above twice the floor, " + std::to_string(b.ddsbase) + " Hz";
  }
  return {};
}

} // namespace synthplan
