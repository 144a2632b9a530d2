#ifndef SYNTHPLAN_ROWS_OPTIONS_HOP_SET_HPP
#define SYNTHPLAN_ROWS_OPTIONS_HOP_SET_HPP

// A hop set's bounds, as every front says them: its most values
// (hop_values_max, which the library's table is made for) and each value's
// range on a board.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>

namespace synthplan {

// The most frequencies a hop set holds, as messages write it: "1048576".
std::string hop_values_max_text();

// The highest value a hop set takes, 2147483647 Hz, in microhertz.
inline constexpr std::int64_t hop_value_most_microhertz = std::int64_t{2'147'483'647} * 1'000'000;

// A hop set's value read from its text: hertz with up to six decimals, a
// "-" where below 0, as microhertz (any value below 0 Hz as -1, which no
// board plans); or the message of why not, naming it as name and showing
// it as shown: "NAME is not hertz in digits with up to 6 decimals: SHOWN",
// "NAME has more than 6 decimals: SHOWN" or "NAME is above 2147483647 Hz".
struct hop_value {
  std::int64_t microhertz = 0;
  std::string error;
};
hop_value hop_value_of(std::string_view text, std::string_view name, std::string_view shown);

// Why count values (microhertz) make no hop set on b, naming the first
// value at fault as NAME[i]: "a hop table holds 1 to 1048576 frequencies",
// "no plan exists below N Hz: NAME[i]" or "NAME[i] is above 2147483647
// Hz"; "" where they make one.
std::string hop_set_fault(const board& b, const std::int64_t* values, std::size_t count,
                          std::string_view name);

} // namespace synthplan

#endif
