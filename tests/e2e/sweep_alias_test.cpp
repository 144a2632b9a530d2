// synthplan-sweep --harmonics as a process: every row's alias columns are
// the library's nearest alias of that row's word and its level in the loop,
// for bands (on any number of threads) and lists, on any board, beside the
// spur columns and the band check; JSON Lines writes an alias outside the
// loop as null; --min-alias-offset keeps the nearest rule and the search to
// settings whose aliases stand clear, C tables too; refused values write
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <synthplan/alias.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>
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
  std::int32_t phase_bits = 0; // 0: no spur columns
  std::int32_t harmonics = 16;
  std::optional<double> loop_bw_hz;
  std::optional<double> harmonic_dbc;
  std::optional<double> min_alias_offset;
};

plan plan_of(const row_rule& rule, std::int32_t d) {
  if (rule.min_alias_offset) {
    return *make_nearest_plan(rule.b, d, alias_limit{rule.harmonics, *rule.min_alias_offset});
  }
  return rule.nearest ? *make_nearest_plan(rule.b, d) : *make_plan(rule.b, d);
}

// ",harmonic,offset[,level]" of plan p, from the library's model.
std::string alias_fields(const row_rule& rule, const plan& p) {
  const std::optional<alias> a = nearest_alias(rule.b, p.ftw, rule.harmonics);
  std::string text = ",";
  char number[fixed6_max];
  if (a) {
    text += std::to_string(a->harmonic) + ",";
    text.append(number, write_fixed6(number, a->offset_hz));
  } else {
    text += ",";
  }
  if (rule.harmonic_dbc) {
    text += ",";
    const std::optional<double> level =
        loop_alias_dbc(rule.b, p, rule.harmonics, *rule.loop_bw_hz, *rule.harmonic_dbc);
    if (level) {
      text.append(number, write_level(number, *level));
    }
  }
  return text;
}

std::string expected_rows(const row_rule& rule, const std::vector<std::int32_t>& desired) {
  std::string rows(rule.band ? csv_header_in_band : csv_header);
  std::string columns;
  if (rule.phase_bits != 0) {
    columns += spur_header;
  }
  columns += ",alias_harmonic,alias_offset_hz";
  if (rule.harmonic_dbc) {
    columns += ",loop_alias_dbc";
  }
  rows.insert(rows.size() - 1, columns);
  for (const std::int32_t d : desired) {
    const plan p = plan_of(rule, d);
    std::string text = board_csv_row(rule.b, p, rule.band);
    text.pop_back();
    if (rule.phase_bits != 0) {
      char fields[spur_columns_max];
      const std::optional<spur> in_loop =
          rule.loop_bw_hz ? loop_spur(rule.b, p, rule.phase_bits, *rule.loop_bw_hz) : std::nullopt;
      text.append(fields, write_spur_fields(fields, worst_spur(rule.b, p.ftw, rule.phase_bits, 0),
                                            in_loop));
    }
    rows += text + alias_fields(rule, p) + "\n";
  }
  return rows;
}

// A band across the nominal band's crossing at 2 * fclk / 15: ndiv 129
// puts the DDS there near 59,826,087 Hz.
constexpr std::int32_t crossing_from = 59'820'000, crossing_to = 59'832'000;

TEST(SweepAlias, BandsHaveTheLibrarysAliases) {
  const board calibrated = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  row_rule plain;
  row_rule loop;
  loop.loop_bw_hz = 10'000;
  loop.harmonic_dbc = -60;
  row_rule everything = loop;
  everything.b = calibrated;
  everything.nearest = true;
  everything.band = true;
  everything.phase_bits = 14;
  everything.harmonics = 64;
  struct band_case {
    const char* name;
    row_rule rule;
    std::vector<std::string> args;
  };
  const band_case cases[] = {
      {"ordinary", plain, {"--harmonics=16"}},
      {"in the loop, two threads",
       loop,
       {"--harmonics=16", "--loop-bw=10000", "--harmonic-dbc=-60", "-j", "2"}},
      {"a calibrated clock, nearest, in band, with spurs",
       everything,
       {"--clock=80000000.160", "--nearest", "--in-band", "--phase-bits=14", "--harmonics=64",
        "--loop-bw=10000", "--harmonic-dbc=-60", "-j", "3"}},
  };
  for (const band_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {std::to_string(crossing_from), std::to_string(crossing_to)});
    const process_result r = sweep(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected_rows(c.rule, band_of(crossing_from, crossing_to, 1)));
  }
}

TEST(SweepAlias, ListsAndJsonLines) {
  testing::scratch_dir dir;
  const std::string list = dir.file("channels.txt", "59826086\n462813\n2147483647\n");
  row_rule rule;
  rule.loop_bw_hz = 10'000;
  rule.harmonic_dbc = -60.25;
  rule.harmonics = 2;
  EXPECT_EQ(
      sweep({"--harmonics=2", "--loop-bw=10000", "--harmonic-dbc=-60.25", "--list", list}).out,
      expected_rows(rule, {59'826'086, 462'813, 2'147'483'647}));
  // An alias outside the loop has no level: null.
  const process_result json =
      sweep({"--format=jsonl", "--nearest", "--harmonics=16", "--loop-bw=10000",
             "--harmonic-dbc=-60", "59826086", "59826087"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"desired_hz\":59826086,\"ndiv\":129,\"ftw\":572662297,\"ddsout_hz\":10666666.496545,"
            "\"pllout_hz\":59826086.002362,\"error_hz\":0.002362,\"alias_harmonic\":14,"
            "\"alias_offset_hz\":2.551824,\"loop_alias_dbc\":-45.02}\n"
            "{\"desired_hz\":59826087,\"ndiv\":128,\"ftw\":577136231,\"ddsout_hz\":10750000.011176,"
            "\"pllout_hz\":59826087.018718,\"error_hz\":0.018718,\"alias_harmonic\":14,"
            "\"alias_offset_hz\":-1250000.167638,\"loop_alias_dbc\":null}\n");
}

TEST(SweepAlias, AMinimumOffsetKeepsTheAliasesClear) {
  row_rule rule;
  rule.nearest = true;
  rule.min_alias_offset = 20'000;
  for (const char* jobs : {"1", "3"}) {
    const process_result r =
        sweep({"--nearest", "--harmonics=16", "--min-alias-offset=20000", "-j", jobs,
               std::to_string(crossing_from), std::to_string(crossing_to)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected_rows(rule, band_of(crossing_from, crossing_to, 1))) << jobs;
  }
  // Every setting chosen stands clear, and the limit moves some rows.
  int moved = 0;
  for (const std::int32_t d : band_of(crossing_from, crossing_to, 1)) {
    const plan p = plan_of(rule, d);
    EXPECT_TRUE(alias_clear(nominal_board, p.ftw, 16, 20'000)) << d;
    moved += p.ftw != make_nearest_plan(nominal_board, d)->ftw ? 1 : 0;
  }
  EXPECT_GT(moved, 100);
  // A C table gains no columns, but its settings are the limited ones.
  const process_result table = sweep({"--format=c", "--nearest", "--harmonics=16",
                                      "--min-alias-offset=20000", "59826080", "59826090"});
  ASSERT_EQ(table.status, 0) << table.err;
  std::string rows;
  for (const std::int32_t d : band_of(59'826'080, 59'826'090, 1)) {
    char row[csv_row_max];
    rows.append(row, write_c_row(row, plan_of(rule, d)));
  }
  EXPECT_NE(table.out.find("[] = {\n" + rows + "};\n"), std::string::npos) << table.out;
  // The search takes the limit too.
  const process_result searched = sweep({"--nearest", "--r1-range=20:26", "--harmonics=16",
                                         "--min-alias-offset=20000", "59826086", "59826090"});
  ASSERT_EQ(searched.status, 0) << searched.err;
  search s{20, 26};
  s.aliases = alias_limit{16, 20'000};
  for (const std::int32_t d : band_of(59'826'086, 59'826'090, 1)) {
    const choice c = *search_plan(nominal_board, d, s);
    EXPECT_NE(searched.out.find(std::to_string(d) + "," + std::to_string(c.r1) + "," +
                                std::to_string(c.p.ndiv) + "," + std::to_string(c.p.ftw) + ","),
              std::string::npos)
        << d;
    EXPECT_TRUE(alias_clear(nominal_board, c.p.ftw, 16, 20'000)) << d;
  }
}

// The README's worked example at the crossing: the 14th and 16th harmonics
// 2.55 Hz either side (the tie names the 14th), inside a 10 kHz loop; the
// limit moves the DDS to ndiv 128, a little farther from the desired value.
TEST(SweepAlias, TheWorkedExample) {
  const std::string header = "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,alias_harmonic,"
                             "alias_offset_hz,loop_alias_dbc\n";
  EXPECT_EQ(sweep({"--nearest", "--harmonics", "16", "--loop-bw", "10000", "--harmonic-dbc", "-60",
                   "59826086", "59826086"})
                .out,
            header + "59826086,129,572662297,10666666.496545,59826086.002362,0.002362,14,2.551824,"
                     "-45.02\n");
  EXPECT_EQ(sweep({"--nearest", "--harmonics", "16", "--loop-bw", "10000", "--harmonic-dbc", "-60",
                   "--min-alias-offset", "10000", "59826086", "59826086"})
                .out,
            header + "59826086,128,577136221,10749999.824911,59826085.982115,-0.017885,14,"
                     "-1249997.373670,\n");
}

TEST(SweepAlias, RefusedValuesWriteNothing) {
  const std::vector<std::vector<std::string>> refused = {
      {"--harmonics=65", "60000000", "60000000"},
      {"--harmonics=16", "--harmonic-dbc=-60", "60000000", "60000000"},
      {"--harmonics=16", "--loop-bw=1", "--harmonic-dbc=5", "60000000", "60000000"},
      {"--harmonics=16", "--min-alias-offset=10", "60000000", "60000000"},
      {"--nearest", "--harmonics=16", "--min-alias-offset=x", "60000000", "60000000"},
      {"--format=c", "--harmonics=16", "60000000", "60000000"},
      {"--loop-bw=10", "60000000", "60000000"},
  };
  for (const std::vector<std::string>& args : refused) {
    const process_result r = sweep(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find("--"), std::string::npos) << r.err;
  }
}

} // namespace
} // namespace synthplan
