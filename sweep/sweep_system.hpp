#ifndef SYNTHPLAN_SWEEP_SWEEP_SYSTEM_HPP
#define SYNTHPLAN_SWEEP_SWEEP_SYSTEM_HPP

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/sink.hpp"
#include "rows/kernels/search_parts.hpp"
#include "sweep/progress.hpp"

namespace synthplan {

// A list file as the sweep reads it.
struct list_file {
  std::intptr_t handle = -1; // the system's own: a file descriptor, say
  std::uint64_t size = 0;    // of a regular file, in bytes; 0 where not known
  bool may_wait = false;     // a pipe or a terminal, whose reads wait for a writer
};

// What the sweep asks of the operating system, so that it runs the same in
// the command, in the tests and under a fuzzer. Each function gets context.
struct sweep_system {
  void* context = nullptr;
  sink out; // standard output
  sink err; // standard error
  // Writes out what standard output holds back; false when any write to it
  // has failed.
  bool (*flush_out)(void* context) = nullptr;
  // Opens the list named, "-" being standard input: true, or false with
  // the reason (the system's words for its error).
  bool (*open_list)(void* context, const std::string& name, list_file& file,
                    std::string& reason) = nullptr;
  // Reads up to room bytes: how many, 0 at the end, -1 with the reason.
  std::ptrdiff_t (*read_list)(void* context, const list_file& file, char* into, std::size_t room,
                              std::string& reason) = nullptr;
  void (*close_list)(void* context, const list_file& file) = nullptr;
  // For --output FILE: opens a new file beside FILE for the rows and gives
  // its sink, or false with the reason; then close_output renames it to
  // FILE when keep is true (false with the reason when it cannot), or
  // removes it, leaving FILE as it was.
  bool (*open_output)(void* context, const std::string& path, sink& out,
                      std::string& reason) = nullptr;
  bool (*close_output)(void* context, bool keep, std::string& reason) = nullptr;
  // The CPUs the process may run on, for the default number of jobs.
  unsigned cpu_count = 1;
  // Whether standard error is a terminal, where the progress line goes.
  bool err_is_terminal = false;
  progress_meter::clock::time_point (*now)(void* context) = nullptr;
  // The settings of a long search's part, between two looks at the
  // progress line, unless a test asks for fewer.
  double search_part_settings = synthplan::search_part_settings;
};

} // namespace synthplan

#endif
