#ifndef SYNTHPLAN_ROWS_SEARCH_DOUBLES_HPP
#define SYNTHPLAN_ROWS_SEARCH_DOUBLES_HPP

// What the search's band and list kernels share: settings weighed first in
// doubles, then the few the doubles cannot tell apart weighed exactly.
#include <cstddef>
#include <cstdint>
#include <limits>

#include <synthplan/search.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace synthplan::detail {

// 2^52: t + 2^52 - 2^52 rounds 0 <= t < 2^52 to an integer in doubles.
inline constexpr double round_shift = 4503599627370496.0;

// 2^-47: what a setting's error in doubles may miss the exact error by, as
// a share of desired, with room to spare (each is a few roundings of parts
// in 2^53 of about desired). Every setting within twice that of the least
// is weighed exactly.
inline constexpr double error_share = 1.0 / 140737488355328.0;

// Only a least error below this share of the smallest step (n * C / (2^32
// * 1000 * r1)) is sure to be a word the rule weighs: a word held at the
// band's edge is its divider's other word, half a step away or more.
inline constexpr double sure_share = 0.49;

// weigh(i) of each setting whose error is at most within, two at a time
// where the CPU has SSE2.
template <class Weigh>
void each_within(const double* error, std::size_t count, double within, Weigh&& weigh) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128d bound = _mm_set1_pd(within);
  for (; i + 2 <= count; i += 2) {
    const int close = _mm_movemask_pd(_mm_cmple_pd(_mm_loadu_pd(error + i), bound));
    if ((close & 1) != 0) {
      weigh(i);
    }
    if ((close & 2) != 0) {
      weigh(i + 1);
    }
  }
#endif
  for (; i < count; ++i) {
    if (error[i] <= within) {
      weigh(i);
    }
  }
}

// Weighs divider n with r1 exactly, both words around the exact one in
// words, into best by the search's order.
inline void weigh_exactly(const board& b, std::int32_t desired, std::int32_t r1, std::int64_t n,
                          const word_span& words, search_setting& best) {
  board with_r1 = b;
  with_r1.r1 = r1;
  const nearest_target target = nearest_target_of(with_r1, desired);
  const auto w0 = static_cast<std::int64_t>(target.quotient / static_cast<std::uint64_t>(n));
  for (const std::int64_t w : {w0, w0 + 1}) {
    if (w < words.first || w > words.last) {
      continue;
    }
    const search_setting candidate{r1, n, w, setting_error(with_r1, target, n, w)};
    if (best.r1 == 0 || ranks_before(candidate, best)) {
      best = candidate;
    }
  }
}

// Whether the search weighs nothing but the r1 range, in band: what the
// kernels in doubles take.
constexpr bool r1_range_alone(const search& s) {
  return !s.pfd && !s.loop_spur && !s.aliases && s.ndiv_low == 1 &&
         s.ndiv_high == std::numeric_limits<std::int32_t>::max();
}

} // namespace synthplan::detail

#endif
