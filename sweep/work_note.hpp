#ifndef SYNTHPLAN_SWEEP_WORK_NOTE_HPP
#define SYNTHPLAN_SWEEP_WORK_NOTE_HPP

// What a long run says of its work before it weighs it, on standard error
// unless -q: a search over a wide r1 range near 2^31 weighs billions of
// settings a row, and a hop table over one as many for each value, which
// would otherwise run for minutes with no word.
#include <cstdint>
#include <string>

namespace synthplan {

// Above this many settings (some seconds of work) a run says so first.
inline constexpr double large_work_settings = 1e10;

// The note, without the program's name or a newline, of a search of rows
// rows weighing about per_row settings each; "" where the whole is within
// large_work_settings.
std::string search_work_note(double per_row, double rows);

// The note of a list's search once the settings weighed by line line
// (about so_far, per_row the last row's) pass large_work_settings: a list
// is read as it goes, so its whole is not known before.
std::string list_work_note(double so_far, double per_row, std::uint64_t line);

// The note of a hop table that weighs up to about settings settings (each
// candidate divider over the set's values); "" within large_work_settings.
std::string hop_work_note(double settings);

} // namespace synthplan

#endif
