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
// b: at each r1 of its range the dividers that put the DDS in band, from
// desired * r1 / high to desired * r1 / low for the band's edges low and
// high in hertz (the whole window where low is 0 or below), within the
// rule's window of 65,536 dividers around the band's centre. The search
// weighs them whatever its ndiv range, which only keeps some. A loop over
// the r1 range, some nanoseconds an r1: nothing beside the search it
// estimates.
constexpr double search_settings_of(const board& b, const search& s, double desired) {
  const band_edges edges = band_edges_hz(b);
  const double low = static_cast<double>(edges.low), high = static_cast<double>(edges.high);
  const double center = 1000.0 * b.ddscenter;
  double total = 0;
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high; ++r1) {
    const double scaled = desired * r1;
    const double nc = center > 0 ? scaled / center : 0;
    double first = nc - 32767 > 1 ? nc - 32767 : 1;
    double last = nc + 32768;
    if (high > 0 && scaled / high > first) {
      first = scaled / high;
    }
    if (low > 0 && scaled / low < last) {
      last = scaled / low;
    }
    if (last >= first) {
      total += last - first + 1;
    }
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
