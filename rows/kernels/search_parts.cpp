#include "rows/kernels/search_parts.hpp"

namespace synthplan {

std::int32_t search_part_end(const board& b, const search& s, double desired, std::int32_t r1_low,
                             double part_settings) {
  // The count grows with the range's top: the last top within the bound.
  std::int32_t low = r1_low, high = s.r1_high;
  search part = s;
  part.r1_low = r1_low;
  while (low < high) {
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

bool choice_ranks_before(const board& b, std::int32_t desired, const choice& a, const choice& c) {
  const auto setting = [&b, desired](const choice& x) {
    board with_r1 = b;
    with_r1.r1 = x.r1;
    return detail::search_setting{x.r1, x.p.ndiv, x.p.ftw,
                                  detail::setting_error(with_r1,
                                                        detail::nearest_target_of(with_r1, desired),
                                                        x.p.ndiv, x.p.ftw)};
  };
  return detail::ranks_before(setting(a), setting(c));
}

} // namespace synthplan
