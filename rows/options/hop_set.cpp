/*
 * Turns the text of one hop value into microhertz or a message, and checks a whole array of such
 * values against a board. Text is judged without a board, so a value below 0 Hz passes the first
 * step as -1 and is left for the second to refuse as below the board's lowest. The array check
 * stops at the first value out of range.
 */
#include "rows/options/hop_set.hpp"

#include "rows/options/board_options.hpp"
#include "rows/text/fixed_point.hpp"

namespace synthplan {

std::string hop_values_max_text() { return std::to_string(hop_values_max); }

hop_value hop_value_of(std::string_view text, std::string_view name, std::string_view shown) {
  const fixed_point_number read = fixed_point(text, 6, 10, true);
  hop_value value;
  const std::string head(name);
  const std::string above = head + " is above 2147483647 Hz";
  switch (read.fault) {
  case fixed_point_fault::not_a_number:
    value.error = head + " is not hertz in digits with up to 6 decimals: " + std::string(shown);
    return value;
  case fixed_point_fault::too_many_decimals:
    value.error = head + " has more than 6 decimals: " + std::string(shown);
    return value;
  case fixed_point_fault::too_many_digits:
    // A value below 0 by any amount is below every board's lowest.
    if (text.front() == '-') {
      value.microhertz = -1;
    } else {
      value.error = above;
    }
    return value;
  case fixed_point_fault::none:
    break;
  }
  if (read.units > hop_value_most_microhertz) {
    value.error = above;
  }
  // Values below 0 collapse to -1: "-0.5" reads as -500000 units and is kept as -1.
  value.microhertz = read.units < 0 ? -1 : read.units;
  return value;
}

std::string hop_set_fault(const board& b, const std::int64_t* values, std::size_t count,
                          std::string_view name) {
  if (count == 0 || count > hop_values_max) {
    return "a hop table holds 1 to " + hop_values_max_text() + " frequencies";
  }
  // Widened to 64 bits before scaling, since hertz times 1000000 passes 32 bits from 2148 Hz up.
  const std::int64_t lowest = std::int64_t{lowest_desired_of(b)} * 1'000'000;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string value = std::string(name) + "[" + std::to_string(i) + "]";
    if (values[i] < lowest) {
      return no_plan_below(b) + ": " + value;
    }
    if (values[i] > hop_value_most_microhertz) {
      return value + " is above 2147483647 Hz";
    }
  }
  return {};
}

} // namespace synthplan
