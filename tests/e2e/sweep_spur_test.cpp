// synthplan-sweep --phase-bits as a process: every row's four spur columns
// are the library's worst spur at the DDS and in the loop for that row's
// plan, for bands (on any number of threads) and lists, on any board, with
// the band check and the nearest rule; JSON Lines writes a missing spur as
// null; --max-loop-spur keeps the nearest rule to settings under the limit,
// C tables too.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/spur.hpp>

#include "rows/formats/c_table.hpp"
#include "rows/formats/csv_row.hpp"
#include "rows/formats/spur_columns.hpp"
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

// How the expected rows are made.
struct row_rule {
  board b = nominal_board;
  bool nearest = false;
  bool band = false;
  std::int32_t phase_bits = 14;
  std::optional<double> loop_bw_hz;
  std::optional<double> max_loop_spur;
};

plan plan_of(const row_rule& rule, std::int32_t d) {
  if (rule.max_loop_spur) {
    return *make_nearest_plan(rule.b, d,
                              spur_limit{rule.phase_bits, *rule.loop_bw_hz, *rule.max_loop_spur});
  }
  return rule.nearest ? *make_nearest_plan(rule.b, d) : *make_plan(rule.b, d);
}

std::string expected_rows(const row_rule& rule, const std::vector<std::int32_t>& desired) {
  std::string rows(rule.band ? csv_header_in_band : csv_header);
  rows.insert(rows.size() - 1, spur_header);
  for (const std::int32_t d : desired) {
    const plan p = plan_of(rule, d);
    std::string text = board_csv_row(rule.b, p, rule.band);
    text.pop_back();
    char fields[spur_columns_max];
    const std::optional<spur> in_loop =
        rule.loop_bw_hz ? loop_spur(rule.b, p, rule.phase_bits, *rule.loop_bw_hz) : std::nullopt;
    text.append(fields,
                write_spur_fields(fields, worst_spur(rule.b, p.ftw, rule.phase_bits, 0), in_loop));
    rows += text + "\n";
  }
  return rows;
}

TEST(SweepSpur, BandsHaveTheLibrarysSpurs) {
  const board calibrated = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  row_rule loop;
  loop.loop_bw_hz = 20'000;
  row_rule dds_only;
  dds_only.phase_bits = 3;
  row_rule nearest_band = loop;
  nearest_band.nearest = true;
  nearest_band.band = true;
  nearest_band.b = calibrated;
  row_rule wide = loop;
  wide.phase_bits = 20;
  wide.loop_bw_hz = 2.5;
  const struct {
    std::vector<std::string> args;
    row_rule rule;
    std::int64_t from, to, step;
  } cases[] = {
      {{"--phase-bits", "14", "--loop-bw", "20000", "2147400000", "2147483647"},
       loop,
       2'147'400'000,
       2'147'483'647,
       1},
      {{"-j", "3", "--phase-bits=14", "--loop-bw=20000", "462813", "2147483647", "99991"},
       loop,
       462'813,
       2'147'483'647,
       99'991},
      {{"--phase-bits", "3", "50000000", "50001000"}, dds_only, 50'000'000, 50'001'000, 1},
      {{"--nearest", "--in-band", "--ppb", "2", "--phase-bits=14", "--loop-bw=20000", "49990000",
        "50010000", "7"},
       nearest_band,
       49'990'000,
       50'010'000,
       7},
      {{"--phase-bits=20", "--loop-bw=2.5", "1000000", "1200000", "3"},
       wide,
       1'000'000,
       1'200'000,
       3},
  };
  for (const auto& c : cases) {
    const process_result r = sweep(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected_rows(c.rule, band_of(c.from, c.to, c.step))) << c.args.back();
  }
}

TEST(SweepSpur, ListsAndJsonLines) {
  testing::scratch_dir dir;
  const std::string list = dir.file("channels.txt", "60000000\n462813\n2147483647\n");
  row_rule rule;
  rule.loop_bw_hz = 300;
  EXPECT_EQ(sweep({"--phase-bits=14", "--loop-bw=300", "--list", list}).out,
            expected_rows(rule, {60'000'000, 462'813, 2'147'483'647}));
  // A spur there is none of is null (no line within 300 Hz of this word's
  // carrier: its lines are 305 Hz apart), and one there is a number.
  const process_result json =
      sweep({"--format=jsonl", "--phase-bits=14", "--loop-bw=300", "2147483640", "2147483640"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"desired_hz\":2147483640,\"ndiv\":4640,\"ftw\":571491260,\"ddsout_hz\":10644854."
            "232669,\"pllout_hz\":2147483636.503634,\"error_hz\":-3.496366,\"spur_offset_hz\":-"
            "5291748.046875,\"spur_dbc\":-84.29,\"loop_spur_offset_hz\":null,\"loop_spur_dbc\":"
            "null}\n");
}

TEST(SweepSpur, ALimitOnTheInLoopSpur) {
  row_rule rule;
  rule.nearest = true;
  rule.loop_bw_hz = 20'000;
  rule.max_loop_spur = -108;
  const process_result r = sweep({"--nearest", "--phase-bits=14", "--loop-bw=20000",
                                  "--max-loop-spur=-108", "-j", "2", "2147483000", "2147483647"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected_rows(rule, band_of(2'147'483'000, 2'147'483'647, 1)));
  // Every setting chosen is under the limit, or the ordinary plan where
  // none in band is; and the limit changes some rows.
  int limited = 0;
  for (const std::int32_t d : band_of(2'147'483'000, 2'147'483'647, 1)) {
    const plan p = plan_of(rule, d);
    const std::optional<spur> s = loop_spur(nominal_board, p, 14, 20'000);
    EXPECT_TRUE(!s || s->dbc <= -108 || p.ftw == make_plan(d)->ftw) << d;
    limited += p.ftw != make_nearest_plan(nominal_board, d)->ftw ? 1 : 0;
  }
  EXPECT_GT(limited, 0);
  // A C table gains no columns, but its settings are the limited ones.
  const process_result table =
      sweep({"--format=c", "--nearest", "--phase-bits=14", "--loop-bw=20000",
             "--max-loop-spur=-108", "2147483000", "2147483010"});
  ASSERT_EQ(table.status, 0) << table.err;
  std::string rows;
  for (const std::int32_t d : band_of(2'147'483'000, 2'147'483'010, 1)) {
    char row[csv_row_max];
    rows.append(row, write_c_row(row, plan_of(rule, d)));
  }
  EXPECT_NE(table.out.find("[] = {\n" + rows + "};\n"), std::string::npos) << table.out;
}

// The README's worked example: the limit moves the in-loop spur out.
TEST(SweepSpur, TheWorkedExample) {
  const std::string header = "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,spur_offset_hz,"
                             "spur_dbc,loop_spur_offset_hz,loop_spur_dbc\n";
  EXPECT_EQ(
      sweep({"--nearest", "--phase-bits", "14", "--loop-bw", "20000", "2147483011", "2147483011"})
          .out,
      header + "2147483011,4609,575334926,10716448.090971,2147483010.925353,-0.074647,"
               "21714477.539062,-84.29,13427.734375,-75.15\n");
  EXPECT_EQ(sweep({"--nearest", "--phase-bits", "14", "--loop-bw", "20000", "--max-loop-spur",
                   "-100", "2147483011", "2147483011"})
                .out,
            header + "2147483011,4621,573840873,10688619.185239,2147483011.086512,0.086512,"
                     "-2336730.957031,-84.29,-19226.074219,-107.90\n");
}

} // namespace
} // namespace synthplan
