// The progress line of a long sweep on a real pseudo-terminal, and its
// absence elsewhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/process.hpp"

namespace synthplan {
namespace {

using testing::process_result;
using testing::run_process;
using testing::running_process;

std::vector<std::string> list_args(bool quiet) {
  std::vector<std::string> args = {"--list", "-"};
  if (quiet) {
    args.push_back("--quiet");
  }
  return args;
}

// Sweeps of standard input fed the same frequencies in turn, each started
// before the witness (on a terminal, not quiet) and so running at least as
// long as it, until the witness draws its progress line: then each has run
// past the line's first tick by the sweep's own clock, with no sleep or
// timer of the test's. Returns the witness's standard error, then theirs.
std::vector<std::string>
beside_a_witness(const std::vector<std::pair<bool, bool>>& on_terminal_quiet) {
  std::vector<std::unique_ptr<running_process>> sweeps;
  for (const auto& [on_terminal, quiet] : on_terminal_quiet) {
    sweeps.push_back(
        std::make_unique<running_process>(SYNTHPLAN_SWEEP_EXE, list_args(quiet), on_terminal));
  }
  running_process witness(SYNTHPLAN_SWEEP_EXE, list_args(false), true);
  EXPECT_TRUE(witness.started());
  std::string lines;
  for (int i = 0; i < 100; ++i) {
    lines += "50000000\n";
  }
  // Each round waits on the pipes, which the sweeps empty as they plan: a
  // bound on rounds, not on time, in case no line ever comes.
  for (long round = 0; round < 100'000'000 && witness.error_so_far(0).empty(); ++round) {
    for (const auto& sweep : sweeps) {
      sweep->write_input(lines);
    }
    witness.write_input(lines);
  }
  std::vector<std::string> errors = {witness.finish().err};
  for (const auto& sweep : sweeps) {
    const process_result r = sweep->finish();
    EXPECT_EQ(r.status, 0);
    errors.push_back(r.err);
  }
  return errors;
}

// Drawn and cleared on a terminal; silent there with --quiet, and silent
// where standard error is a file, over the same run.
TEST(SweepProgress, DrawnAndClearedOnATerminalAndSilentWhenQuietOrNotOnATerminal) {
  const std::vector<std::string> errors = beside_a_witness({{true, true}, {false, false}});
  const std::string& shown = errors[0];
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.front(), '\r');
  EXPECT_NE(shown.find(" rows, "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" rows/s"), std::string::npos) << shown;
  // It ends with the line blanked: a carriage return, spaces, another.
  const std::size_t last = shown.find_last_not_of(' ', shown.size() - 2);
  EXPECT_EQ(shown.back(), '\r');
  EXPECT_EQ(shown[last], '\r');
  EXPECT_GT(shown.size() - 2, last) << "no spaces";
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  EXPECT_EQ(errors[1], "") << "quiet on a terminal";
  EXPECT_EQ(errors[2], "") << "standard error a file";
}

TEST(SweepProgress, SilentForABandToAFile) {
  // A band to a file, as scripts run it.
  const process_result band = run_process(SYNTHPLAN_SWEEP_EXE, {"462813", "3462813"}, "/dev/null");
  EXPECT_EQ(band.err, "");
  EXPECT_EQ(band.status, 0);
}

} // namespace
} // namespace synthplan
