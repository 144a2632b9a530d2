#include "rows/search_band.hpp"

#include <limits>

namespace synthplan {

namespace {

// Whether the best of each r1 is its nearest setting: no limit but the r1
// range, the default ndiv range, the best alone, and each r1's nearest band
// able to start at from.
bool carried_search(const board& b, const search& s, std::size_t alternatives, std::int64_t from) {
  board smallest = b; // the smallest r1 has the highest lowest
  smallest.r1 = s.r1_low;
  return alternatives == 0 && !s.pfd && !s.loop_spur && s.ndiv_low == 1 &&
         s.ndiv_high == std::numeric_limits<std::int32_t>::max() &&
         from >= lowest_desired_of(smallest);
}

} // namespace

search_band::search_band(const planner& plans, const search& s, std::size_t alternatives,
                         std::int64_t from, std::int64_t step)
    : plans_(plans), search_(s), alternatives_(alternatives), desired_(from), step_(step) {
  if (!carried_search(plans.board_of(), s, alternatives, from)) {
    return;
  }
  bands_.reserve(static_cast<std::size_t>(s.r1_high - s.r1_low + 1));
  for (std::int32_t r1 = s.r1_low; r1 <= s.r1_high; ++r1) {
    board with_r1 = plans.board_of();
    with_r1.r1 = r1;
    bands_.emplace_back(planner_for(with_r1), from, step);
  }
}

std::size_t search_band::next(choice* out) {
  const board& b = plans_.board_of();
  const auto desired = static_cast<std::int32_t>(desired_);
  desired_ += step_;
  if (bands_.empty()) {
    if (alternatives_ == 0) {
      *out = *search_plan(b, desired, search_);
      return 1;
    }
    return search_plans(b, desired, search_, out, alternatives_);
  }
  // Each r1's nearest, and the best of them: an error |M n w - K_r1|, K_r1 =
  // desired * r1 * 1000 * 2^32, below 2^73 (search_setting's bound).
  const auto m = static_cast<std::uint64_t>(b.ddsclk_millihertz);
  const std::uint64_t desired_k = static_cast<std::uint64_t>(desired) * 1000;
  detail::search_setting best;
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    const detail::nearest_setting found = bands_[i].next_setting();
    if (!found.found) {
      continue;
    }
    const std::int32_t r1 = search_.r1_low + static_cast<std::int32_t>(i);
    // n * w < 2^31 * 2^32; K_r1 = desired * 1000 * r1 * 2^32, below 2^105.
    const detail::wide made = detail::times(m, static_cast<std::uint64_t>(found.ndiv) *
                                                   static_cast<std::uint64_t>(found.ftw));
    const detail::wide wanted{(desired_k * static_cast<std::uint64_t>(r1)) >> 32,
                              (desired_k * static_cast<std::uint64_t>(r1)) << 32};
    const detail::wide error =
        detail::is_less(made, wanted) ? detail::minus(wanted, made) : detail::minus(made, wanted);
    const detail::search_setting candidate{r1, found.ndiv, found.ftw, error};
    if (best.r1 == 0 || detail::ranks_before(candidate, best)) {
      best = candidate;
    }
  }
  if (best.r1 == 0) {
    *out = choice{b.r1, *plans_.plan_of(desired), search_reason::not_in_band};
    return 1;
  }
  *out = detail::choice_of(b, desired, best);
  return 1;
}

} // namespace synthplan
