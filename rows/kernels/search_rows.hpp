#ifndef SYNTHPLAN_ROWS_SEARCH_ROWS_HPP
#define SYNTHPLAN_ROWS_SEARCH_ROWS_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include <synthplan/search.hpp>

namespace synthplan {

// The search's choices of desired values one by one, as a list has them:
// each search_plan(b, desired, s), bit for bit.
//
// Where only the r1 range limits the search, each divider the nearest rule
// tries with each r1 is weighed first in doubles: its word nearest desired
// is t = (K / M) / n rounded, and its error |w - t| times the step n * C /
// (2^32 * 1000 * r1), two dividers to a division where the CPU has SSE2,
// which overlaps them, where the 64-bit divisions of the exact search wait
// on each other. Every divider within 2 * desired * 2^-47 Hz of the least
// is then weighed exactly, by the search's own order. A row whose least is
// not well inside half a step, where a word held at the band's edge may
// have hidden a nearer one, is searched exactly, as is every row under any
// other limit.
class search_rows {
public:
  // The planner's board passes board_check and s search_check.
  search_rows(const planner& board_planner, const search& s);

  // The choice of desired, at least the board's lowest_desired_of.
  choice plan_of(std::int32_t desired);

private:
  bool choose(std::int32_t desired, choice& out);

  planner board_planner_;
  search search_;
  bool in_doubles_;
  detail::word_span words_{1, 0};
  // The dividers of a row, by r1: their first and last, K / M as a double,
  // the step of one word, and where their errors start.
  struct span {
    std::int32_t r1;
    std::int64_t first, last;
    double target, word_step_hz;
    std::size_t at;
  };
  std::vector<span> spans_;
  std::vector<double> error_hz_;
};

} // namespace synthplan

#endif
