/*
 * Reads pairs of desired and measured frequencies from text, fits a clock to such readings, and
 * puts into words why either step fails. read_calibration stores a line number with each reading,
 * which fit_readings uses to name the one that stops a fit. A clock that fit_exactly finds then
 * goes through fitted_clock_fault, which holds it against the board's bounds. The functions that
 * return a plain string return an empty one for success.
 */
#include "rows/options/calibration.hpp"

#include <cstddef>
#include <utility>

#include "rows/options/board_options.hpp"
#include "rows/text/fixed_point.hpp"
#include "rows/text/numbers.hpp"
#include "rows/text/quote.hpp"

namespace synthplan {

namespace {

// What stands between a reading's two fields: spaces and tabs, and the
// commas and semicolons of a spreadsheet's CSV.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

bool has_digit(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

// A line's words, blanks apart, its comment gone.
std::vector<std::string_view> words_of(std::string_view line) {
  // Without a '#', find returns npos and substr keeps the whole line. The words are views into the
  // caller's text and must not outlive it.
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
    // Blanks at the line's end leave nothing after them, and no empty word is added. A run of
    // separators counts as one, so "10,,20" gives two words.
    if (at > start) {
      words.push_back(line.substr(start, at - start));
    }
  }
  return words;
}

} // namespace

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
  // 4294967296 Hz is 4,294,967,296,000,000 microhertz, one above the limit, and gets the same
  // message as a number with too many digits.
  if (read.units > most_microhertz) {
    return "a measured value above 4294967295.999999 Hz";
  }
  // Written even for 0, which is then refused, so the caller must go by the returned string.
  microhertz = read.units;
  return microhertz == 0 ? "a measured value of 0" : "";
}

calibration_readings read_calibration(std::string_view text, std::string_view name,
                                      const board& b) {
  calibration_readings result;
  // A UTF-8 byte order mark would otherwise become part of the first word and spoil its number.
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
    // A CR LF ending leaves a '\r', which is_blank does not count, so it would stick to the last
    // word.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    // Blank, comment and header lines are counted too, so that messages give the line's place in
    // the text.
    ++number;
    const std::vector<std::string_view> words = words_of(line);
    if (words.empty()) {
      continue;
    }
    // A spreadsheet's header names its columns and holds no digit.
    if (std::exchange(first, false) && !has_digit(line.substr(0, line.find('#')))) {
      // Only the first line with words can pass as a header: exchange clears first whether or not
      // it has digits, and a later line without digits is an error.
      continue;
    }
    const auto fail = [&](const std::string& why) {
      result.error = std::string(name) + ":" + std::to_string(number) + ": " + why + ": " +
                     quoted(line.substr(0, 60), line.size() > 60);
      // Readings gathered before the bad line are dropped, so a result with an error holds none.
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
    // This and the test against lowest keep the value within 32 bits for the cast below.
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

std::string fit_readings(const board& b, const readings_planned& rule,
                         const std::vector<calibration_reading>& readings, std::int64_t& fitted) {
  const clock_fit fit = fit_exactly(b, rule, readings);
  switch (fit.fault) {
  case fit_fault::no_clock:
    return "the readings fit no clock below 2^63 mHz";
  case fit_fault::divisors_too_far_apart: {
    const calibration_reading& over = readings[fit.reading];
    // Lines are numbered from 1, which leaves 0 to mean a reading without a line; it is named by
    // its position, index 0 as "reading 1".
    const std::string which = over.line != 0 ? "line " + std::to_string(over.line)
                                             : "reading " + std::to_string(fit.reading + 1);
    return which + ", the reading at " + std::to_string(over.desired) + " Hz (r1 " +
           std::to_string(fit.r1) + "), takes the least " +
           "common multiple of the readings' reference dividers to 2^64 or more: fit fewer of " +
           "them at once";
  }
  case fit_fault::none:
    break;
  }
  // Set before the bounds are checked, so a clock refused by fitted_clock_fault is still handed
  // back; the fit's own faults leave fitted untouched.
  fitted = fit.millihertz;
  return fitted_clock_fault(b, fitted);
}

std::string fitted_clock_fault(const board& b, std::int64_t fitted_millihertz) {
  const std::string fitted = "the fitted clock, " + hertz_text(fitted_millihertz) + " Hz,";
  if (fitted_millihertz < board_limits::ddsclk_millihertz_min ||
      fitted_millihertz > board_limits::ddsclk_millihertz_max) {
    return fitted + " is outside " + hertz_text(board_limits::ddsclk_millihertz_min) + " to " +
           hertz_text(board_limits::ddsclk_millihertz_max) + " Hz";
  }
  // Tried on a copy with only the clock replaced. The clock's own range has passed by now, so for
  // a b that was valid before, what can still fail is the floor against half the new clock.
  board calibrated = b;
  calibrated.ddsclk_millihertz = fitted_millihertz;
  if (!board_check(calibrated)) {
    return fitted + " is not above twice the floor, " + std::to_string(b.ddsbase) + " Hz";
  }
  return {};
}

} // namespace synthplan
