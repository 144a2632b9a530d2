// The progress line of a long sweep on a real pseudo-terminal, and its
// absence elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/process.hpp"

namespace synthplan {
namespace {

using testing::process_result;
using testing::run_process;
using testing::running_process;

// Feeds a sweep of standard input a frequency every 200 ms, so that it runs
// for over a second: until its progress line shows when one is expected
// (for up to a minute, for a slow emulator), else for two seconds. Returns
// what its standard error showed.
process_result slow_list(bool on_terminal, bool quiet) {
  std::vector<std::string> args = {"--list", "-"};
  if (quiet) {
    args.push_back("--quiet");
  }
  running_process sweep(SYNTHPLAN_SWEEP_EXE, args, on_terminal);
  EXPECT_TRUE(sweep.started());
  const bool expect_line = on_terminal && !quiet;
  for (int i = 0; i < (expect_line ? 300 : 10); ++i) {
    sweep.write_input("50000000\n");
    if (on_terminal) {
      if (!sweep.error_so_far(200).empty() && expect_line) {
        break;
      }
    } else {
      usleep(200'000);
    }
  }
  return sweep.finish();
}

TEST(SweepProgress, DrawnAndClearedOnATerminal) {
  const process_result r = slow_list(true, false);
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.err.size(), 2u);
  EXPECT_EQ(r.err.front(), '\r');
  EXPECT_NE(r.err.find(" rows, "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" rows/s"), std::string::npos) << r.err;
  // It ends with the line blanked: a carriage return, spaces, another.
  const std::size_t last = r.err.find_last_not_of(' ', r.err.size() - 2);
  EXPECT_EQ(r.err.back(), '\r');
  EXPECT_EQ(r.err[last], '\r');
  EXPECT_GT(r.err.size() - 2, last) << "no spaces";
  EXPECT_EQ(r.err.find('\n'), std::string::npos);
}

TEST(SweepProgress, SilentWhenQuietOrNotOnATerminal) {
  EXPECT_EQ(slow_list(true, true).err, "");
  EXPECT_EQ(slow_list(false, false).err, "");
  // A band to a file, as scripts run it.
  const process_result band = run_process(SYNTHPLAN_SWEEP_EXE, {"462813", "3462813"}, "/dev/null");
  EXPECT_EQ(band.err, "");
  EXPECT_EQ(band.status, 0);
}

} // namespace
} // namespace synthplan
