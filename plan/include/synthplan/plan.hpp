// SPDX-License-Identifier: MIT
// synthplan: the frequency plan of a DDS-driven PLL synthesizer.
//
// A direct digital synthesizer (32-bit phase accumulator, 80 MHz clock) feeds
// a phase-locked loop whose output is the DDS output times ndiv / r1. For a
// desired PLL output in whole hertz, make_plan chooses the feedback divider
// ndiv and the DDS tuning word ftw, and works out the frequencies that those
// settings really give.
//
// Everything here is pure arithmetic: no I/O, no allocation, no exceptions.
// The plan itself is constexpr, so plans can be checked at compile time.
//
// The library is split by idea: board.hpp (the board, its limits, the
// record of a plan), ordinary.hpp (make_plan), nearest.hpp
// (make_nearest_plan), calibration.hpp (fit_clock) and text.hpp
// (write_fixed6). This header gives all of them; the spur model is
// <synthplan/spur.hpp>, kept apart so that an image that weighs no spurs
// takes no sine or logarithm.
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
