// Behaviours of the sweep that nothing else pins, each by a row or a
// message of its own: a PFD range moving a hop table's divider, a word just
// below a whole one, which of a hop table's two messages, a set of exactly
// 1,048,576 values, a step error's rounding, the decimal lists' grammar,
// signs where none is allowed, a spur limit at one phase bit, the search's
// tie order, a list row over 2^20 dividers, a searched row's loop gain, and
// the nearest band's wide window and residue blocks. Each expected line is
// a whole row or message, so any wrong answer of its kind fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::process_result;
using testing::run_process;

using testing::sweep;

struct pin {
  const char* what;
  std::vector<std::string> args;
  std::string input; // standard input, for --list -
  int status;
  std::string line; // a whole line of standard output (status 0) or error
};

TEST(SweepPins, EachBehavioursRowOrMessage) {
  const std::string ordinary_60m =
      "60000000.000000,129,574327022,10697674.416006,59999999.985423,-0.014577,";
  const pin pins[] = {
      {"a PFD range moves a hop table's divider",
       {"--hop", "--pfd-range", "462000:465000", "--tones", "2000000000:1000:4"},
       "",
       0,
       "2000001000.000000,4303,573926895,10690221.469849,2000000999.337467,-0.662533,0.127877"},
      {"a value whose exact word is just below a whole word",
       {"--hop", "--list", "-"},
       "60048575.969008\n",
       0,
       "60048575.969008,129,574791997,10706335.250288,60048575.969008,-0.000000,"},
      {"an ndiv range with no divider in band",
       {"--hop", "--ndiv-range", "200:300", "--tones", "60000000:1:2"},
       "",
       2,
       "synthplan-sweep: no divider from 200 to 300 puts any of the set in band at r1 23"},
      {"the first value is weighed: a set too wide, not out of band",
       {"--hop", "--list", "-"},
       "60000000\n14097100\n",
       2,
       "synthplan-sweep: no one divider holds the set: it spans 14097100.000000 to 60000000.000000 "
       "Hz, a ratio of 4.256195, and one divider holds at most 1.010333 (the DDS band's edges, "
       "10755000 / 10645000 Hz)"},
      {"a step error's rounding",
       {"--hop", "--list", "-"},
       "60634139.589761\n60728599.217549\n",
       0,
       "60728599.217549,131,572426431,10662273.149937,60728599.245296,0.027747,0.068035"},
      {"JSON Lines keep in_band in a hop table",
       {"--hop", "--in-band", "--format", "jsonl", "--tones", "60000000:1:2"},
       "",
       0,
       "{\"desired_hz\":60000000.000000,\"ndiv\":129,\"ftw\":574327022,\"ddsout_hz\":10697674."
       "416006,\"pllout_hz\":59999999.985423,\"error_hz\":-0.014577,\"in_band\":true,\"step_"
       "error_hz\":null}"},
      {"a decimal list's point is '.' alone",
       {"--hop", "--list", "-"},
       "60000000,5\n",
       2,
       "synthplan-sweep: standard input:1: not a frequency in hertz, digits with up to 6 decimals: "
       "\"60000000,5\""},
      {"a blank ends a line's decimals: nothing may follow",
       {"--hop", "--list", "-"},
       "60000000.5 3\n",
       2,
       "synthplan-sweep: standard input:1: not a frequency in hertz, digits with up to 6 decimals: "
       "\"60000000.5 3\""},
      {"a trailing blank is taken", {"--hop", "--list", "-"}, "60000000 \n", 0, ordinary_60m},
      {"whole digits are bounded before they overflow",
       {"--hop", "--list", "-"},
       "9300000000000\n",
       2,
       "synthplan-sweep: standard input:1: above 2147483647 Hz: \"9300000000000\""},
      {"no sign on a measured value",
       {"--calibrate", "-"},
       "55000002 -55000002.147571\n",
       2,
       "synthplan-sweep: standard input:1: not a number: \"55000002 -55000002.147571\""},
      {"no sign on a clock",
       {"--clock", "-80000000", "60000000", "60000000"},
       "",
       2,
       "synthplan-sweep: --clock is not hertz with up to three decimals: \"-80000000\""},
      {"a spur limit at one phase bit keeps a real r1 22 setting",
       {"--nearest", "--r1-range", "22:23", "--phase-bits", "1", "--loop-bw", "20000",
        "--max-loop-spur", "-10", "60000000", "60000000"},
       "",
       0,
       "60000000,22,124,571507745,10645161.289722,59999999.996613,-0.003387,-21290322.579443,0.00,"
       "0.149012,-32.83"},
      {"a tie of errors: the larger divider first, where it has the larger word",
       {"--nearest", "--center", "1", "--bw", "1", "--r1", "1", "--base", "2", "--ndiv-range",
        "911757:911758", "--r1-range", "1:1", "--alternatives", "4", "941093750", "941093750"},
       "",
       0,
       "941093750,3,1,911758,55415,1032.184809,941102757.491171,9007.491171"},
      {"the same tie's second",
       {"--nearest", "--center", "1", "--bw", "1", "--r1", "1", "--base", "2", "--ndiv-range",
        "911757:911758", "--r1-range", "1:1", "--alternatives", "4", "941093750", "941093750"},
       "",
       0,
       "941093750,4,1,911757,55414,1032.166183,941084742.508829,-9007.491171"},
      {"a list row over 2^20 dividers",
       {"--nearest", "--r1-range", "1:1100", "--list", "-"},
       "2000000000\n",
       0,
       "2000000000,11,2048,576716800,10742187.500000,2000000000.000000,0.000000"},
      {"a searched row's loop gain at its own r1",
       {"--nearest", "--r1-range", "22:23", "--phase-bits", "14", "--loop-bw", "20000", "60000000",
        "60000000"},
       "",
       0,
       "60000000,22,124,571507745,10645161.289722,59999999.996613,-0.003387,-10322570.800781,"
       "-84.29,305.175781,-99.10"},
      {"a window too wide for a sorted block",
       {"--nearest", "--in-band", "--center", "10", "--bw", "18", "--r1", "1", "--base", "2",
        "1000000000", "1000000001"},
       "",
       0,
       "1000000001,123693,434035,8084.531873,1000000001.024455,0.024455,1"},
      {"a residue block of 64 dividers",
       {"--nearest", "--r1", "32", "2050166697", "2050166697"},
       "",
       0,
       "2050166697,6163,571500822,10645032.338798,2050166697.000386,0.000386"},
  };
  for (const pin& p : pins) {
    const process_result r = sweep(p.args, p.input);
    EXPECT_EQ(r.status, p.status) << p.what << "\n" << r.err;
    const std::string& text = p.status == 0 ? r.out : r.err;
    EXPECT_NE(("\n" + text).find("\n" + p.line + "\n"), std::string::npos) << p.what << ":\n"
                                                                           << text;
  }
  // A hop band of exactly 1,048,576 values is one table: its header and
  // every row.
  const process_result most = sweep({"--hop", "2000000000", "2001048575"}, "");
  EXPECT_EQ(most.status, 0) << most.err;
  std::size_t lines = 0;
  for (const char c : most.out) {
    lines += c == '\n' ? 1 : 0;
  }
  EXPECT_EQ(lines, 1'048'577u);
  EXPECT_EQ(sweep({"--hop", "2000000000", "2001048576"}, "").status, 2);
}

} // namespace
} // namespace synthplan
