/*
 * Reads the texts of the search's options into a search, or into one message about the first that
 * is wrong. search_options_of refuses options that lack the nearest rule, has search_ranges_of
 * read the three ranges without regard to a board, then fits r1 to the board and reads the number
 * of alternatives. The checks run in a fixed order and the first to fail ends the reading, so the
 * order decides which of several faults is told.
 */
#include "rows/options/search_options.hpp"

#include <limits>

#include <synthplan/text.hpp>

#include "rows/options/board_options.hpp" // plain_number, hertz_text
#include "rows/text/numbers.hpp"
#include "rows/text/quote.hpp"

namespace synthplan {

std::string r1_above_base(std::string_view range_name, std::int32_t r1_high,
                          std::string_view base_name, std::int32_t base) {
  return std::string(range_name) + " reaches r1 " + std::to_string(r1_high) +
         ", and r1 must stay below " + std::string(base_name) + ", " + std::to_string(base) + " Hz";
}

namespace {

// A range of whole numbers from least to most: its bounds, or the message
// of what is wrong, naming it as option and showing its value as shown.
struct whole_range {
  // Filled in even when error is set, so error has to be looked at before the ends are used.
  std::int64_t low = 0, high = 0;
  std::string error;
};

whole_range whole_range_of(std::string_view option, std::string_view text, std::string_view shown,
                           const search_range_names& names, std::int64_t least, std::int64_t most) {
  // Ten digits hold the most, 2147483647; more are past every bound.
  const range_value read = range_of(text, 0, 10);
  const std::string bounds = std::to_string(least) + " to " + std::to_string(most);
  const std::string head = std::string(option) + " ";
  whole_range range;
  // Too many digits count as outside the bounds, not as a malformed range. Low is held only
  // against least and high only against most: for r1, 0:5 is refused here, while 70000:5 gets
  // through and is refused below as A above B. Together the tests leave least <= low <= high <=
  // most.
  if (read.fault == fixed_point_fault::too_many_digits ||
      (read.fault == fixed_point_fault::none && (read.low < least || read.high > most))) {
    range.error = head + "reaches outside " + bounds + ": " + std::string(shown);
  } else if (read.fault != fixed_point_fault::none) {
    range.error = head + "is not " + std::string(names.low) + ":" + std::string(names.high) +
                  ", two whole numbers from " + bounds + ": " + std::string(shown);
  } else if (read.low > read.high) {
    range.error = head + "has " + std::string(names.low) + " above " + std::string(names.high) +
                  ": " + std::string(shown);
  }
  range.low = read.low;
  range.high = read.high;
  return range;
}

} // namespace

search_ranges search_ranges_of(const search_option_values& values, const search_range_names& names,
                               const search_range_shown& shown) {
  search_ranges ranges;
  // Returns a copy of ranges with the ends read so far still in chosen: a bad ndiv range after a
  // good r1 range leaves r1_low and r1_high set beside the error. Callers must test error first.
  const auto fail = [&ranges](std::string message) {
    ranges.error = std::move(message);
    return ranges;
  };
  const auto shown_of = [](const std::optional<std::string_view>& given, std::string_view text) {
    return given ? std::string(*given) : quoted(text);
  };
  search& s = ranges.chosen;
  if (values.r1_range) {
    const whole_range r1 =
        whole_range_of(names.r1_range, *values.r1_range, shown_of(shown.r1_range, *values.r1_range),
                       names, board_limits::r1_min, board_limits::r1_max);
    if (!r1.error.empty()) {
      return fail(r1.error);
    }
    s.r1_low = static_cast<std::int32_t>(r1.low);
    s.r1_high = static_cast<std::int32_t>(r1.high);
  }
  if (values.ndiv_range) {
    const whole_range ndiv = whole_range_of(names.ndiv_range, *values.ndiv_range,
                                            shown_of(shown.ndiv_range, *values.ndiv_range), names,
                                            1, std::numeric_limits<std::int32_t>::max());
    if (!ndiv.error.empty()) {
      return fail(ndiv.error);
    }
    // Neither cast can lose anything, since the upper bound passed above is the largest int32
    // itself.
    s.ndiv_low = static_cast<std::int32_t>(ndiv.low);
    s.ndiv_high = static_cast<std::int32_t>(ndiv.high);
  }
  if (values.pfd_range) {
    // With three decimals the ends come back as whole thousandths of a hertz: 25:30.5 is read as
    // 25000 and 30500. Comparing them is therefore exact.
    const range_value pfd = range_of(*values.pfd_range, 3, 12);
    const std::string head = std::string(names.pfd_range) + " ";
    const std::string tail = ": " + shown_of(shown.pfd_range, *values.pfd_range);
    if (pfd.fault == fixed_point_fault::too_many_digits) {
      return fail(head + "has too many digits, the most is 999999999999.999 Hz" + tail);
    }
    if (pfd.fault != fixed_point_fault::none) {
      return fail(head + "is not " + std::string(names.pfd_form) + tail);
    }
    // Testing the low end is enough: the next check keeps high from being below low, so both end
    // up above 0.
    if (pfd.low <= 0) {
      return fail(head + "has a " + std::string(names.pfd_low) + " that is not above 0" + tail);
    }
    if (pfd.low > pfd.high) {
      return fail(head + "has " + std::string(names.pfd_low) + " above " +
                  std::string(names.pfd_high) + tail);
    }
    s.pfd = pfd_range{pfd.low, pfd.high};
  }
  return ranges;
}

search_choice search_options_of(const search_option_values& values, const board& b, bool nearest,
                                std::string_view nearest_options) {
  search_choice choice;
  // An empty chosen with an empty error is how the caller learns that no search was asked for.
  if (!values.any()) {
    return choice;
  }
  // An error leaves no search in chosen, but r1_column may already be true when it is the
  // alternatives that fail.
  const auto fail = [&choice](std::string message) {
    choice.error = std::move(message);
    choice.chosen.reset();
    return choice;
  };
  // The value members are references to the fields of values, not copies. The loop below relies on
  // that when it compares addresses to tell the alternatives from the ranges.
  const struct {
    const std::optional<std::string_view>& value;
    std::string_view name;
  } given[] = {{values.r1_range, "--r1-range"},
               {values.ndiv_range, "--ndiv-range"},
               {values.pfd_range, "--pfd-range"},
               {values.alternatives, "--alternatives"}};
  for (const auto& option : given) {
    // Alternatives belong to the nearest rule alone, so their message says --nearest whatever
    // nearest_options holds; the ranges' messages use the caller's words.
    if (option.value && !nearest) {
      return fail(
          std::string(option.name) + " searches the nearest rule's settings: give " +
          std::string(&option.value == &values.alternatives ? "--nearest" : nearest_options));
    }
  }
  const search_ranges ranges = search_ranges_of(values);
  if (!ranges.error.empty()) {
    return fail(ranges.error);
  }
  search s = ranges.chosen;
  if (values.r1_range) {
    // Of the board's other values only the floor of the divider choice
    // bounds r1, from above: the top of the range tells.
    board top = b;
    // Since b itself passes board_check and only r1 is changed, a refusal can come only from the
    // new r1, which is why the message can blame the range.
    top.r1 = s.r1_high;
    if (!board_check(top)) {
      return fail(r1_above_base("--r1-range", s.r1_high, "--base", b.ddsbase) + ": " +
                  quoted(*values.r1_range));
    }
    choice.r1_column = true;
  } else {
    // Replaces the 0:0 that search_ranges_of leaves without an r1 range, so the search stays on
    // the r1 the board has.
    s.r1_low = s.r1_high = b.r1;
  }
  if (values.alternatives) {
    const std::optional<std::int64_t> k = plain_number(*values.alternatives);
    if (!k || *k < 1 || *k > static_cast<std::int64_t>(search_plans_max)) {
      return fail("--alternatives is not a number of settings from 1 to " +
                  std::to_string(search_plans_max) + ": " + quoted(*values.alternatives));
    }
    // k is at least 1 here, so 0 stays free to mean that no alternatives were asked for.
    choice.alternatives = static_cast<std::size_t>(*k);
  }
  // Set last, once nothing can fail any more. With only --alternatives given, this is still a
  // search: the board's r1 and the default ndiv and pfd.
  choice.chosen = s;
  return choice;
}

} // namespace synthplan
