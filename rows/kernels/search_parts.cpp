/*
 * Bisects an r1 range for the end of its next part, judging each candidate end by the cost
 * estimates. The part loops start again one above the r1 returned.
 */
#include "rows/kernels/search_parts.hpp"

namespace synthplan {

std::int32_t search_part_end(const board& b, const search& s, double desired, std::int32_t r1_low,
                             double part_settings) {
  // The count grows with the range's top: the last top within the bound.
  std::int32_t low = r1_low, high = s.r1_high;
  search part = s;
  part.r1_low = r1_low;
  while (low < high) {
    // The midpoint rounds up so that low = mid always advances: from 4 and 5 it tries 5, and
    // either branch ends the loop.
    const std::int32_t mid = low + (high - low + 1) / 2;
    part.r1_high = mid;
    if (search_settings_of(b, part, desired) <= part_settings) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

std::int32_t hop_part_end(const board& b, std::int32_t r1_low, std::int32_t r1_high, double low_hz,
                          double high_hz, double count, double part_settings) {
  // r1_low is returned untested if nothing above it fits, so the caller's loop still moves on.
  std::int32_t low = r1_low, high = r1_high;
  while (low < high) {
    const std::int32_t mid = low + (high - low + 1) / 2;
    if (hop_settings_of(b, r1_low, mid, low_hz, high_hz, count) <= part_settings) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

} // namespace synthplan
