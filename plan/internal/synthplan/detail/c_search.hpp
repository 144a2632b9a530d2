// A search of the C interface as the library's own: one place for its
// fields, for the search's and the hop tables' C wrappers.
#ifndef SYNTHPLAN_DETAIL_C_SEARCH_HPP
#define SYNTHPLAN_DETAIL_C_SEARCH_HPP

#include <optional>

#include <synthplan/plan.h>
#include <synthplan/search.hpp>

namespace synthplan {
namespace detail {

inline search from_c(const synthplan_search& s) {
  search made{s.r1_low,     s.r1_high,    s.ndiv_low,  s.ndiv_high,
              std::nullopt, std::nullopt, std::nullopt};
  if (s.has_pfd != 0) {
    made.pfd = pfd_range{s.pfd_low_millihertz, s.pfd_high_millihertz};
  }
  if (s.has_spur_limit != 0) {
    made.loop_spur = spur_limit{s.phase_bits, s.loop_bw_hz, s.max_loop_spur_dbc};
  }
  if (s.has_alias_limit != 0) {
    made.aliases = alias_limit{s.harmonics, s.min_alias_offset_hz};
  }
  return made;
}

} // namespace detail
} // namespace synthplan

#endif
