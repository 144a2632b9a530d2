// synthplan-sweep --nearest with the search's options as a process: every
// row of a band (each r1's nearest carried, or each row searched) and of a
// list is search_plan's, or with --alternatives search_plans', on one
// thread or several; rank and r1 stand after desired_hz; the fallbacks are
// told once on standard error; bad options are refused with nothing on
// standard output.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>
#include <synthplan/spur.hpp>

#include "tests/csv_rows.hpp"
#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::band_of;
using testing::board_csv_row;
using testing::process_result;
using testing::run_process;

using testing::sweep;

std::string shown(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) {
    text += arg + " ";
  }
  return text;
}

// The row of choice c of rank, the search's columns after desired_hz.
std::string choice_row(const board& b, const choice& c, std::size_t rank, bool with_rank,
                       bool with_r1) {
  std::string row = board_csv_row(b, c.p, false);
  std::string columns;
  if (with_rank) {
    columns += std::to_string(rank) + ",";
  }
  if (with_r1) {
    columns += std::to_string(c.r1) + ",";
  }
  row.insert(row.find(',') + 1, columns);
  return row;
}

// What the sweep writes for desired on b under s: the header, then each
// desired value's choices.
std::string search_rows(const board& b, const search& s, std::size_t alternatives, bool with_r1,
                        const std::vector<std::int32_t>& desired) {
  std::string header(csv_header);
  header.insert(header.find(','),
                std::string(alternatives != 0 ? ",rank" : "") + (with_r1 ? ",r1" : ""));
  std::string rows = header;
  for (const std::int32_t d : desired) {
    choice ranked[search_plans_max];
    const std::size_t count = alternatives == 0 ? 1 : search_plans(b, d, s, ranked, alternatives);
    if (alternatives == 0) {
      ranked[0] = *search_plan(b, d, s);
    }
    for (std::size_t i = 0; i < count; ++i) {
      rows += choice_row(b, ranked[i], i + 1, alternatives != 0, with_r1);
    }
  }
  return rows;
}

TEST(SweepSearch, BandsAndListsAreTheSearchesRows) {
  const board calibrated = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  const struct {
    std::vector<std::string> args; // the options before the band
    board b;
    search s;
    std::size_t alternatives;
    bool with_r1;
    std::int64_t from, to, step;
  } cases[] = {
      // The top of the band, each r1's nearest carried, on one thread and three.
      {{"-j", "1", "--r1-range", "1:32"},
       nominal_board,
       {1, 32},
       0,
       true,
       2'147'483'000,
       2'147'483'647,
       1},
      {{"-j", "3", "--r1-range", "1:32"},
       nominal_board,
       {1, 32},
       0,
       true,
       2'147'000'000,
       2'147'483'647,
       997},
      // Low frequencies: below r1 1's lowest, each row searched on its own.
      {{"--r1-range", "1:32"}, nominal_board, {1, 32}, 0, true, 2'999'990, 3'000'010, 1},
      // Limits and alternatives, on a calibrated board.
      {{"--ppb", "2", "--r1-range=10:30", "--ndiv-range", "100:400", "--pfd-range",
        "400000:500000.5", "--alternatives", "5", "-j", "2"},
       calibrated,
       {10, 30, 100, 400, pfd_range{400'000'000, 500'000'500}},
       5,
       true,
       50'000'000,
       50'100'000,
       997},
      // The board's own r1 with an ndiv range: no r1 column.
      {{"--ndiv-range", "120:128"},
       nominal_board,
       {23, 23, 120, 128},
       0,
       false,
       59'826'000,
       59'826'200,
       7},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--nearest"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {std::to_string(c.from), std::to_string(c.to), std::to_string(c.step)});
    const process_result run = sweep(args);
    EXPECT_EQ(run.status, 0) << shown(args) << run.err;
    EXPECT_EQ(run.out,
              search_rows(c.b, c.s, c.alternatives, c.with_r1, band_of(c.from, c.to, c.step)))
        << shown(args);
  }
}

TEST(SweepSearch, AListTellsItsFallbacksOnceAndExitsZero) {
  testing::scratch_dir dir;
  // 500 kHz has no in-band setting for r1 20 to 23; 3 MHz has for r1 32.
  const std::string list = dir.file("list", "3000000\n500000\n500001\n# a comment\n3000001\n");
  const search s{20, 32};
  const process_result run =
      sweep({"--nearest", "--r1-range", "20:32", "--alternatives", "2", "--list", list});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            search_rows(nominal_board, s, 2, true, {3'000'000, 500'000, 500'001, 3'000'001}));
  // The fallback is the board's ordinary plan at its own r1, alone.
  EXPECT_NE(run.out.find("\n500000,1,23," + std::to_string(make_plan(500'000)->ndiv) + ","),
            std::string::npos);
  EXPECT_EQ(run.err, "synthplan-sweep: 2 of 4 frequencies have no setting the search keeps, the "
                     "first 500000 Hz: no setting puts the DDS in band; their rows are the "
                     "board's ordinary plans\n");
  // The first in the list's order, with its own reason, though a later one
  // is lower: with and without alternatives (two kernels).
  const std::string descending = dir.file("descending", "50000000\n600000\n");
  for (const bool alternatives : {false, true}) {
    std::vector<std::string> args = {"--nearest", "--r1-range", "23:23",   "--ndiv-range",
                                     "1:1",       "--list",     descending};
    if (alternatives) {
      args.insert(args.end(), {"--alternatives", "2"});
    }
    const process_result first = sweep(args);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err,
              "synthplan-sweep: 2 of 2 frequencies have no setting the search keeps, the "
              "first 50000000 Hz: no in-band setting has ndiv in 1 to 1; their rows are "
              "the board's ordinary plans\n")
        << alternatives;
  }
}

TEST(SweepSearch, TheFallbackNamesTheLimitThatRemovedTheLast) {
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{"--ndiv-range", "1:5"}, "no in-band setting has ndiv in 1 to 5"},
      {{"--pfd-range", "1:2.5"}, "no setting in band and range has a PFD in 1 to 2.500 Hz"},
      {{"--phase-bits", "8", "--loop-bw", "100000000", "--max-loop-spur", "-200.25"},
       "every setting left has an in-loop spur above -200.25 dBc"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--nearest", "--r1-range", "22:24"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"60000000", "60000002"});
    const process_result run = sweep(args);
    EXPECT_EQ(run.status, 0) << shown(args) << run.err;
    EXPECT_EQ(run.err, "synthplan-sweep: 3 of 3 frequencies have no setting the search keeps, the "
                       "first 60000000 Hz: " +
                           c.reason + "; their rows are the board's ordinary plans\n")
        << shown(args);
  }
}

TEST(SweepSearch, JsonLinesAndSpurColumnsTakeTheRowsR1) {
  const process_result json = sweep({"--nearest", "--r1-range", "1:32", "--alternatives", "1",
                                     "--format", "jsonl", "3000000", "3000000"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "{\"desired_hz\":3000000,\"rank\":1,\"r1\":32,\"ndiv\":9,\"ftw\":572662306,"
                      "\"ddsout_hz\":10666666.664183,\"pllout_hz\":2999999.999302,"
                      "\"error_hz\":-0.000698}\n");
  // The in-loop spur is raised by the row's own ndiv / r1.
  const process_result spurs = sweep({"--nearest", "--r1-range", "1:32", "--phase-bits", "12",
                                      "--loop-bw", "1000000", "3000000", "3000000"});
  ASSERT_EQ(spurs.status, 0) << spurs.err;
  board with_r1 = nominal_board;
  with_r1.r1 = 32;
  const choice chosen = *search_plan(nominal_board, 3'000'000, search{1, 32});
  ASSERT_EQ(chosen.r1, 32);
  const std::optional<spur> in_loop = loop_spur(with_r1, chosen.p, 12, 1'000'000);
  ASSERT_TRUE(in_loop.has_value());
  char level[32];
  std::snprintf(level, sizeof level, "%.2f\n", in_loop->dbc);
  const std::string out = spurs.out;
  EXPECT_EQ(out.substr(out.size() - std::string(level).size()), level) << out;
}

// The README's worked example: at 3 MHz r1 = 23 has no setting in band,
// r1 = 32 has one; under a PFD range, r1 25's two words.
TEST(SweepSearch, TheWorkedExample) {
  EXPECT_EQ(sweep({"--nearest", "--in-band", "3000000", "3000000"}).out,
            "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,in_band\n"
            "3000000,6,617401546,11499999.947846,2999999.986395,-0.013605,0\n");
  EXPECT_EQ(sweep({"--nearest", "--in-band", "--r1-range", "1:32", "3000000", "3000000"}).out,
            "desired_hz,r1,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,in_band\n"
            "3000000,32,9,572662306,10666666.664183,2999999.999302,-0.000698,1\n");
  EXPECT_EQ(sweep({"--nearest", "--r1-range", "1:32", "--pfd-range", "400000:500000",
                   "--alternatives", "3", "3000000", "3000000"})
                .out,
            "desired_hz,rank,r1,ndiv,ftw,ddsout_hz,pllout_hz,error_hz\n"
            "3000000,1,25,7,575218834,10714285.708964,2999999.998510,-0.001490\n"
            "3000000,2,25,7,575218835,10714285.727590,3000000.003725,0.003725\n");
}

// Readings of searched plans are fitted against the same plans: each
// measured value below is the exact output, to the microhertz, of the
// nominal board's search of r1 1 to 32 at a clock of 80000000.160 Hz (r1
// 32, 32, 11 and 27), so the fit gives that clock back and every residual
// is 0; fitted against the nearest rule's plans at r1 23 they are not.
TEST(SweepSearch, CalibrationFitsTheSearchedPlans) {
  testing::scratch_dir dir;
  const std::string readings =
      dir.file("readings", "3000000 3000000.005302\n5000000 5000000.008836\n"
                           "60000000 60000000.116613\n2147483000 2147483004.288661\n");
  const process_result searched =
      sweep({"--nearest", "--r1-range", "1:32", "--calibrate", readings});
  ASSERT_EQ(searched.status, 0) << searched.err;
  EXPECT_EQ(searched.out.substr(0, searched.out.find('\n')), "--clock 80000000.160");
  std::size_t rows = 0;
  for (std::size_t at = searched.out.find('\n', searched.out.find('\n') + 1);
       at + 1 < searched.out.size(); at = searched.out.find('\n', at + 1)) {
    const std::string row = searched.out.substr(at + 1, searched.out.find('\n', at + 1) - at - 1);
    EXPECT_NE(row.find(",0.000000,"), std::string::npos) << row; // residual_hz
    ++rows;
  }
  EXPECT_EQ(rows, 4u);
  const process_result nearest = sweep({"--nearest", "--calibrate", readings});
  ASSERT_EQ(nearest.status, 0) << nearest.err;
  EXPECT_NE(nearest.out.substr(0, nearest.out.find('\n')), "--clock 80000000.160");
  // Alternatives have no one plan to fit.
  EXPECT_EQ(
      sweep({"--nearest", "--r1-range", "1:32", "--alternatives", "2", "--calibrate", readings})
          .status,
      2);
}

TEST(SweepSearch, BadOptionsAreRefusedWithNothingWritten) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--r1-range", "1:32"},
       "--r1-range searches the nearest rule's settings: give --nearest or --hop"},
      {{"--alternatives", "3"},
       "--alternatives searches the nearest rule's settings: give --nearest"},
      {{"--nearest", "--r1-range", "32:1"}, "--r1-range has A above B: \"32:1\""},
      {{"--nearest", "--r1-range", "0:4"}, "--r1-range reaches outside 1 to 65535: \"0:4\""},
      {{"--nearest", "--r1-range", "1:65536"},
       "--r1-range reaches outside 1 to 65535: \"1:65536\""},
      {{"--nearest", "--r1-range", "1"},
       "--r1-range is not A:B, two whole numbers from 1 to 65535: \"1\""},
      {{"--nearest", "--r1-range", "1:-2"},
       "--r1-range is not A:B, two whole numbers from 1 to 65535: \"1:-2\""},
      {{"--nearest", "--base", "100", "--r1-range", "90:100"},
       "--r1-range reaches r1 100, and r1 must stay below --base, 100 Hz: \"90:100\""},
      {{"--nearest", "--ndiv-range", "5:4"}, "--ndiv-range has A above B: \"5:4\""},
      {{"--nearest", "--ndiv-range", "1:2147483648"},
       "--ndiv-range reaches outside 1 to 2147483647: \"1:2147483648\""},
      {{"--nearest", "--pfd-range", "0:5"}, "--pfd-range has a MIN that is not above 0: \"0:5\""},
      {{"--nearest", "--pfd-range", "6:5"}, "--pfd-range has MIN above MAX: \"6:5\""},
      {{"--nearest", "--pfd-range", "1.0001:5"},
       "--pfd-range is not MIN:MAX, two frequencies in Hz up to 3 decimals: \"1.0001:5\""},
      {{"--nearest", "--alternatives", "0"},
       "--alternatives is not a number of settings from 1 to 100: \"0\""},
      {{"--nearest", "--alternatives", "101"},
       "--alternatives is not a number of settings from 1 to 100: \"101\""},
      {{"--nearest", "--alternatives", "2", "--format", "c"},
       "--alternatives writes several rows a frequency, and a C table has one"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"3000000", "3000001"});
    const process_result run = sweep(args);
    EXPECT_EQ(run.status, 2) << shown(args);
    EXPECT_EQ(run.out, "") << shown(args);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "synthplan-sweep: " + c.message)
        << shown(args);
  }
}

} // namespace
} // namespace synthplan
