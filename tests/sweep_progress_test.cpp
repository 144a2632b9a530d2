// The progress line of a long sweep: its text and pace with a clock the
// test sets, then on a real pseudo-terminal, and its absence elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "sweep/progress.hpp"
#include "tests/process.hpp"

namespace synthplan {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::process_result;
using testing::run_process;
using testing::running_process;

const progress_meter::clock::time_point start{seconds(1000)};

TEST(ProgressMeter, QuietForASecondThenFourTimesASecondAtMost) {
  progress_meter meter(start, 4000, 0);
  EXPECT_EQ(meter.clear(), ""); // nothing drawn, nothing to clear
  EXPECT_EQ(meter.update(start + milliseconds(999), 900, 0), "");
  EXPECT_EQ(meter.update(start + seconds(1), 1000, 0),
            "\r1000 of 4000 rows, 25.0%, 1000 rows/s, 0:03 left");
  EXPECT_EQ(meter.update(start + milliseconds(1249), 1249, 0), "");
  // A shorter line is padded over the longer one before it.
  EXPECT_EQ(meter.update(start + seconds(2), 1500, 0),
            "\r1500 of 4000 rows, 37.5%, 750 rows/s, 0:03 left ");
  EXPECT_EQ(meter.update(start + seconds(3), 3990, 0),
            "\r3990 of 4000 rows, 99.8%, 1330 rows/s, 0:00 left");
  const std::string blank(std::string("3990 of 4000 rows, 99.8%, 1330 rows/s, 0:00 left").size(),
                          ' ');
  EXPECT_EQ(meter.clear(), "\r" + blank + "\r");
  EXPECT_EQ(meter.clear(), "");
}

TEST(ProgressMeter, ListsShowTheShareOfTheFileOrJustTheRate) {
  progress_meter sized(start, 0, 1000);
  EXPECT_EQ(sized.update(start + seconds(2), 50, 100),
            "\r50 rows, 10.0% of the list, 25 rows/s, 0:18 left");
  progress_meter unsized(start, 0, 0);
  EXPECT_EQ(unsized.update(start + seconds(2), 50, 100), "\r50 rows, 25 rows/s");
  // Hours left.
  progress_meter band(start, 2'146'000'000, 0);
  EXPECT_EQ(band.update(start + seconds(10), 2'000'000, 0),
            "\r2000000 of 2146000000 rows, 0.1%, 200000 rows/s, 2:58:40 left");
}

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
