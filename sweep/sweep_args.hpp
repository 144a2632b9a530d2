#ifndef SYNTHPLAN_SWEEP_SWEEP_ARGS_HPP
#define SYNTHPLAN_SWEEP_SWEEP_ARGS_HPP

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace synthplan {

inline constexpr std::string_view sweep_usage =
    "usage: synthplan-sweep [--format csv|c] [--quiet] FROM TO [STEP]\n"
    "       synthplan-sweep [--format csv|c] [--quiet] --list FILE\n"
    "       synthplan-sweep --help | --version\n";

// How the rows are written: CSV, or a C99 header holding a table.
enum class sweep_format { csv, c };

// What the command line asks of synthplan-sweep.
struct sweep_args {
  enum class action { band, list, help, version, error } what = action::error;
  std::int32_t from = 0; // the band, for action::band
  std::int32_t to = 0;
  std::int64_t step = 1;
  std::string list; // the list file, for action::list; "-" is standard input
  sweep_format format = sweep_format::csv;
  bool quiet = false; // no progress line
  std::string error;  // one line, for action::error
};

// Reads the options, then FROM TO [STEP] strictly: each must be plain
// decimal digits, FROM at least the lowest frequency with a plan and not
// above TO, TO within the 32-bit range, STEP at least 1. Options start with
// "--" and take their value as the next argument or after "="; "--" ends
// them. "--help" anywhere asks for the help, else "--version" for the
// version.
sweep_args parse_sweep_args(const std::vector<std::string_view>& args);

} // namespace synthplan

#endif
