#include "rows/kernels/residue_pass.hpp"

#include <algorithm>
#include <limits>

#include "rows/kernels/cpu_dispatch.hpp"

namespace synthplan {

SYNTHPLAN_AVX2_COPY void residue_pass(std::size_t count, const std::int32_t* divider,
                                      const std::int32_t* below_base, std::int32_t reached,
                                      std::int32_t* next, std::int32_t& above_key,
                                      std::int32_t& below_key) {
  std::int32_t above = std::numeric_limits<std::int32_t>::max(), below = above;
  for (std::size_t i = 0; i < count; ++i) {
    // Moved on by n where Q has reached it: a mask, which every vector unit
    // has, rather than a choice, which SSE2 has not.
    const std::int32_t now = next[i];
    const std::int32_t key = now + (divider[i] & -static_cast<std::int32_t>(now < reached));
    next[i] = key;
    above = std::min(above, key);
    below = std::min(below, below_base[i] - key);
  }
  above_key = above;
  below_key = below;
}

} // namespace synthplan
