#include "rows/options/search_options.hpp"

#include <limits>

#include <synthplan/text.hpp>

#include "rows/options/board_options.hpp" // plain_number, hertz_text
#include "rows/text/numbers.hpp"
#include "rows/text/quote.hpp"

namespace synthplan {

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
    const range_value pfd = range_of(*values.pfd_range, 3, 12);
    if (pfd.fault == fixed_point_fault::too_many_digits) {
      return fail("--pfd-range has too many digits, the most is 999999999999.999 Hz: " +
                  quoted(*values.pfd_range));
    }
    if (pfd.fault != fixed_point_fault::none) {
      return fail("--pfd-range is not MIN:MAX, two frequencies in Hz up to 3 decimals: " +
                  quoted(*values.pfd_range));
    }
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

} // namespace synthplan
