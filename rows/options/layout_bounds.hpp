#ifndef SYNTHPLAN_ROWS_OPTIONS_LAYOUT_BOUNDS_HPP
#define SYNTHPLAN_ROWS_OPTIONS_LAYOUT_BOUNDS_HPP

// The dividers a rule may choose under a board's layout: its fields'
// widths and its limits bound them as --r1-range and --ndiv-range do. The
// sweep and the Python package both bound their rules here.
#include <cstdint>
#include <optional>
#include <string>

#include <synthplan/search.hpp>

#include "rows/kernels/board_layout.hpp"

namespace synthplan {

// The search a rule takes on board b under layout: searched (the search
// asked for, if any) narrowed to the r1 and ndiv the layout takes; where
// none is asked for and the rule chooses (choosing: the nearest rule or a
// hop table), a search at the board's r1 where the layout takes fewer
// ndiv than the band could reach for a desired output from desired_low
// to desired_high Hz. The error, where no divider the rule may use fits (the
// board's r1 among them, for every rule but a search over r1).
struct layout_bound {
  std::optional<search> searched;
  std::string error;
};
layout_bound bound_by_layout(const board& b, const board_layout& layout,
                             std::optional<search> searched, bool choosing,
                             std::int64_t desired_low = 0, std::int64_t desired_high = 2147483647);

} // namespace synthplan

#endif
