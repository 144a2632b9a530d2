#ifndef SYNTHPLAN_ROWS_SEARCH_BAND_HPP
#define SYNTHPLAN_ROWS_SEARCH_BAND_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include <synthplan/search.hpp>

#include "rows/band_plans.hpp" // band_block
#include "rows/nearest_band.hpp"

namespace synthplan {

// The search's choices of a band, one desired after another, each
// search_plan(b, desired, s) (or, with alternatives, search_plans) to the
// bit. Where only the r1 range limits the search, the best of each r1 is
// that r1's nearest setting, so each r1 carries its own nearest band from
// row to row and the row takes the best of them by the exact error: the
// top 10,000,000 rows of r1 1 to 32 do the work of 528 nominal nearest
// bands' r1 23 between them. Under any other limit, or from a desired
// below some r1's lowest, each row is searched on its own.
class search_band {
public:
  // The planner's board passes board_check and s search_check; from is at
  // least the board's lowest_desired_of; alternatives is 0 (the best
  // alone) to search_plans_max.
  search_band(const planner& plans, const search& s, std::size_t alternatives, std::int64_t from,
              std::int64_t step);

  // The choices of the current desired, best first, into out, which has
  // room for choices_max(); returns how many (at least 1). Then moves on.
  std::size_t next(choice* out);

  std::size_t choices_max() const { return alternatives_ == 0 ? 1 : alternatives_; }

  // Whether the rows are carried (the r1 range the only limit).
  bool carried() const { return !bands_.empty(); }

private:
  planner plans_;
  search search_;
  std::size_t alternatives_;
  std::int64_t desired_, step_;
  std::vector<nearest_band> bands_; // by r1 - r1_low, where carried
};

// count desired values of block under the search, handed to row(const
// choice* best_first, std::size_t count), which returns whether to go on;
// returns the number of desired values handed.
template <class Row>
std::int64_t plan_search_band(const planner& plans, const search& s, std::size_t alternatives,
                              band_block block, Row&& row) {
  if (block.count <= 0) {
    return 0;
  }
  search_band band(plans, s, alternatives, block.from, block.step);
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
