#include "rows/options/hop_set.hpp"

#include "rows/options/board_options.hpp"

namespace synthplan {

std::string hop_values_max_text() { return std::to_string(hop_values_max); }

std::string hop_set_fault(const board& b, const std::int64_t* values, std::size_t count,
                          std::string_view name) {
  if (count == 0 || count > hop_values_max) {
    return "a hop table holds 1 to " + hop_values_max_text() + " frequencies";
  }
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
