#ifndef SYNTHPLAN_ROWS_SEARCH_BAND_HPP
#define SYNTHPLAN_ROWS_SEARCH_BAND_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include <synthplan/search.hpp>

#include "rows/kernels/band_plans.hpp" // band_block

namespace synthplan {

// The search's choices of a band, one desired after another, each
// search_plan(b, desired, s) (or, with alternatives, search_plans) to the
// bit.
//
// Where only the r1 range limits the search, a divider n with r1 makes the
// outputs M * n * w / (2^32 * 1000 * r1), a lattice in the ratio n / r1
// alone: (r1, n) and (r1 / g, n / g) make the same outputs, and the
// smaller r1 wins the tie, so only the smallest r1 of each ratio in range
// is kept (some 660 lattices of r1 1 to 32 near 2^31, of 1,100 settings).
// For a block of rows the lattices of every divider any row tries are
// listed once; each row then finds its word in each by one product in
// doubles, t = desired / step, rounded, and the least error |w - t| * step
// among them, in a loop without a branch. Doubles err by a few parts in
// 2^53: every lattice within 2 * desired * 2^-47 Hz of the least is
// weighed again exactly (its two words, in integers, by the search's own
// order), so the choice is the exact one. A row whose least is not well
// inside half a step, where a word outside the band may have hidden a
// nearer one, and a block where a divider's window (65,536 around its
// centre) binds, are searched on their own; so is every row under any
// other limit or with alternatives.
class search_band {
public:
  // The planner's board passes board_check and s search_check; from is at
  // least the board's lowest_desired_of; alternatives is 0 (the best
  // alone) to search_plans_max.
  search_band(const planner& board_planner, const search& s, std::size_t alternatives,
              std::int64_t from, std::int64_t step);

  // The choices of the current desired, best first, into out, which has
  // room for choices_max(); returns how many (at least 1). Then moves on.
  std::size_t next(choice* out);

  std::size_t choices_max() const { return alternatives_ == 0 ? 1 : alternatives_; }

private:
  bool build(std::int64_t first);
  bool choose(std::int32_t desired, choice& out) const;

  planner board_planner_;
  search search_;
  std::size_t alternatives_;
  std::int64_t desired_, step_;
  bool carried_;                  // the r1 range the only limit
  detail::word_span words_{1, 0}; // in band, the same for every r1
  std::int64_t rows_left_ = 0;    // in the block
  bool block_carried_ = false;    // the block's lattices hold every row's settings
  // The block's lattices: r1, n, the step M * n / (2^32 * 1000 * r1) Hz
  // and its inverse.
  std::vector<std::int32_t> r1_;
  std::vector<std::int64_t> ndiv_;
  std::vector<double> step_hz_, per_hz_;
  double least_step_hz_ = 0;
  mutable std::vector<double> error_hz_; // each row's, by lattice
};

// count desired values of block under the search, handed to row(const
// choice* best_first, std::size_t count), which returns whether to go on;
// returns the number of desired values handed.
template <class Row>
std::int64_t plan_search_band(const planner& board_planner, const search& s,
                              std::size_t alternatives, band_block block, Row&& row) {
  if (block.count <= 0) {
    return 0;
  }
  search_band band(board_planner, s, alternatives, block.from, block.step);
  std::vector<choice> choices(band.choices_max());
  for (std::int64_t i = 0; i < block.count; ++i) {
    const std::size_t count = band.next(choices.data());
    if (!row(static_cast<const choice*>(choices.data()), count)) {
      return i + 1;
    }
  }
  return block.count;
}

} // namespace synthplan

#endif
