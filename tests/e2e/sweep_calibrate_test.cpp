// synthplan-sweep --calibrate as a process: a file of counter readings (or
// standard input) fits the clock, whose first line re-plans on the
// calibrated board as it is; a bad reading or a refused fit is status 2
// with its message and nothing on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::process_result;

process_result sweep(const std::vector<std::string>& args, const char* in_path = nullptr) {
  return testing::run_process(SYNTHPLAN_SWEEP_EXE, args, nullptr, in_path);
}

TEST(SweepCalibrate, ReadingsFitTheClockAndItsLineReplans) {
  testing::scratch_dir dir;
  // The default plan's setting (55000001.942010 Hz at 80 MHz) on a clock 2
  // ppb fast gives 55000002.052010 Hz: the fit is 80000000.16 Hz; the
  // reading's rounding to the microhertz leaves 55 nHz, -0.000001 ppb.
  const std::string readings =
      dir.file("readings.txt", "# desired measured\r\n55000002 55000002.052010\r\n");
  const process_result fit = sweep({"--calibrate", readings});
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.err, "synthplan-sweep: fitted clock 80000000.160 Hz, +0.002 ppm (+2.000 ppb) from "
                     "the board's 80000000.000 Hz; worst residual 0.000000 Hz (-0.000 ppb) at "
                     "55000002 Hz\n");
  EXPECT_EQ(sweep({"-q", "--calibrate", readings}).err, "");
  EXPECT_EQ(fit.out, "--clock 80000000.160\n"
                     "desired_hz,measured_hz,expected_hz,residual_hz,residual_ppb\n"
                     "55000002,55000002.052010,55000002.052010,0.000000,-0.000001\n");
  // The first line is the option to plan with: the same rows as --ppb 2.
  EXPECT_EQ(sweep({"--clock", "80000000.160", "55000002", "55000004"}).out,
            sweep({"--ppb", "2", "55000002", "55000004"}).out);
  // From standard input, by the nearest rule, on a board of its own.
  const process_result nearest =
      sweep({"--nearest", "--r1", "23", "--calibrate", "-"}, readings.c_str());
  EXPECT_EQ(nearest.status, 0) << nearest.err;
  EXPECT_EQ(nearest.out.substr(0, 8), "--clock ");
}

// Readings of the nominal board's nearest plans (each another setting than
// the ordinary plan's) on a clock 2 ppb fast, each the exact output to the
// microhertz: --nearest fits that clock, and the ordinary rule, fitting
// other plans, another.
TEST(SweepCalibrate, TheNearestRuleFitsNearestPlans) {
  testing::scratch_dir dir;
  const std::string readings = dir.file("readings.txt", "50462813 50462813.110636\n"
                                                        "2147483000 2147483004.227473\n"
                                                        "1000000000 1000000002.006479\n");
  const process_result nearest = sweep({"--nearest", "--calibrate", readings});
  ASSERT_EQ(nearest.status, 0) << nearest.err;
  EXPECT_EQ(nearest.out.substr(0, nearest.out.find('\n')), "--clock 80000000.160");
  const process_result ordinary = sweep({"--calibrate", readings});
  ASSERT_EQ(ordinary.status, 0) << ordinary.err;
  EXPECT_EQ(ordinary.out.substr(0, ordinary.out.find('\n')), "--clock 80000000.247");
}

// A fit far from the board's clock warns and still exits 0 with the fit;
// --max-offset-ppm refuses it instead, with nothing on standard output.
TEST(SweepCalibrate, FarFitsWarnOrAreRefused) {
  testing::scratch_dir dir;
  const std::string far = dir.file("far.csv", "desired,measured\n55000002,55100002\n");
  const process_result warned = sweep({"-q", "--calibrate", far});
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.out.substr(0, 21), "--clock 80145454.625\n");
  EXPECT_EQ(warned.err, "synthplan-sweep: warning: the fitted clock is more than 1000 ppm from the "
                        "board's: a reading may be of another frequency (the largest residual is "
                        "line 2 of \"" +
                            far + "\", at 55000002 Hz)\n");
  for (const char* bound : {"1000", "1818.182"}) {
    const process_result refused = sweep({"--max-offset-ppm", bound, "--calibrate", far});
    EXPECT_EQ(refused.status, 2) << bound;
    EXPECT_EQ(refused.out, "") << bound;
    EXPECT_EQ(refused.err.substr(0, refused.err.find(" ppm")),
              "synthplan-sweep: \"" + far + "\": the fitted clock, 80145454.625 Hz, is +1818.183")
        << bound;
  }
  const process_result within = sweep({"-q", "--max-offset-ppm", "1818.183", "--calibrate", far});
  EXPECT_EQ(within.status, 0);
  EXPECT_EQ(within.out.substr(0, 21), "--clock 80145454.625\n");
  // Relative to the board given: a reading of the plan of a board 2 ppb
  // fast, at that clock, fits it, 0 ppm from the board's.
  const std::string close = dir.file("close.txt", "55000002 55000001.956448\n");
  const process_result fast =
      sweep({"--clock", "80000000.160", "--max-offset-ppm", "0.001", "--calibrate", close});
  EXPECT_EQ(fast.status, 0) << fast.err;
  EXPECT_EQ(fast.err, "synthplan-sweep: fitted clock 80000000.160 Hz, +0.000 ppm (+0.000 ppb) from "
                      "the board's 80000000.160 Hz; worst residual 0.000000 Hz (-0.000 ppb) at "
                      "55000002 Hz\n");
  EXPECT_EQ(fast.out.substr(0, 21), "--clock 80000000.160\n");
}

TEST(SweepCalibrate, BadReadingsAndRefusedFitsWriteNothing) {
  testing::scratch_dir dir;
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"55000002 55000001.956448\n60000000\n",
       "synthplan-sweep: \"f\":2: no measured value: \"60000000\"\n"},
      {"55000002 1.2345678\n",
       "synthplan-sweep: \"f\":1: more than 6 decimals: \"55000002 1.2345678\"\n"},
      {"55000002 0\n", "synthplan-sweep: \"f\":1: a measured value of 0: \"55000002 0\"\n"},
      {"400000 400000\n",
       "synthplan-sweep: \"f\":1: no plan exists below 462813 Hz: \"400000 400000\"\n"},
      {"# nothing yet\n", "synthplan-sweep: \"f\" has no readings\n"},
      {"55000002 55\n", "synthplan-sweep: \"f\": the fitted clock, 80 Hz, is outside 1000000 to "
                        "4294967295.999 Hz\n"},
  };
  for (const auto& c : cases) {
    const std::string file = dir.file("f", c.text);
    const process_result r =
        testing::run_process_after("cd " + dir.path(), SYNTHPLAN_SWEEP_EXE, {"--calibrate", "f"});
    EXPECT_EQ(r.status, 2) << c.text;
    EXPECT_EQ(r.out, "") << c.text;
    EXPECT_EQ(r.err, c.message);
  }
  EXPECT_EQ(sweep({"--calibrate", "f", "1", "2"}).status, 2);
}

} // namespace
} // namespace synthplan
