#include "rows/kernels/search_band.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "rows/kernels/search_doubles.hpp"

namespace synthplan {

namespace {

using detail::error_share;
using detail::round_shift;

// Rows a block lists its lattices for: a few hundred divisions per block
// against a few hundred products a row.
constexpr std::int64_t block_rows = 4096;

// More lattices than this, and a row would gain nothing over its own
// search: the rows are searched one by one.
constexpr std::size_t lattices_max = std::size_t{1} << 16;

constexpr std::int64_t window_below = 32'767, window_above = 32'768;

std::int64_t smallest_prime_factor(std::int64_t g) {
  for (std::int64_t p = 2; p * p <= g; ++p) {
    if (g % p == 0) {
      return p;
    }
  }
  return g;
}

// The centre divider of desired on b (0 for a centre of 0), as
// nearest_dividers has it.
std::int64_t centre_divider(const board& b, std::int64_t desired) {
  return b.ddscenter == 0
             ? 0
             : static_cast<std::int64_t>(
                   static_cast<std::uint64_t>(desired) * static_cast<std::uint64_t>(b.r1) /
                   (std::uint64_t{1000} * static_cast<std::uint64_t>(b.ddscenter)));
}

// Each lattice's word nearest desired (t = desired * per, rounded), held
// in band, and its error |w - t| * step into error; returns the least. A
// word held at the band's edge is its lattice's other word (half a step
// away or more) or no word the rule weighs (a step away or more), so a
// least below half a step is a word the rule weighs. Two lattices at a
// time where the CPU has SSE2 (every x86-64), four minima apart so that
// none waits on another.
double lattice_errors(double d, const double* per, const double* step, std::size_t count,
                      double word_first, double word_last, double* error) {
  constexpr double none = std::numeric_limits<double>::infinity();
  std::size_t i = 0;
  double least = none;
#if defined(__SSE2__)
  const __m128d desired = _mm_set1_pd(d), shift = _mm_set1_pd(round_shift);
  const __m128d low = _mm_set1_pd(word_first), high = _mm_set1_pd(word_last);
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d least_a = _mm_set1_pd(none), least_b = least_a;
  const auto pair = [&](std::size_t at) {
    const __m128d t = _mm_mul_pd(desired, _mm_loadu_pd(per + at));
    __m128d w = _mm_sub_pd(_mm_add_pd(t, shift), shift);
    w = _mm_min_pd(_mm_max_pd(w, low), high);
    const __m128d e = _mm_mul_pd(_mm_andnot_pd(sign, _mm_sub_pd(w, t)), _mm_loadu_pd(step + at));
    _mm_storeu_pd(error + at, e);
    return e;
  };
  for (; i + 4 <= count; i += 4) {
    least_a = _mm_min_pd(least_a, pair(i));
    least_b = _mm_min_pd(least_b, pair(i + 2));
  }
  double lanes[4];
  _mm_storeu_pd(lanes, least_a);
  _mm_storeu_pd(lanes + 2, least_b);
  least = std::min(std::min(lanes[0], lanes[1]), std::min(lanes[2], lanes[3]));
#endif
  for (; i < count; ++i) {
    const double t = d * per[i];
    const double w = std::min(std::max((t + round_shift) - round_shift, word_first), word_last);
    error[i] = std::fabs(w - t) * step[i];
    least = std::min(least, error[i]);
  }
  return least;
}

} // namespace

search_band::search_band(const planner& board_planner, const search& s, std::size_t alternatives,
                         std::int64_t from, std::int64_t step)
    : board_planner_(board_planner), search_(s), alternatives_(alternatives), desired_(from),
      step_(step), carried_(alternatives == 0 && detail::r1_range_alone(s)) {
  if (carried_) {
    words_ = detail::nearest_words(board_planner.board_of(),
                                   board_planner.plan_of(static_cast<std::int32_t>(from))->ftwbase);
  }
}

// Lists the lattices of the block from first on: every divider that some
// row of it tries, for each r1, the smallest r1 of each ratio alone.
// False where some r1's window binds within the block or the lattices are
// too many.
bool search_band::build(std::int64_t first) {
  const board& b = board_planner_.board_of();
  const std::int64_t top = std::numeric_limits<std::int32_t>::max();
  const std::int64_t rows = std::min(block_rows, (top - first) / step_ + 1);
  const std::int64_t last = first + (rows - 1) * step_;
  rows_left_ = rows;
  r1_.clear();
  ndiv_.clear();
  step_hz_.clear();
  per_hz_.clear();
  if (words_.first > words_.last) {
    return false;
  }
  const auto m = static_cast<double>(b.ddsclk_millihertz);
  const auto low_word = static_cast<std::uint64_t>(words_.first - 1);
  const auto high_word = static_cast<std::uint64_t>(words_.last + 1);
  least_step_hz_ = std::numeric_limits<double>::infinity();
  for (std::int32_t r1 = search_.r1_low; r1 <= search_.r1_high; ++r1) {
    board with_r1 = b;
    with_r1.r1 = r1;
    // The dividers whose words floor(Q / n) or the next lie in band grow
    // with desired: from those of the first row's to the last row's.
    const std::uint64_t q_first = detail::nearest_target_of(with_r1, first).quotient;
    const std::uint64_t q_last = detail::nearest_target_of(with_r1, last).quotient;
    const auto n_first = static_cast<std::int64_t>(q_first / high_word) + 1;
    const auto n_last = static_cast<std::int64_t>(q_last / low_word);
    if (n_first > n_last) {
      continue;
    }
    // The window never binds: every row tries all its in-band dividers.
    if (std::max<std::int64_t>(1, centre_divider(with_r1, last) - window_below) > n_first ||
        std::min(centre_divider(with_r1, first) + window_above, top) < n_last ||
        r1_.size() + static_cast<std::size_t>(n_last - n_first + 1) > lattices_max) {
      return false;
    }
    for (std::int64_t n = n_first; n <= n_last; ++n) {
      // (r1 / p, n / p) makes the same outputs, and wins the tie.
      const std::int64_t g = std::gcd(n, r1);
      if (g > 1 && r1 / smallest_prime_factor(g) >= search_.r1_low) {
        continue;
      }
      const double scale = static_cast<double>(r1) * 4294967296000.0; // 2^32 * 1000 * r1
      const double made = m * static_cast<double>(n);
      r1_.push_back(r1);
      ndiv_.push_back(n);
      step_hz_.push_back(made / scale);
      per_hz_.push_back(scale / made);
      least_step_hz_ = std::min(least_step_hz_, step_hz_.back());
    }
  }
  error_hz_.resize(r1_.size());
  return !r1_.empty();
}

// The choice of desired by the block's lattices, into out; false where the
// row must be searched on its own.
bool search_band::choose(std::int32_t desired, choice& out) const {
  const board& b = board_planner_.board_of();
  const auto d = static_cast<double>(desired);
  const auto word_first = static_cast<double>(words_.first);
  const auto word_last = static_cast<double>(words_.last);
  const std::size_t count = r1_.size();
  const double* const per = per_hz_.data();
  const double* const step = step_hz_.data();
  double* const error = error_hz_.data();
  const double least = lattice_errors(d, per, step, count, word_first, word_last, error);
  // Only a least well inside half a step is sure to be no word held at
  // an edge.
  if (!(least < detail::sure_share * least_step_hz_)) {
    return false;
  }
  // Every lattice the doubles cannot tell from the least is weighed
  // exactly, in integers: most rows have the least alone.
  detail::search_setting best;
  detail::each_within(error, count, least + 2 * d * error_share, [&](std::size_t at) {
    detail::weigh_exactly(b, desired, r1_[at], ndiv_[at], words_, best);
  });
  if (best.r1 == 0) {
    return false;
  }
  out = detail::choice_of(b, desired, best);
  return true;
}

std::size_t search_band::next(choice* out) {
  const board& b = board_planner_.board_of();
  const auto desired = static_cast<std::int32_t>(desired_);
  if (carried_ && rows_left_ == 0) {
    block_carried_ = build(desired_);
  }
  desired_ += step_;
  if (carried_) {
    --rows_left_;
    if (block_carried_ && choose(desired, *out)) {
      return 1;
    }
  }
  if (alternatives_ == 0) {
    *out = *search_plan(b, desired, search_);
    return 1;
  }
  return search_plans(b, desired, search_, out, alternatives_);
}

} // namespace synthplan
