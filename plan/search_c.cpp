// The C interface of the search: in a file of its own, as the spur
// model's, since a spur limit takes the model's double arithmetic.
#include <synthplan/plan.h>

#include <cstddef>
#include <optional>

#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include <synthplan/detail/c_board.hpp>
#include <synthplan/detail/c_search.hpp>

namespace {

// Offers the plan search to C callers, for one choice or for a ranked list. Both entry points
// refuse NULL pointers, convert board and search with from_c, run the C++ search and pass what it
// found through to_c, which flattens a choice into the C record with its reason as a plain
// integer.
synthplan_choice to_c(const synthplan::choice& c) {
  const synthplan::plan& p = c.p;
  return {c.r1,
          static_cast<int32_t>(c.reason),
          {p.desired, p.ftwbase, p.ftwwant, p.ftwscaled, p.ndiv, p.ftw, p.ddsout, p.pllout}};
}

} // namespace

extern "C" {

bool synthplan_search_plan(const synthplan_board* board, const synthplan_search* search,
                           int32_t desired, synthplan_choice* out) {
  if (board == nullptr || search == nullptr || out == nullptr) {
    return false;
  }
  const std::optional<synthplan::choice> c = synthplan::search_plan(
      synthplan::detail::from_c(*board), desired, synthplan::detail::from_c(*search));
  // Returning before the assignment leaves *out as the caller had it when nothing was found.
  if (!c) {
    return false;
  }
  *out = to_c(*c);
  return true;
}

size_t synthplan_search_plans(const synthplan_board* board, const synthplan_search* search,
                              int32_t desired, synthplan_choice* out, size_t k) {
  // A k above the maximum is refused, not clamped, because ranked below has a fixed size and the
  // search is told it may use k entries.
  if (board == nullptr || search == nullptr || out == nullptr || k == 0 ||
      k > synthplan::search_plans_max) {
    return 0;
  }
  synthplan::choice ranked[synthplan::search_plans_max] = {};
  const std::size_t count = synthplan::search_plans(synthplan::detail::from_c(*board), desired,
                                                    synthplan::detail::from_c(*search), ranked, k);
  // Only the first count entries of out are written; those after them keep their old contents.
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = to_c(ranked[i]);
  }
  return count;
}

} // extern "C"
