/*
 * Turns the texts of the search options into one search on a board, and a frequency or a search's
 * reason back into text. search_options_of first refuses options given without the nearest rule,
 * then reads them one at a time and stops at the first fault, so the caller gets a chosen search,
 * an error, or neither where no option was given. Ranges are split at the colon and both sides
 * read as scaled integers, so bounds are compared without rounding.
 */
#include "rows/search_options.hpp"

#include <limits>

#include <synthplan/text.hpp>

#include "rows/board_options.hpp" // plain_number, hertz_text
#include "rows/quote.hpp"

namespace synthplan {

// Splits at the first colon; a second one stays in the right side, where fixed_point refuses it as
// a byte that is no digit. With 3 decimals, "1.5:20" gives low 1500 and high 20000. Whether low is
// above high is left to the caller.
range_value range_of(std::string_view text, int decimals, int integer_digits) {
  range_value range;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    range.fault = fixed_point_fault::not_a_number;
    return range;
  }
  const fixed_point_number low =
      fixed_point(text.substr(0, colon), decimals, integer_digits, false);
  const fixed_point_number high =
      fixed_point(text.substr(colon + 1), decimals, integer_digits, false);
  // Where both sides are wrong, the left one's fault is told. A faulty side has units 0, so fault
  // must be looked at before the bounds.
  range.fault = low.fault != fixed_point_fault::none ? low.fault : high.fault;
  range.low = low.units;
  range.high = high.units;
  return range;
}

namespace {

// A range of whole numbers from least to most, named as option: its
// bounds, or the message of what is wrong.
struct whole_range {
  std::int64_t low = 0, high = 0;
  std::string error;
};

whole_range whole_range_of(std::string_view option, std::string_view text, std::int64_t least,
                           std::int64_t most) {
  // Ten digits hold the most, 2147483647; more are past every bound.
  const range_value read = range_of(text, 0, 10);
  const std::string bounds = std::to_string(least) + " to " + std::to_string(most);
  whole_range range;
  // Testing low against least and high against most is enough: in 5:0 with least 1 neither test
  // fails, but low is above high and the last branch tells it. Too many digits count as out of
  // range, not as malformed text.
  if (read.fault == fixed_point_fault::too_many_digits ||
      (read.fault == fixed_point_fault::none && (read.low < least || read.high > most))) {
    range.error = std::string(option) + " reaches outside " + bounds + ": " + quoted(text);
  } else if (read.fault != fixed_point_fault::none) {
    range.error =
        std::string(option) + " is not A:B, two whole numbers from " + bounds + ": " + quoted(text);
  } else if (read.low > read.high) {
    range.error = std::string(option) + " has A above B: " + quoted(text);
  }
  range.low = read.low;
  range.high = read.high;
  return range;
}

// The reason's numbers as the user wrote them: up to six decimals, the
// trailing zeros left out.
std::string short_decimal(double value) {
  char text[fixed6_max];
  std::string written(text, write_fixed6(text, value));
  // The loop stops at the point, so the whole part keeps its zeros: 100.000000 becomes "100." and
  // then "100", and -60.500000 becomes "-60.5".
  while (written.back() == '0') {
    written.pop_back();
  }
  if (written.back() == '.') {
    written.pop_back();
  }
  return written;
}

} // namespace

search_choice search_options_of(const search_option_values& values, const board& b, bool nearest,
                                std::string_view nearest_options) {
  search_choice choice;
  if (!values.any()) {
    return choice;
  }
  const auto fail = [&choice](std::string message) {
    choice.error = std::move(message);
    choice.chosen.reset();
    return choice;
  };
  // value is a reference so that its address can be compared with that of values.alternatives
  // below; a copy would never match, and the message would name the wrong options.
  const struct {
    const std::optional<std::string_view>& value;
    std::string_view name;
  } given[] = {{values.r1_range, "--r1-range"},
               {values.ndiv_range, "--ndiv-range"},
               {values.pfd_range, "--pfd-range"},
               {values.alternatives, "--alternatives"}};
  for (const auto& option : given) {
    if (option.value && !nearest) {
      return fail(
          std::string(option.name) + " searches the nearest rule's settings: give " +
          std::string(&option.value == &values.alternatives ? "--nearest" : nearest_options));
    }
  }
  search s{b.r1, b.r1};
  if (values.r1_range) {
    const whole_range r1 =
        whole_range_of("--r1-range", *values.r1_range, board_limits::r1_min, board_limits::r1_max);
    if (!r1.error.empty()) {
      return fail(r1.error);
    }
    s.r1_low = static_cast<std::int32_t>(r1.low);
    s.r1_high = static_cast<std::int32_t>(r1.high);
    // Of the board's other values only the floor of the divider choice
    // bounds r1, from above: the top of the range tells.
    board top = b;
    top.r1 = s.r1_high;
    if (!board_check(top)) {
      return fail("--r1-range reaches r1 " + std::to_string(s.r1_high) +
                  ", and r1 must stay below --base, " + std::to_string(b.ddsbase) +
                  " Hz: " + quoted(*values.r1_range));
    }
    choice.r1_column = true;
  }
  if (values.ndiv_range) {
    const whole_range ndiv = whole_range_of("--ndiv-range", *values.ndiv_range, 1,
                                            std::numeric_limits<std::int32_t>::max());
    if (!ndiv.error.empty()) {
      return fail(ndiv.error);
    }
    s.ndiv_low = static_cast<std::int32_t>(ndiv.low);
    s.ndiv_high = static_cast<std::int32_t>(ndiv.high);
  }
  if (values.pfd_range) {
    // Three decimals make the units millihertz, and 12 + 3 digits stay within the 18 that
    // fixed_point allows.
    const range_value pfd = range_of(*values.pfd_range, 3, 12);
    if (pfd.fault == fixed_point_fault::too_many_digits) {
      return fail("--pfd-range has too many digits, the most is 999999999999.999 Hz: " +
                  quoted(*values.pfd_range));
    }
    if (pfd.fault != fixed_point_fault::none) {
      return fail("--pfd-range is not MIN:MAX, two frequencies in Hz up to 3 decimals: " +
                  quoted(*values.pfd_range));
    }
    // No sign is read, so this catches a MIN of exactly 0. MAX needs no such test, since the next
    // check holds it at or above MIN.
    if (pfd.low <= 0) {
      return fail("--pfd-range has a MIN that is not above 0: " + quoted(*values.pfd_range));
    }
    if (pfd.low > pfd.high) {
      return fail("--pfd-range has MIN above MAX: " + quoted(*values.pfd_range));
    }
    s.pfd = pfd_range{pfd.low, pfd.high};
  }
  if (values.alternatives) {
    const std::optional<std::int64_t> k = plain_number(*values.alternatives);
    if (!k || *k < 1 || *k > static_cast<std::int64_t>(search_plans_max)) {
      return fail("--alternatives is not a number of settings from 1 to " +
                  std::to_string(search_plans_max) + ": " + quoted(*values.alternatives));
    }
    choice.alternatives = static_cast<std::size_t>(*k);
  }
  choice.chosen = s;
  return choice;
}

std::string pfd_text(const board& b, std::int32_t r1, std::int64_t ftw) {
  // In microhertz: M * ftw * 1000 / (2^32 * r1), the numerator below 2^84
  // and the quotient below 2^64.
  const detail::u256 made =
      detail::times(detail::times(detail::to_u256(static_cast<std::uint64_t>(b.ddsclk_millihertz)),
                                  static_cast<std::uint64_t>(ftw)),
                    1000);
  // The factor 1000 takes millihertz to microhertz, and the lowest limb holds the whole quotient.
  // With a clock of 1000000000 mHz, ftw 2^31 and r1 4, micro is 125000000000, written
  // 125000.000000. r1 is widened before the shift, which 32 bits could not hold.
  const std::uint64_t micro =
      detail::divide_nearest(made, detail::to_u256(static_cast<std::uint64_t>(r1) << 32)).limb[0];
  // Adding 1000000 and dropping the leading 1 keeps the fraction's zeros: a remainder of 42
  // becomes 1000042, then "000042".
  const std::string fraction = std::to_string(1'000'000 + micro % 1'000'000);
  return std::to_string(micro / 1'000'000) + "." + fraction.substr(1);
}

std::string search_reason_text(search_reason reason, const search& s) {
  switch (reason) {
  case search_reason::kept:
    return {};
  case search_reason::not_in_band:
    return "no setting puts the DDS in band";
  case search_reason::ndiv_range:
    return "no in-band setting has ndiv in " + std::to_string(s.ndiv_low) + " to " +
           std::to_string(s.ndiv_high);
  case search_reason::pfd_range:
    // A limit that s does not hold is written as 0, so an empty optional is never read.
    return "no setting in band and range has a PFD in " +
           hertz_text(s.pfd ? s.pfd->low_millihertz : 0) + " to " +
           hertz_text(s.pfd ? s.pfd->high_millihertz : 0) + " Hz";
  case search_reason::spur_limit:
    return "every setting left has an in-loop spur above " +
           short_decimal(s.loop_spur ? s.loop_spur->max_dbc : 0) + " dBc";
  case search_reason::alias_limit:
    return "every setting left has a harmonic alias within " +
           short_decimal(s.aliases ? s.aliases->min_offset_hz : 0) + " Hz";
  }
  return {};
}

} // namespace synthplan
