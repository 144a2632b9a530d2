// synthplan-sweep --nearest as a process: every row of a band (carried
// from one desired to the next), of a list (each planned on its own) and of
// a C table is the row of make_nearest_plan, on any board, with the band
// check, and on any number of threads; without --nearest nothing changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <synthplan/plan.hpp>

#include "rows/formats/c_table.hpp"
#include "rows/formats/csv_row.hpp"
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

// The CSV rows of the nearest plans of desired on b, with the band check.
std::string nearest_rows(const board& b, const std::vector<std::int32_t>& desired, bool band) {
  std::string rows(band ? csv_header_in_band : csv_header);
  for (const std::int32_t d : desired) {
    rows += board_csv_row(b, *make_nearest_plan(b, d), band);
  }
  return rows;
}

TEST(SweepNearest, BandsAreTheNearestPlans) {
  const board calibrated = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  const board other = {100'000'000'000, 21'289'382, 46, 21'400, 220};
  // A band from 0 Hz (a centre of 0): the window is the dividers 1 to
  // 32768, and wider than a block pays for.
  const board from_zero = {1'012'867'072, 27'837, 1, 0, 1'902};
  const struct {
    std::vector<std::string> args;
    board b;
    std::int64_t from, to, step;
    bool band;
  } cases[] = {
      // Near 2^31, 48 dividers in band: blocks of products and their ends.
      {{"2147400000", "2147483647"}, nominal_board, 2'147'400'000, 2'147'483'647, 1, false},
      {{"-j", "3", "--in-band", "2147000000", "2147483647", "17"},
       nominal_board,
       2'147'000'000,
       2'147'483'647,
       17,
       true},
      // Steps so large that each desired is planned on its own.
      {{"462813", "2147483647", "1000003"},
       nominal_board,
       462'813,
       2'147'483'647,
       1'000'003,
       false},
      {{"--ppb", "2", "--in-band", "49990000", "50010000", "3"},
       calibrated,
       49'990'000,
       50'010'000,
       3,
       true},
      {{"--clock", "100000000", "--r1", "46", "--base", "21289382", "--center", "21400", "--bw",
        "220", "999000000", "999100000"},
       other,
       999'000'000,
       999'100'000,
       1,
       false},
      {{"--clock", "1012867.072", "--r1", "1", "--base", "27837", "--center", "0", "--bw", "1902",
        "2147048624", "2147048720", "2"},
       from_zero,
       2'147'048'624,
       2'147'048'720,
       2,
       false},
      // A 300 kHz band: some 120 dividers tried, the sorted block's rows.
      {{"--bw", "300", "--in-band", "2022028000", "2022038000", "7"},
       {80'000'000'000, 10'644'691, 23, 10'700, 300},
       2'022'028'000,
       2'022'038'000,
       7,
       true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--nearest"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const process_result r = sweep(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, nearest_rows(c.b, band_of(c.from, c.to, c.step), c.band)) << c.args.back();
  }
}

TEST(SweepNearest, ListsAndTables) {
  testing::scratch_dir dir;
  const std::vector<std::int32_t> desired = {60'000'000, 462'813, 2'147'483'647, 55'000'002};
  const std::string list = dir.file("channels.txt", "60000000\n462813\n2147483647\n55000002\n");
  EXPECT_EQ(sweep({"--nearest", "--list", list}).out, nearest_rows(nominal_board, desired, false));
  const process_result table = sweep({"--nearest", "--format", "c", "--list", list});
  ASSERT_EQ(table.status, 0);
  std::string rows;
  for (const std::int32_t d : desired) {
    char row[csv_row_max];
    rows.append(row, write_c_row(row, *make_nearest_plan(nominal_board, d)));
  }
  EXPECT_NE(table.out.find("[] = {\n" + rows + "};\n"), std::string::npos) << table.out;
  // The rule changes rows: at 2147483000 the ordinary plan misses by
  // tenths of a hertz more.
  EXPECT_NE(sweep({"--nearest", "2147483000", "2147483000"}).out,
            sweep({"2147483000", "2147483000"}).out);
}

} // namespace
} // namespace synthplan
