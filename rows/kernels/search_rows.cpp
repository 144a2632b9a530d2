#include "rows/kernels/search_rows.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rows/kernels/search_doubles.hpp"

namespace synthplan {

namespace {

using detail::round_shift;

// More dividers than this in a row, and it is searched exactly.
constexpr std::size_t dividers_max = std::size_t{1} << 20;

// The errors of dividers first to last with K / M = target and step n *
// word_step_hz into error; returns the least. A word held at the band's
// edge is its divider's other word, or no word the rule weighs.
double span_errors(double target, double word_step_hz, std::int64_t first, std::int64_t last,
                   double word_first, double word_last, double* error) {
  constexpr double none = std::numeric_limits<double>::infinity();
  double least = none;
  std::int64_t n = first;
#if defined(__SSE2__)
  const __m128d x = _mm_set1_pd(target), shift = _mm_set1_pd(round_shift);
  const __m128d low = _mm_set1_pd(word_first), high = _mm_set1_pd(word_last);
  const __m128d sign = _mm_set1_pd(-0.0), step = _mm_set1_pd(word_step_hz), two = _mm_set1_pd(2);
  __m128d dividers = _mm_set_pd(static_cast<double>(n + 1), static_cast<double>(n));
  __m128d least_pair = _mm_set1_pd(none);
  for (; n + 2 <= last + 1; n += 2) {
    const __m128d t = _mm_div_pd(x, dividers);
    __m128d w = _mm_sub_pd(_mm_add_pd(t, shift), shift);
    w = _mm_min_pd(_mm_max_pd(w, low), high);
    const __m128d e = _mm_mul_pd(_mm_andnot_pd(sign, _mm_sub_pd(w, t)), _mm_mul_pd(step, dividers));
    _mm_storeu_pd(error, e);
    error += 2;
    least_pair = _mm_min_pd(least_pair, e);
    dividers = _mm_add_pd(dividers, two);
  }
  double lanes[2];
  _mm_storeu_pd(lanes, least_pair);
  least = std::min(lanes[0], lanes[1]);
#endif
  for (; n <= last; ++n) {
    const double divider = static_cast<double>(n);
    const double t = target / divider;
    const double w = std::min(std::max((t + round_shift) - round_shift, word_first), word_last);
    *error = std::fabs(w - t) * (word_step_hz * divider);
    least = std::min(least, *error++);
  }
  return least;
}

} // namespace

search_rows::search_rows(const planner& board_planner, const search& s)
    : board_planner_(board_planner), search_(s), in_doubles_(detail::r1_range_alone(s)) {
  // ftwbase, and so the words in band, are the board's alone.
  words_ = detail::nearest_words(board_planner.board_of(),
                                 board_planner.plan_of(lowest_desired)->ftwbase);
  in_doubles_ = in_doubles_ && words_.first <= words_.last;
}

bool search_rows::choose(std::int32_t desired, choice& out) {
  const board& b = board_planner_.board_of();
  const auto m_double = static_cast<double>(b.ddsclk_millihertz);
  spans_.clear();
  std::size_t count = 0;
  double least_step_hz = std::numeric_limits<double>::infinity();
  // K of each r1, from one r1 to the next with no division.
  detail::search_targets targets(b, desired, search_.r1_low);
  for (std::int32_t r1 = search_.r1_low; r1 <= search_.r1_high; ++r1, targets.next()) {
    const detail::nearest_target& target = targets.target;
    board with_r1 = b;
    with_r1.r1 = r1;
    const detail::divider_span dividers =
        detail::nearest_dividers(with_r1, desired, target.quotient, words_);
    if (dividers.first > dividers.last) {
      continue;
    }
    // One word's step at divider n is n * M / (2^32 * 1000 * r1) Hz.
    const double word_step_hz = m_double / (static_cast<double>(r1) * 4294967296000.0);
    spans_.push_back(
        {r1, dividers.first, dividers.last,
         static_cast<double>(target.quotient) + static_cast<double>(target.remainder) / m_double,
         word_step_hz, count});
    count += static_cast<std::size_t>(dividers.last - dividers.first + 1);
    least_step_hz = std::min(least_step_hz, word_step_hz * static_cast<double>(dividers.first));
    if (count > dividers_max) {
      return false;
    }
  }
  if (count == 0) {
    return false; // none in band: the exact search says why
  }
  error_hz_.resize(count);
  double least = std::numeric_limits<double>::infinity();
  for (const span& s : spans_) {
    least = std::min(least, span_errors(s.target, s.word_step_hz, s.first, s.last,
                                        static_cast<double>(words_.first),
                                        static_cast<double>(words_.last), error_hz_.data() + s.at));
  }
  if (!(least < detail::sure_share * least_step_hz)) {
    return false;
  }
  detail::search_setting best;
  std::size_t in_span = 0;
  detail::each_within(
      error_hz_.data(), count, least + 2 * static_cast<double>(desired) * detail::error_share,
      [&](std::size_t at) {
        while (at >= spans_[in_span].at + static_cast<std::size_t>(spans_[in_span].last -
                                                                   spans_[in_span].first + 1)) {
          ++in_span; // the indices come in order
        }
        const span& s = spans_[in_span];
        detail::weigh_exactly(b, desired, s.r1, s.first + static_cast<std::int64_t>(at - s.at),
                              words_, best);
      });
  if (best.r1 == 0) {
    return false;
  }
  out = detail::choice_of(b, desired, best);
  return true;
}

choice search_rows::plan_of(std::int32_t desired) {
  choice chosen{};
  if (in_doubles_ && choose(desired, chosen)) {
    return chosen;
  }
  return *search_plan(board_planner_.board_of(), desired, search_);
}

} // namespace synthplan
