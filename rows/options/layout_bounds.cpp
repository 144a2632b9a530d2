/*
 * Narrows a rule's search to the dividers a register layout can hold, or says why none is left. A
 * choosing rule with no search is first given one at the board's r1 if the layout cannot hold all
 * the ndiv the band may call for, and then goes through the same narrowing as a search that was
 * asked for. A search with choosing false is returned as it came.
 */
#include "rows/options/layout_bounds.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace synthplan {

layout_bound bound_by_layout(const board& b, const board_layout& layout,
                             std::optional<search> searched, bool choosing,
                             std::int64_t desired_low, std::int64_t desired_high) {
  const counter_range r1 = fitting_range(layout, load_value::r1);
  const counter_range ndiv = fitting_range(layout, load_value::ndiv);
  const auto range_text = [](const counter_range& r) {
    return std::to_string(std::max<std::int64_t>(r.low, 0)) + " to " + std::to_string(r.high);
  };
  if (!searched && choosing) {
    // The ndiv an in-band plan of the board may take at its r1: from the
    // lowest output over the band's high edge to the highest over its low
    // edge, a divider either way for the rounding.
    const band_edges edges = band_edges_hz(b);
    // With r1 100, a lowest output of 100 MHz and a high edge of 200 MHz this is 100 * 100 / 200 -
    // 1 = 49. An edge of 0 would divide by zero, so it leaves that bound fully open instead.
    const std::int64_t reach_low =
        edges.high > 0 ? std::max<std::int64_t>(1, desired_low * b.r1 / edges.high - 1) : 1;
    const std::int64_t reach_high = edges.low > 0 ? desired_high * b.r1 / edges.low + 1
                                                  : std::numeric_limits<std::int32_t>::max();
    // A layout that covers the whole reach leaves searched empty, and only the check of the
    // board's r1 at the end applies.
    if (ndiv.low > reach_low || ndiv.high < reach_high) {
      searched = search{b.r1, b.r1};
    }
  }
  if (searched && choosing) {
    search& s = *searched;
    const std::int64_t r1_low = std::max<std::int64_t>(s.r1_low, r1.low);
    const std::int64_t r1_high = std::min<std::int64_t>(s.r1_high, r1.high);
    if (r1_low > r1_high) {
      return {std::nullopt, "the layout's fields and limits take r1 " + range_text(r1) +
                                ", and the search's r1 " +
                                (s.r1_low == s.r1_high ? "is " + std::to_string(s.r1_low)
                                                       : "runs " + std::to_string(s.r1_low) +
                                                             " to " + std::to_string(s.r1_high))};
    }
    const std::int64_t ndiv_low = std::max<std::int64_t>(s.ndiv_low, ndiv.low);
    const std::int64_t ndiv_high = std::min<std::int64_t>(s.ndiv_high, ndiv.high);
    if (ndiv_low > ndiv_high) {
      return {std::nullopt, "the layout's fields and limits take ndiv " + range_text(ndiv) +
                                ", and the search weighs ndiv " + std::to_string(s.ndiv_low) +
                                " to " + std::to_string(s.ndiv_high)};
    }
    // The casts lose nothing, as each end lies between the search's own 32-bit ends. pfd passes
    // through unchanged.
    s = search{static_cast<std::int32_t>(r1_low), static_cast<std::int32_t>(r1_high),
               static_cast<std::int32_t>(ndiv_low), static_cast<std::int32_t>(ndiv_high), s.pfd};
  }
  // The board's own r1, which every plan but a searched one is made at.
  if (!searched && (b.r1 < r1.low || b.r1 > r1.high)) {
    return {std::nullopt, "the board's r1 " + std::to_string(b.r1) +
                              " does not fit the layout, which takes r1 " + range_text(r1)};
  }
  return {searched, {}};
}

} // namespace synthplan
