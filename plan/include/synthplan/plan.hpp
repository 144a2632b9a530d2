// SPDX-License-Identifier: MIT
// synthplan: the frequency plan of a DDS-driven PLL synthesizer.
//
// A direct digital synthesizer (32-bit phase accumulator; 80 MHz on the
// nominal board, any measured clock on a board of one's own) feeds a
// phase-locked loop whose output is the DDS output times ndiv / r1. For a
// desired PLL output, make_plan chooses the feedback divider ndiv and the
// DDS tuning word ftw, and works out the frequencies those settings really
// give.
//
// Everything here is pure arithmetic: no I/O, no allocation, no exceptions.
// The plan itself is constexpr, so plans can be checked at compile time.
//
// The library is split by idea: board.hpp (the board, its limits, the
// record of a plan), ordinary.hpp (make_plan, planner_for), nearest.hpp
// (make_nearest_plan), calibration.hpp (fit_clock) and text.hpp
// (write_fixed6). This header gives all of them. Kept apart, so that an
// image takes only what it uses: spur.hpp (phase-truncation spurs, with
// their sine and logarithm), alias.hpp (the DAC's harmonic aliases),
// search.hpp (the search over r1) and hop.hpp (hop and tone tables).
#ifndef SYNTHPLAN_PLAN_HPP
#define SYNTHPLAN_PLAN_HPP

#include "board.hpp"
#include "calibration.hpp"
#include "export.h"
#include "nearest.hpp"
#include "ordinary.hpp"
#include "text.hpp"
#include "version.h"

namespace synthplan {

// The version of the library linked, "1.1.0": beside SYNTHPLAN_VERSION, the
// version of the headers built against, it shows a mismatch.
SYNTHPLAN_API const char* version();

} // namespace synthplan

#endif
