#ifndef SYNTHPLAN_ROWS_KERNELS_SEARCH_COST_HPP
#define SYNTHPLAN_ROWS_KERNELS_SEARCH_COST_HPP

// About how many settings a search weighs, before it runs: what the sweep
// tells of a long run and the page bounds its searches by. An estimate in
// doubles, not part of any plan.
#include <cstdint>

#include <synthplan/board.hpp>
#include <synthplan/search.hpp>

namespace synthplan {

// The settings the nearest rule weighs for desired over search s on board
// b: at each r1 of its range the dividers that put the DDS in band,
// desired * r1 / low - desired * r1 / high for the band's edges low and
// high in hertz, at most the rule's window of 65,536 (the whole window
// where low is 0 or below). The search weighs them whatever its ndiv
// range, which only keeps some. In closed form over the r1 range, the
// count growing with r1 until the window holds it: a list asks it of
// every row, beside a search of a microsecond.
constexpr double search_settings_of(const board& b, const search& s, double desired) {
  constexpr double window = 65536;
  if (s.r1_high < s.r1_low) {
    return 0;
  }
  const band_edges edges = band_edges_hz(b);
  const double r1_low = s.r1_low, r1_high = s.r1_high, r1s = r1_high - r1_low + 1;
  if (edges.low <= 0) {
    return r1s * window;
  }
  // per_r1 * r1 dividers at r1, up to the window from r1 = window / per_r1.
  const double per_r1 =
      desired / static_cast<double>(edges.low) - desired / static_cast<double>(edges.high);
  if (!(per_r1 > 0)) {
    return r1s;
  }
  const double full_from = window / per_r1;
  const double top =
      full_from < r1_high ? static_cast<double>(static_cast<std::int64_t>(full_from)) : r1_high;
  double total = r1s; // each r1's last divider, whole
  if (top >= r1_low) {
    total += per_r1 * (top + r1_low) * (top - r1_low + 1) / 2 + window * (r1_high - top);
  } else {
    total += window * r1s;
  }
  return total;
}

// The settings a hop table of count values from low_hz to high_hz weighs
// at most: at each r1 from r1_low to r1_high the candidate dividers,
// r1 * (low_hz / low - high_hz / high) + 4 for the band's edges (the
// board's floor, ddsbase, where the low edge is 0 or below), each over up
// to count values.
constexpr double hop_settings_of(const board& b, std::int32_t r1_low, std::int32_t r1_high,
                                 double low_hz, double high_hz, double count) {
  if (r1_high < r1_low) {
    return 0;
  }
  const band_edges edges = band_edges_hz(b);
  const double bottom = edges.low > 0 ? static_cast<double>(edges.low) : b.ddsbase;
  if (edges.high <= 0 || bottom <= 0) {
    return 0;
  }
  const double per_r1 = low_hz / bottom - high_hz / static_cast<double>(edges.high);
  const double r1s = static_cast<double>(r1_high) - r1_low + 1;
  const double growing =
      per_r1 > 0 ? per_r1 * (static_cast<double>(r1_low) + r1_high) * r1s / 2 : 0;
  return (growing + 4 * r1s) * count;
}

} // namespace synthplan

#endif
