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

// The help after the usage, for --help.
inline constexpr std::string_view sweep_help =
    "Plans every desired PLL output from FROM to TO hertz, both included, STEP\n"
    "hertz apart (default 1), or each one in a list, and writes one row per plan:\n"
    "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz\n"
    "FROM is at least 462813, TO at most 2147483647.\n"
    "\n"
    "  --list FILE     plan the frequencies in FILE, one per line, in its order;\n"
    "                  - is standard input; blank lines and # comments are skipped\n"
    "  --format csv|c  write CSV rows (the default) or a C99 header with a table\n"
    "                  of desired_hz, ndiv and ftw\n"
    "  --quiet         no progress line on a terminal\n"
    "  --help          write this help and exit\n"
    "  --version       write the version and exit\n";

// How the rows are written: CSV, or a C99 header holding a table.
enum class sweep_format { csv, c };

// What the command line asks of synthplan-sweep.
enum class sweep_action { band, list, help, version, error };

struct sweep_args {
  sweep_action action = sweep_action::error;
  std::int32_t from = 0; // the band, for sweep_action::band
  std::int32_t to = 0;
  std::int64_t step = 1;
  std::string list; // the list file, for sweep_action::list; "-" is standard input
  sweep_format format = sweep_format::csv;
  bool quiet = false; // no progress line
  std::string error;  // one line, for sweep_action::error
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
