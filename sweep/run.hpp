#ifndef SYNTHPLAN_SWEEP_RUN_HPP
#define SYNTHPLAN_SWEEP_RUN_HPP

#include <string_view>
#include <vector>

#include "sweep/sweep_system.hpp"

namespace synthplan {

// The program's name, which starts each of its messages: "synthplan-sweep:
// TEXT".
inline constexpr std::string_view sweep_program = "synthplan-sweep";

// One run of synthplan-sweep with its command-line arguments (the program's
// name excluded), reading and writing through system. Returns the exit
// status: 0 when every row was written; 1 when a write failed; 2 for bad
// arguments, a list that cannot be read or a bad line in it, after the rows
// before that line.
int run_sweep(const std::vector<std::string_view>& args, const sweep_system& system);

} // namespace synthplan

#endif
