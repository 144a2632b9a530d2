// Runs the built synthplan and checks every byte it writes and its status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/process.hpp"

namespace synthplan {
namespace {

using testing::process_result;
using testing::run_process;

// Expected outputs are kept here as whole strings: header, then the two lines of a plan. The tests
// hand arguments to synthplan(), which starts the program, and compare its output, its messages
// and its status with them. They go from planned frequencies through negative and too low values
// to failed writes, help and version. Two checks bypass synthplan(), one to join both streams and
// one to write to a descriptor already open.
const std::string header = "dds center = 10700 kHz, dds bw = 110 kHz, r1 = 23\n";
// Strings at namespace scope are built in order of definition, so header must stay above the plans
// that append to it.
const std::string default_plan = header +
                                 "ddsout = 10720339.361578 Hz\n"
                                 "pllout = 55000001.942010 Hz (desired = 55000002.000000 Hz)\n";
const std::string plan_60mhz = header +
                               "ddsout = 10697674.416006 Hz\n"
                               "pllout = 59999999.985423 Hz (desired = 60000000.000000 Hz)\n";
const std::string plan_largest = header +
                                 "ddsout = 10644854.269922 Hz\n"
                                 "pllout = 2147483644.019002 Hz (desired = 2147483647.000000 Hz)\n";

process_result synthplan(const std::vector<std::string>& args, const char* out_path = nullptr) {
  return run_process(SYNTHPLAN_EXE, args, out_path);
}

// There is no field for the error text, since a run that plans must leave it empty.
struct run_case {
  std::vector<std::string> args;
  std::string out;
  int status;
};

TEST(SynthplanCli, PlansAreWrittenInFull) {
  // Leading spaces and a plus sign are accepted, letters after the digits are ignored, and so is a
  // second argument: 60000000 followed by 55000002 plans 60 MHz.
  const run_case cases[] = {
      {{}, default_plan, 0},
      {{"55000002"}, default_plan, 0},
      {{"  +55000002"}, default_plan, 0},
      {{"55000002xyz"}, default_plan, 0},
      {{"60000000"}, plan_60mhz, 0},
      {{"60000000", "55000002"}, plan_60mhz, 0},
      {{"2147483647"}, plan_largest, 0},
      {{"99999999999"}, plan_largest, 0},
      {{"462813"},
       header + "ddsout = 10644698.683172 Hz\n"
                "pllout = 462812.986225 Hz (desired = 462813.000000 Hz)\n",
       0},
      {{"11278660"},
       header + "ddsout = 10808715.820312 Hz\n"
                "pllout = 11278659.986413 Hz (desired = 11278660.000000 Hz)\n",
       0},
      {{"50004424"},
       header + "ddsout = 10649090.278894 Hz\n"
                "pllout = 50004423.918283 Hz (desired = 50004424.000000 Hz)\n",
       0},
  };
  for (const run_case& c : cases) {
    // front() on an empty vector is undefined, so the run without arguments gets a fixed label.
    SCOPED_TRACE(c.args.empty() ? "(no argument)" : c.args.front());
    const process_result r = synthplan(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(SynthplanCli, NegativeValueEndsSilently) {
  // The middle value is below the 32-bit range and must still end as -1 does, without even the
  // header.
  for (const char* arg : {"-5", "-99999999999", "-1"}) {
    const process_result r = synthplan({arg});
    EXPECT_EQ(r.out, "") << arg;
    EXPECT_EQ(r.err, "") << arg;
    EXPECT_EQ(r.status, 1) << arg;
  }
}

// The header, the status 1 and one message; where the argument held more
// than the digits read, what was read from what, and how to give it.
TEST(SynthplanCli, NoPlanBelowTheLowestFrequency) {
  // No newline here, because a case's note goes between this text and the line's end.
  const std::string message = "synthplan: no plan exists below 462813 Hz";
  const struct {
    const char* arg;
    std::string note;
  } cases[] = {
      {"462812", ""},
      {"0", ""},
      {"", ""},
      {"-0", ""},
      {"  +12", ""},
      {"abc", " (read \"abc\" as 0 Hz; give whole hertz)"},
      {"0x100", " (read \"0x100\" as 0 Hz; give whole hertz)"},
      {"55MHz", " (read \"55MHz\" as 55 Hz; give whole hertz, as 55000000)"},
      {"+55 MHz", " (read \"+55 MHz\" as 55 Hz; give whole hertz, as 55000000)"},
      {"14.074e6", " (read \"14.074e6\" as 14 Hz; give whole hertz, as 14074000)"},
      {"1.5kHz", " (read \"1.5kHz\" as 1 Hz; give whole hertz, as 1500)"},
      {"3.5e-3GHz", " (read \"3.5e-3GHz\" as 3 Hz; give whole hertz, as 3500000)"},
      {"1.0000005MHz", " (read \"1.0000005MHz\" as 1 Hz; give whole hertz)"}, // not whole hertz
      {"3GHz", " (read \"3GHz\" as 3 Hz; give whole hertz)"},                 // above 2^31 - 1
      {"-h", " (read \"-h\" as 0 Hz; for help, give --help)"},
      {"--", " (read \"--\" as 0 Hz; give whole hertz)"},
      {"a\tb\x1b[31m", " (read \"a\\tb\\x1b[31m\" as 0 Hz; give whole hertz)"},
      {"0123456789012345678901234567890123456789x",
       " (read \"0123456789012345678901234567890123456789\"... as 2147483647 Hz; give whole "
       "hertz)"},
  };
  for (const auto& c : cases) {
    const process_result r = synthplan({c.arg});
    // The row is recognised by the number in its own note, so a new row whose note holds
    // 2147483647 would also be expected to plan.
    if (c.note.find("2147483647") != std::string::npos) {
      // Saturated to 2^31 - 1, which has a plan: no message at all.
      EXPECT_EQ(r.status, 0) << c.arg;
      EXPECT_EQ(r.err, "") << c.arg;
      continue;
    }
    EXPECT_EQ(r.out, header) << '"' << c.arg << '"';
    EXPECT_EQ(r.err, message + c.note + "\n") << '"' << c.arg << '"';
    EXPECT_EQ(r.status, 1) << '"' << c.arg << '"';
  }
  // A run that plans says nothing, whatever followed the digits.
  const process_result planned = synthplan({"60000000abc"});
  EXPECT_EQ(planned.status, 0);
  EXPECT_EQ(planned.err, "");
}

TEST(SynthplanCli, TheHeaderComesBeforeTheMessage) {
  // Both streams into one: the order in which they were written.
  const process_result r = testing::run_process_after("exec 2>&1", SYNTHPLAN_EXE, {"462812"});
  // If the header were still buffered when the message went out, the two would arrive swapped and
  // this comparison would fail.
  EXPECT_EQ(r.out, header + "synthplan: no plan exists below 462813 Hz\n");
  EXPECT_EQ(r.status, 1);
}

TEST(SynthplanCli, FailedWriteIsNotSuccess) {
  // On Linux /dev/full opens normally and fails writes as if the disk were full.
  const process_result r = synthplan({}, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "synthplan: cannot write to standard output\n");
  // A terminal whose other side has closed fails every write, the header's
  // first: one message, and none of the plan that is not made.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // The terminal can be opened only after grantpt and unlockpt, and while master is still open to
  // name it. O_NOCTTY keeps it from becoming the test's controlling terminal.
  const int terminal = open(ptsname(master), O_WRONLY | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // Closing this side hangs up the terminal, so later writes to it fail.
  close(master);
  // One argument has a plan and the other has none: for abc the write error must replace the
  // no-plan message.
  for (const char* arg : {"55000002", "abc"}) {
    const process_result closed = testing::run_process_to_fd(SYNTHPLAN_EXE, {arg}, terminal);
    EXPECT_EQ(closed.status, 1) << arg;
    EXPECT_EQ(closed.err, "synthplan: cannot write to standard output\n") << arg;
  }
  close(terminal);
}

TEST(SynthplanCli, HelpAndVersion) {
  const process_result help = synthplan({"--help"});
  // The first 30 characters are the usage line with its newline; the rest of the help can change
  // freely.
  EXPECT_EQ(help.out.substr(0, 30), "usage: synthplan [DESIRED_HZ]\n");
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  const process_result version = synthplan({"--version", "x"});
  EXPECT_EQ(version.out, "synthplan " SYNTHPLAN_PROJECT_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  // Only these words, and only as the first argument: the rest plan as ever.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help "}, {"-h"}, {"--HELP"}, {"1", "--help"}}) {
    const process_result r = synthplan(args);
    EXPECT_EQ(r.out, header) << args[0];
    // rfind from position 0 tests for a prefix. The ending differs: -h is followed by a hint,
    // while 1 is read whole.
    EXPECT_EQ(r.err.rfind("synthplan: no plan exists below 462813 Hz", 0), 0u) << r.err;
    EXPECT_EQ(r.status, 1);
  }
}

} // namespace
} // namespace synthplan
