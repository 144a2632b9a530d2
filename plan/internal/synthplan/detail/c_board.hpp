// A board or a plan of the C interface as the library's own: one place
// for the field order, for the C wrappers and the page's module alike.
#ifndef SYNTHPLAN_DETAIL_C_BOARD_HPP
#define SYNTHPLAN_DETAIL_C_BOARD_HPP

#include <synthplan/plan.h>
#include <synthplan/plan.hpp>

namespace synthplan {
namespace detail {

constexpr board from_c(const synthplan_board& b) {
  return {b.ddsclk_millihertz, b.ddsbase, b.r1, b.ddscenter, b.ddsbw};
}

// And a plan of the C interface.
constexpr plan from_c(const synthplan_plan& p) {
  return {p.desired, p.ftwbase, p.ftwwant, p.ftwscaled, p.ndiv, p.ftw, p.ddsout, p.pllout};
}

} // namespace detail
} // namespace synthplan

#endif
