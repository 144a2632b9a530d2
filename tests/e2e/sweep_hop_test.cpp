// synthplan-sweep --hop as a process: tones, lists with decimals and bands
// give the library's table, one divider throughout, every row's texts
// against the tests' own exact arithmetic (desired_hz with six decimals,
// error_hz the double pllout less the exact value, step_error_hz the exact
// outputs' step less the desired step); JSON Lines and the spur and alias
// columns; a limit keeps only tables whose every row passes; the two
// messages of a set with no table, and refused values writing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <synthplan/alias.hpp>
#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/settle.hpp>

#include "tests/csv_rows.hpp"
#include "tests/nearest_model.hpp"
#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using namespace testing::nearest_model;
using testing::process_result;
using testing::run_process;

using testing::fields_of;
using testing::lines_of;
using testing::sweep;

// value micro-units with six decimals, "-" where negative.
std::string micro_text(bool negative, std::uint64_t value) {
  const std::string fraction = std::to_string(1'000'000 + value % 1'000'000).substr(1);
  return (negative ? "-" : "") + std::to_string(value / 1'000'000) + "." + fraction;
}

// n / 2^s rounded to the nearest whole, a tie to even, and its text.
std::string rounded_text(bool negative, u128 n, int s) {
  std::uint64_t rest = 0;
  const u128 q = testing::exact::divide(n, std::uint64_t{1} << s, rest);
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  const bool up = s > 0 && (rest > half || (rest == half && (q.low & 1) != 0));
  return micro_text(negative, q.low + (up ? 1 : 0));
}

// pllout - d exactly, to six decimals: pllout = m * 2^e.
std::string exact_error_text(double pllout, std::int64_t d) {
  int exponent = 0;
  const double fraction = std::frexp(pllout, &exponent); // pllout = fraction * 2^exponent
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int s = 53 - exponent; // pllout = m / 2^s, s > 0 for every plan below 2^53
  const u128 a = multiply(m, 1'000'000);
  const u128 b = shift_left(u128{0, static_cast<std::uint64_t>(d)}, s);
  return below(a, b) ? rounded_text(true, minus(b, a), s) : rounded_text(false, minus(a, b), s);
}

// C * n * w * 1000 - d * 2^32 * r1, signed.
struct signed_error {
  bool negative;
  u128 magnitude;
};
signed_error exact_error(const board& b, std::int32_t r1, std::int32_t n, std::uint32_t w,
                         std::int64_t d) {
  const u128 made = times(multiply(static_cast<std::uint64_t>(b.ddsclk_millihertz) * 1000,
                                   static_cast<std::uint64_t>(n)),
                          w);
  const u128 wanted =
      shift_left(multiply(static_cast<std::uint64_t>(d), static_cast<std::uint64_t>(r1)), 32);
  return below(made, wanted) ? signed_error{true, minus(wanted, made)}
                             : signed_error{false, minus(made, wanted)};
}

// (to - from) / (2^32 * r1) micro-units, to nearest, a tie to even.
std::string step_error_text(const signed_error& from, const signed_error& to, std::int32_t r1) {
  bool negative = false;
  u128 n{0, 0};
  if (from.negative != to.negative) {
    negative = to.negative;
    n = from.magnitude;
    const std::uint64_t low = n.low + to.magnitude.low;
    n = {n.high + to.magnitude.high + (low < n.low ? 1 : 0), low};
  } else if (below(from.magnitude, to.magnitude)) {
    negative = to.negative;
    n = minus(to.magnitude, from.magnitude);
  } else {
    negative = !to.negative;
    n = minus(from.magnitude, to.magnitude);
  }
  std::uint64_t rest = 0;
  const std::uint64_t divisor = static_cast<std::uint64_t>(r1) << 32;
  const u128 q = testing::exact::divide(n, divisor, rest);
  const bool up = 2 * rest > divisor || (2 * rest == divisor && (q.low & 1) != 0);
  const std::uint64_t value = q.low + (up ? 1 : 0);
  return micro_text(negative && (value != 0 || rest != 0), value);
}

std::string fixed6(double value) {
  char text[fixed6_max];
  return std::string(text, write_fixed6(text, value));
}

// The CSV rows the sweep writes of the library's table of desired on b, the
// plan's texts from the tests' own arithmetic.
std::string expected_rows(const board& b, const search* s, const std::vector<std::int64_t>& desired,
                          bool r1_column) {
  hop head{};
  std::vector<std::uint32_t> words(desired.size());
  EXPECT_EQ(make_hop_table(b, s, desired.data(), desired.size(), head, words.data()),
            hop_status::made);
  std::string rows = r1_column
                         ? "desired_hz,r1,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,step_error_hz\n"
                         : "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,step_error_hz\n";
  for (std::size_t i = 0; i < desired.size(); ++i) {
    const double ddsout =
        nearest_quotient(multiply(static_cast<std::uint64_t>(b.ddsclk_millihertz), words[i]),
                         std::uint64_t{1000} << 32);
    const double pllout = (ddsout * static_cast<double>(head.ndiv)) * (1.0 / head.r1);
    rows += micro_text(false, static_cast<std::uint64_t>(desired[i])) +
            (r1_column ? "," + std::to_string(head.r1) : "") + "," + std::to_string(head.ndiv) +
            "," + std::to_string(words[i]) + "," + fixed6(ddsout) + "," + fixed6(pllout) + "," +
            exact_error_text(pllout, desired[i]) + ",";
    if (i > 0) {
      rows += step_error_text(exact_error(b, head.r1, head.ndiv, words[i - 1], desired[i - 1]),
                              exact_error(b, head.r1, head.ndiv, words[i], desired[i]), head.r1);
    }
    rows += "\n";
  }
  return rows;
}

TEST(SweepHop, TonesListsAndBandsAreTheLibrarysTable) {
  // The four tones of a WSPR transmitter at 144,489,000 Hz.
  const std::vector<std::int64_t> wspr = {144'489'000'000'000, 144'489'001'464'844,
                                          144'489'002'929'688, 144'489'004'394'532};
  const process_result tones = sweep({"--hop", "--tones", "144489000:1.464844:4"});
  ASSERT_EQ(tones.status, 0) << tones.err;
  EXPECT_EQ(tones.out, expected_rows(nominal_board, nullptr, wspr, false));
  // The same tones at 14,097,100 Hz, found by the search over r1.
  const std::vector<std::int64_t> low = {14'097'100'000'000, 14'097'101'464'844, 14'097'102'929'688,
                                         14'097'104'394'532};
  const search r1s{1, 32};
  const process_result searched =
      sweep({"--hop", "--r1-range", "1:32", "--tones", "14097100:1.464844:4"});
  ASSERT_EQ(searched.status, 0) << searched.err;
  EXPECT_EQ(searched.out, expected_rows(nominal_board, &r1s, low, true));
  // A list with decimals, blanks and comments, on a calibrated board.
  const board calibrated = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  const process_result listed =
      sweep({"--hop", "--clock", "80000000.160", "--list", "-"},
            "60000000.5\n\n60000001.25 # a tone\n60000010\n# done\n59999990.000001\n");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, expected_rows(calibrated, nullptr,
                                      {60'000'000'500'000, 60'000'001'250'000, 60'000'010'000'000,
                                       59'999'990'000'001},
                                      false));
  // A band, in whole hertz.
  const process_result band = sweep({"--hop", "2147480000", "2147483647", "37"});
  ASSERT_EQ(band.status, 0) << band.err;
  std::vector<std::int64_t> values;
  for (std::int64_t d = 2'147'480'000; d <= 2'147'483'647; d += 37) {
    values.push_back(d * 1'000'000);
  }
  EXPECT_EQ(band.out, expected_rows(nominal_board, nullptr, values, false));
}

TEST(SweepHop, JsonLinesAndTheSpurAndAliasColumns) {
  const process_result json = sweep({"--hop", "--format", "jsonl", "--tones", "60000000:0.5:2"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(
      json.out.substr(0, json.out.find('\n')).find("\"desired_hz\":60000000.000000,\"ndiv\":"), 1u);
  EXPECT_NE(json.out.find(",\"step_error_hz\":null}\n{"), std::string::npos) << json.out;
  // The spur and alias columns are the library's of each row's plan.
  const process_result columns =
      sweep({"--hop", "--phase-bits", "14", "--harmonics", "16", "--tones", "59826000:20:5"});
  ASSERT_EQ(columns.status, 0) << columns.err;
  const std::string header = columns.out.substr(0, columns.out.find('\n'));
  EXPECT_EQ(header,
            "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,spur_offset_hz,spur_dbc,"
            "loop_spur_offset_hz,loop_spur_dbc,alias_harmonic,alias_offset_hz,step_error_hz");
  const std::size_t second = columns.out.find('\n') + 1;
  const std::string row = columns.out.substr(second, columns.out.find('\n', second) - second);
  std::vector<std::string> fields;
  for (std::size_t at = 0; at <= row.size();) {
    const std::size_t end = std::min(row.find(',', at), row.size());
    fields.push_back(row.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(fields.size(), 13u);
  const std::int64_t ftw = std::stoll(fields[2]);
  const std::optional<alias> a = nearest_alias(nominal_board, ftw, 16);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(fields[10], std::to_string(a->harmonic));
  EXPECT_EQ(fields[11], fixed6(a->offset_hz));
  EXPECT_EQ(fields[7], "-84.29");
  EXPECT_EQ(fields[12], ""); // the first row has no step
}

// --settle: each row after the first has the library's settling of its
// step, the exact outputs' difference 80 MHz * ndiv * (w - w') / (2^32 *
// r1), here an exact numerator and one division; the first row's fields
// empty (null in JSON Lines); never a relock, as the divider stays.
TEST(SweepHop, EachStepsSettling) {
  const process_result table = sweep(
      {"--hop", "--loop-bw", "10000", "--settle", "0.01", "--phase-margin", "40", "--list", "-"},
      "144489000\n144489001.464844\n144489005\n144488000\n");
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.err, "");
  const std::vector<std::string> lines = lines_of(table.out);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,step_error_hz,settle_us,"
                      "overshoot_hz,relock");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 4), ",,,,");
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string> before = fields_of(lines[i - 1]), row = fields_of(lines[i]);
    ASSERT_EQ(row.size(), 10u);
    const double ndiv = std::stod(row[1]);
    const double words = std::stod(row[2]) - std::stod(before[2]);
    const double step = 80e6 * ndiv * words / (4294967296.0 * 23); // exact above, one rounding
    const std::optional<settling> s = settle(10000, 40, step, 0.01);
    ASSERT_TRUE(s);
    EXPECT_EQ(row[7], fixed6(s->settle_s * 1e6)) << lines[i];
    EXPECT_EQ(row[8], fixed6(s->overshoot_hz)) << lines[i];
    EXPECT_EQ(row[9], "0");
  }
  // The first step is six words, about 139 us at 45 degrees; at 40 the
  // loop rings longer.
  EXPECT_GT(std::stod(fields_of(lines[2])[7]), 139.122684);
  const process_result json = sweep({"--hop", "--format", "jsonl", "--loop-bw", "10000", "--settle",
                                     "0.01", "--tones", "144489000:1.464844:2"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"settle_us\":null,\"overshoot_hz\":null,\"relock\":null}\n"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find(",\"relock\":false}\n", json.out.find('\n')), std::string::npos)
      << json.out;
  // A C header says its slowest step's time: the first of the WSPR set,
  // six words where the others are five.
  const process_result header = sweep({"--hop", "--format", "c", "--loop-bw", "10000", "--settle",
                                       "0.01", "--tones", "144489000:1.464844:4"});
  ASSERT_EQ(header.status, 0) << header.err;
  const std::optional<settling> six = settle(10000, 45, 80e6 * 310 * 6 / (4294967296.0 * 23), 0.01);
  ASSERT_TRUE(six);
  EXPECT_NE(header.out.find("/* The slowest step, to synthplan_hop_ftw[1], settles within "
                            "0.010000 Hz in " +
                            fixed6(six->settle_s * 1e6) + " us (a linear loop's figure). */\n"),
            std::string::npos)
      << header.out;
  // A phase detector below ten times the bandwidth: told once, status 0.
  const process_result slow =
      sweep({"--hop", "--loop-bw", "100000", "--settle", "0.01", "--tones", "144489000:1:3"});
  EXPECT_EQ(slow.status, 0);
  EXPECT_EQ(slow.err.find("synthplan-sweep: note: the PFD of "), 0u) << slow.err;
  EXPECT_EQ(slow.err.find('\n'), slow.err.size() - 1) << slow.err;
}

TEST(SweepHop, ALimitKeepsOnlyTablesWhoseEveryRowPasses) {
  // Tones around the crossing at 2 * fclk / 15: the table of ndiv 129
  // puts an alias within 20 kHz, and the limit moves it.
  const process_result free = sweep({"--hop", "--harmonics", "16", "--tones", "59826080:2:8"});
  const process_result limited = sweep(
      {"--hop", "--harmonics", "16", "--min-alias-offset", "20000", "--tones", "59826080:2:8"});
  ASSERT_EQ(free.status + limited.status, 0) << free.err << limited.err;
  const auto ndiv_of = [](const std::string& rows) {
    const std::size_t second = rows.find('\n') + 1;
    const std::size_t comma = rows.find(',', second);
    return rows.substr(comma + 1, rows.find(',', comma + 1) - comma - 1);
  };
  EXPECT_EQ(ndiv_of(free.out), "129");
  EXPECT_NE(ndiv_of(limited.out), "129");
  for (std::size_t at = limited.out.find('\n') + 1; at < limited.out.size();
       at = limited.out.find('\n', at) + 1) {
    const std::size_t first = limited.out.find(',', at) + 1;
    const std::size_t ftw_at = limited.out.find(',', first) + 1;
    const std::int64_t ftw =
        std::stoll(limited.out.substr(ftw_at, limited.out.find(',', ftw_at) - ftw_at));
    EXPECT_TRUE(alias_clear(nominal_board, ftw, 16, 20'000)) << ftw;
  }
}

TEST(SweepHop, NoTableAndRefusedValues) {
  const process_result wide = sweep({"--hop", "60000000", "61000000", "1000"});
  EXPECT_EQ(wide.status, 2);
  EXPECT_EQ(wide.out, "");
  EXPECT_EQ(
      wide.err,
      "synthplan-sweep: no one divider holds the set: it spans 60000000.000000 to 61000000.000000 "
      "Hz, a ratio of 1.016667, and one divider holds at most 1.010333 (the DDS band's edges, "
      "10755000 / 10645000 Hz)\n");
  const process_result low = sweep({"--hop", "--tones", "14097100:1.464844:4"});
  EXPECT_EQ(low.status, 2);
  EXPECT_EQ(low.out, "");
  EXPECT_EQ(low.err,
            "synthplan-sweep: no divider puts any of the set in band at r1 23; a search over r1 "
            "(--r1-range) may find one\n");
  const std::vector<std::vector<std::string>> refused = {
      {"--hop", "--nearest", "60000000", "60000001"},
      {"--hop", "--r1-range", "1:2", "--alternatives", "2", "60000000", "60000001"},
      {"--tones", "60000000:1:2"},
      {"--hop", "--tones", "60000000:0:2"},
      {"--hop", "--tones", "60000000:1.0000001:2"},
      {"--hop", "--tones", "60000000:1:0"},
      {"--hop", "--tones", "2147483647:1:2"},
      {"--hop", "--tones", "60000000:1"},
      {"--hop", "--tones", "60000000:1:2", "60000000", "60000001"},
      {"--hop", "--calibrate", "-"},
      {"--hop", "--format", "c", "--name", "table_R1", "60000000", "60000001"},
      {"--hop", "462813", "2000000"}, // more than 1048576 values
  };
  for (const std::vector<std::string>& args : refused) {
    const process_result r = sweep(args);
    EXPECT_EQ(r.status, 2) << args[1];
    EXPECT_EQ(r.out, "") << args[1];
    EXPECT_NE(r.err.find("--"), std::string::npos) << r.err;
  }
  // Each --tones refusal says why: a well-formed set too high reaches above
  // the top, whatever the width of its numbers.
  const struct {
    const char* tones;
    const char* why;
  } tones[] = {
      {"462813:10000000000:2", "reaches above 2147483647 Hz"},
      {"99999999999:1:1", "reaches above 2147483647 Hz"},
      {"2147483647:1:2", "reaches above 2147483647 Hz"},
      {"60000000:1:0", "has a COUNT outside 1 to 1048576"},
      {"60000000:0:2", "has a STEP of 0 and more than one tone"},
      {"60000000:1.0000001:2",
       "is not BASE:STEP:COUNT, BASE and STEP in hertz with up to 6 decimals"},
      {"60000000:-1:2", "is not BASE:STEP:COUNT, BASE and STEP in hertz with up to 6 decimals"},
  };
  for (const auto& t : tones) {
    const process_result r = sweep({"--hop", "--tones", t.tones});
    EXPECT_EQ(r.status, 2) << t.tones;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
              std::string("synthplan-sweep: --tones ") + t.why + ": \"" + t.tones + "\"");
  }
  // A set a hair wider than one divider holds: both ratios with the digits
  // they take to differ (10755000 / 10645000 = 1.01033348990...).
  const process_result hair = sweep({"--hop", "--list", "-"}, "2000000000\n2020666980\n");
  EXPECT_EQ(hair.status, 2);
  EXPECT_NE(hair.err.find(
                " Hz, a ratio of 1.0103334900, and one divider holds at most 1.0103334899 (the "),
            std::string::npos)
      << hair.err;
  // An ndiv range that leaves no divider is named, with no hint at r1
  // (ndiv 310 holds the WSPR tones at r1 23).
  EXPECT_EQ(sweep({"--hop", "--ndiv-range", "300:305", "--tones", "144489000:1.464844:4"}).err,
            "synthplan-sweep: no divider from 300 to 305 puts any of the set in band at r1 23\n");
  // Where no divider at all would, the range is not blamed.
  EXPECT_EQ(
      sweep({"--hop", "--r1-range", "1:2", "--ndiv-range", "200:300", "--tones", "60000000:1:2"})
          .err,
      "synthplan-sweep: no divider puts any of the set in band at r1 1 to 2\n");
  // A limit that leaves no divider holding the set is named, for one tone
  // as for many.
  EXPECT_EQ(sweep({"--hop", "--pfd-range", "1:2", "--tones", "144489000:0:1"}).err,
            "synthplan-sweep: no one divider holds the set at r1 23: no setting in band and range "
            "has a PFD in 1 to 2 Hz\n");
  EXPECT_EQ(sweep({"--hop", "--harmonics", "16", "--min-alias-offset", "900000000", "--tones",
                   "144489000:1.464844:4"})
                .err,
            "synthplan-sweep: no one divider holds the set at r1 23: every setting left has a "
            "harmonic alias within 900000000 Hz\n");
  EXPECT_EQ(sweep({"--hop", "--ndiv-range", "310:310", "--tones", "144489000:1.464844:4"}).status,
            0);
  // One tone takes no step, however wide.
  const process_result one = sweep({"--hop", "--tones", "60000000:99999999999:1"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, sweep({"--hop", "--tones", "60000000:0:1"}).out);
  const process_result decimals = sweep({"--hop", "--list", "-"}, "60000000.5\n60000000.0000001\n");
  EXPECT_EQ(decimals.status, 2);
  EXPECT_EQ(decimals.out, "");
  EXPECT_EQ(decimals.err,
            "synthplan-sweep: standard input:2: not a frequency in hertz, digits with up to 6 "
            "decimals: \"60000000.0000001\"\n");
}

} // namespace
} // namespace synthplan
