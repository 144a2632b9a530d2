// synthplan's run for a board of one's own, in memory: the header names the
// board's centre, width and r1, the plan's lines are the board's, and below
// the board's lowest frequency the message names that frequency.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include <synthplan/plan.hpp>

#include "cli/run.hpp"
#include "io/string_sink.hpp"

namespace synthplan {
namespace {

struct board_run {
  int status;
  std::string out, err;
};

board_run run_for(const board& b, std::optional<std::string_view> argument) {
  string_sink out, err;
  const int status = run(argument, b, out.as_sink(), err.as_sink());
  return {status, out.text, err.text};
}

// A 2 MHz clock with r1 1 and a floor of 500 kHz: ftw 2^30 gives exactly
// 500 kHz, so these lines are known without the plan's arithmetic.
constexpr board two_mhz = {2'000'000'000, 500'000, 1, 700, 200};

TEST(BoardRun, HeaderAndLinesAreTheBoards) {
  const board_run exact = run_for(two_mhz, "1000000");
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(exact.out, "dds center = 700 kHz, dds bw = 200 kHz, r1 = 1\n"
                       "ddsout = 500000.000000 Hz\n"
                       "pllout = 1000000.000000 Hz (desired = 1000000.000000 Hz)\n");
  EXPECT_EQ(exact.err, "");

  // The nominal board is the command's own synthesizer.
  const board_run nominal = run_for(nominal_board, std::nullopt);
  EXPECT_EQ(nominal.status, 0);
  EXPECT_EQ(nominal.out, "dds center = 10700 kHz, dds bw = 110 kHz, r1 = 23\n"
                         "ddsout = 10720339.361578 Hz\n"
                         "pllout = 55000001.942010 Hz (desired = 55000002.000000 Hz)\n");

  // A zero band and a five-digit r1 are written as they are.
  const board wide_r1 = {80'000'000'000, 20'000'000, 65'535, 0, 0};
  const std::string out = run_for(wide_r1, std::nullopt).out;
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "dds center = 0 kHz, dds bw = 0 kHz, r1 = 65535\n");
}

TEST(BoardRun, BelowTheBoardsLowestTheMessageNamesIt) {
  const struct {
    board b;
    const char* argument;
    const char* err;
  } cases[] = {
      {two_mhz, "499999", "synthplan: no plan exists below 500000 Hz\n"},
      {two_mhz, "abc",
       "synthplan: no plan exists below 500000 Hz (read \"abc\" as 0 Hz; give whole hertz)\n"},
      {nominal_board, "462812", "synthplan: no plan exists below 462813 Hz\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const board_run result = run_for(c.b, c.argument);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out.find('\n') + 1, result.out.size()) << "the header alone: " << result.out;
    EXPECT_EQ(result.err, c.err);
  }
  const board_run negative = run_for(two_mhz, "-5");
  EXPECT_EQ(negative.status, 1);
  EXPECT_EQ(negative.out + negative.err, "");
}

TEST(BoardRun, AFailedHelpOrVersionWriteIsAFailure) {
  for (const char* argument : {"--help", "--version"}) {
    string_sink full, err;
    full.room = 0;
    EXPECT_EQ(run(std::string_view(argument), full.as_sink(), err.as_sink()), 1) << argument;
    string_sink out;
    EXPECT_EQ(run(std::string_view(argument), out.as_sink(), err.as_sink()), 0) << argument;
    EXPECT_FALSE(out.text.empty());
  }
}

} // namespace
} // namespace synthplan
