#ifndef SYNTHPLAN_SWEEP_MEMORY_SYSTEM_HPP
#define SYNTHPLAN_SWEEP_MEMORY_SYSTEM_HPP

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "io/string_sink.hpp"
#include "sweep/progress.hpp"
#include "sweep/sweep_system.hpp"

namespace synthplan {

// The sweep's system in memory, for the tests, the fuzzers and the page,
// which have no files: the list is a string read a piece at a time, the
// streams and the --output file are strings, and the clock moves only when
// it is looked at. Each field says what can go wrong, so that a test can
// make it go wrong.
struct memory_system {
  std::string list;          // what every list that opens holds
  std::string unopened_list; // a list of this name does not open ("" for none)
  std::string list_refusal = "No such file or directory"; // and why
  std::size_t piece = 1 << 16;                            // the most bytes one read gives
  std::size_t read_fails_after = std::string::npos;       // the read that fails, by bytes given
  bool list_waits = false;                                // a pipe, whose reads may wait
  std::size_t given = 0;                                  // the bytes of the list read so far
  std::vector<std::size_t> out_seen; // the size of out at each read of the list
  // Files by name, which open in place of the list (a board's layout
  // beside a list), each read from its start.
  struct named_file {
    std::string text;
    std::size_t given = 0;
  };
  std::map<std::string, named_file> files;

  string_sink out;                 // standard output
  string_sink err;                 // standard error
  std::string output_refusal;      // non-empty: --output cannot be opened, for this reason
  string_sink output;              // what --output wrote
  bool output_kept = false;        // and whether it was kept
  bool output_stays_aside = false; // the finished file cannot be put in place

  bool terminal = false; // standard error is a terminal
  unsigned cpu_count = 1;
  // Well past the clock's zero, where the progress meter's first drawing is.
  progress_meter::clock::time_point time{std::chrono::seconds(100)};
  std::chrono::milliseconds tick{0}; // how far the clock moves at each look
  double search_part_settings = synthplan::search_part_settings; // fewer, to test the looks

  // The system over this memory; it must outlive the run.
  sweep_system system();
};

} // namespace synthplan

#endif
