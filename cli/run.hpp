#ifndef SYNTHPLAN_CLI_RUN_HPP
#define SYNTHPLAN_CLI_RUN_HPP

#include <cstdint>
#include <optional>
#include <string_view>

#include <synthplan/plan.hpp>

#include "io/sink.hpp"

namespace synthplan {

// The desired frequency when no argument is given, Hz.
inline constexpr std::int32_t default_desired = 55'000'002;

// What "synthplan --help" writes.
inline constexpr std::string_view synthplan_usage =
    "usage: synthplan [DESIRED_HZ]\n"
    "       synthplan --help | --version\n"
    "Plans the DDS tuning word and the PLL feedback divider for a desired PLL\n"
    "output of DESIRED_HZ hertz (55000002 without it; plans exist from 462813\n"
    "to 2147483647), and writes the DDS and PLL frequencies they give.\n"
    "The settings themselves (ndiv, ftw), for one frequency or many, a board\n"
    "of one's own or the nearest rule: synthplan-sweep F F (see its --help).\n";
static_assert(detail::names_number(synthplan_usage, lowest_desired),
              "the usage names the lowest frequency with a plan");

// One run of synthplan with its first command-line argument, if any.
// Writes the header line, then the DDS and PLL lines of the plan, to out.
// Returns the exit status: 0 when all three lines were written; 1 for a
// negative desired frequency (nothing written), for a frequency with no plan
// (the header, then one line on err) or for a failed write. The arguments
// "--help" and "--version", exactly, write the usage or the version to out
// instead, with the status 0 (1 when the write fails).
int run(std::optional<std::string_view> argument, sink out, sink err);

// The same run for a board of one's own, which passes board_check: its
// header line (its centre, width and r1), then its plan's lines; below its
// lowest frequency with a plan, the line on err names that frequency.
int run(std::optional<std::string_view> argument, const board& b, sink out, sink err);

// The same run with its plan made by rule: the page's report under the
// nearest rule (the synthplan command plans by the ordinary one).
int run(std::optional<std::string_view> argument, const board& b, plan_rule rule, sink out,
        sink err);

} // namespace synthplan

#endif
