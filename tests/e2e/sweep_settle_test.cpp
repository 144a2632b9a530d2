// synthplan-sweep --settle over bands, lists and searches: each row after
// the first has the library's settling of the exact step from the row
// before's output to its own, worked out here apart from the sweep (the
// outputs' difference as an exact rational, rounded once), relock 1 where
// r1 or ndiv changes and 0 elsewhere, the first row's fields empty (null
// in JSON Lines); the same bytes on one thread and on four across chunks;
// and the tables it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/settle.hpp>

#include "tests/csv_rows.hpp"
#include "tests/exact.hpp"
#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::fields_of;
using testing::lines_of;
using testing::process_result;
using testing::sweep;

std::string fixed6(double value) {
  char text[fixed6_max];
  return std::string(text, write_fixed6(text, value));
}

// The exact step on the nominal 80 MHz clock from n_a * w_a / r_a to n_b *
// w_b / r_b: 80e6 * (n_b w_b r_a - n_a w_a r_b) / (2^32 r_a r_b) Hz, the
// nearest double (the products here below 2^64).
double exact_step_hz(std::int64_t ra, std::int64_t na, std::int64_t wa, std::int64_t rb,
                     std::int64_t nb, std::int64_t wb) {
  const std::uint64_t up = static_cast<std::uint64_t>(nb * wb) * static_cast<std::uint64_t>(ra);
  const std::uint64_t down = static_cast<std::uint64_t>(na * wa) * static_cast<std::uint64_t>(rb);
  if (up == down) {
    return 0;
  }
  const std::uint64_t gap = up > down ? up - down : down - up;
  const double magnitude =
      std::ldexp(testing::exact::nearest_quotient(testing::exact::multiply(80'000'000, gap),
                                                  static_cast<std::uint64_t>(ra * rb)),
                 -32);
  return up > down ? magnitude : -magnitude;
}

// Each row of a CSV table with --settle against the model: columns r1 (or
// the board's 23), ndiv and ftw where the header names them. Adds the
// steps and the relocks among them to the counts.
void expect_settled(const std::string& table, double loop_bw_hz, double margin_deg,
                    double tolerance_hz, int& steps, int& relocks) {
  const std::vector<std::string> lines = lines_of(table);
  ASSERT_GE(lines.size(), 3u) << table;
  const std::vector<std::string> header = fields_of(lines[0]);
  const auto column = [&header](const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  const int r1 = column("r1"), ndiv = column("ndiv"), ftw = column("ftw");
  const int settle_us = column("settle_us");
  ASSERT_EQ(settle_us, static_cast<int>(header.size()) - 3) << lines[0]; // the last three
  ASSERT_EQ(header.back(), "relock");
  const std::vector<std::string> first = fields_of(lines[1]);
  EXPECT_EQ(first[settle_us] + first[settle_us + 1] + first[settle_us + 2], "");
  for (std::size_t i = 2; i < lines.size(); ++i) {
    ++steps;
    const std::vector<std::string> a = fields_of(lines[i - 1]), b = fields_of(lines[i]);
    const std::int64_t ra = r1 < 0 ? 23 : std::stoll(a[r1]), rb = r1 < 0 ? 23 : std::stoll(b[r1]);
    const double step = exact_step_hz(ra, std::stoll(a[ndiv]), std::stoll(a[ftw]), rb,
                                      std::stoll(b[ndiv]), std::stoll(b[ftw]));
    const std::optional<settling> s = settle(loop_bw_hz, margin_deg, step, tolerance_hz);
    ASSERT_TRUE(s);
    EXPECT_EQ(b[settle_us], fixed6(s->settle_s * 1e6)) << lines[i];
    EXPECT_EQ(b[settle_us + 1], fixed6(s->overshoot_hz)) << lines[i];
    const bool relock = ra != rb || a[ndiv] != b[ndiv];
    EXPECT_EQ(b[settle_us + 2], relock ? "1" : "0") << lines[i];
    relocks += relock ? 1 : 0;
  }
}

TEST(SweepSettle, BandsListsAndSearchesAgainstTheModel) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    double loop_bw_hz, margin_deg, tolerance_hz;
  } cases[] = {
      // A band whose divider changes (every 465 kHz or so).
      {{"--loop-bw", "10000", "--settle", "0.01", "60000000", "61000000", "20011"},
       "",
       10000,
       45,
       0.01},
      {{"--nearest", "--loop-bw", "2000", "--settle", "0.5", "--phase-margin", "60", "144489000",
        "144489040", "3"},
       "",
       2000,
       60,
       0.5},
      // A list of channels, the divider changing between the bands.
      {{"--loop-bw", "10000", "--settle", "0.01", "--list", "-"},
       "60000000\n60100000\n70000000\n70000001\n# a comment\n50000000\n50000001\n50000002\n",
       10000,
       45,
       0.01},
      // The search's rows, r1 moving with them.
      {{"--nearest", "--r1-range", "1:32", "--loop-bw", "10000", "--settle", "0.001",
        "--phase-margin", "53.13", "60000000", "60000040"},
       "",
       10000,
       53.13,
       0.001},
      {{"--nearest", "--r1-range", "20:26", "--loop-bw", "10000", "--settle", "0.01", "--list",
        "-"},
       "60000000\n60000001\n60000003\n90000000\n90000001\n90000002\n",
       10000,
       45,
       0.01},
  };
  for (const auto& c : cases) {
    const process_result run = sweep(c.args, c.input);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    int steps = 0, relocks = 0;
    expect_settled(run.out, c.loop_bw_hz, c.margin_deg, c.tolerance_hz, steps, relocks);
    // Each table reloads a divider somewhere; a band or a list at one r1
    // steps its word alone elsewhere, where a search's r1 may move at
    // every row.
    EXPECT_GT(relocks, 0) << c.args[0];
    if (c.args[1] != "--r1-range") {
      EXPECT_LT(relocks, steps) << c.args[0];
    }
  }
}

// JSON Lines: the first row's three fields null, relock true or false.
TEST(SweepSettle, JsonLinesNullsAndFlags) {
  const process_result run =
      sweep({"--format", "jsonl", "--loop-bw", "10000", "--settle", "0.01", "--list", "-"},
            "60000000\n60000001\n70000000\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 3u);
  const auto ends_with = [](const std::string& line, const std::string& tail) {
    return line.size() >= tail.size() &&
           line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(ends_with(lines[0], "\"settle_us\":null,\"overshoot_hz\":null,\"relock\":null}"))
      << lines[0];
  EXPECT_TRUE(ends_with(lines[1], ",\"relock\":false}")) << lines[1];
  EXPECT_TRUE(ends_with(lines[2], ",\"relock\":true}")) << lines[2];
}

// The rows of a band on threads are the one thread's, across the chunks'
// edges (16,384 rows), each chunk's first step from the row before it;
// the search's band too.
TEST(SweepSettle, ThreadsWriteTheSameBytes) {
  const std::vector<std::vector<std::string>> runs = {
      {"--loop-bw", "10000", "--settle", "0.01", "60000000", "60040000"},
      {"--nearest", "--harmonics", "8", "--loop-bw", "10000", "--settle", "0.01", "60000000",
       "60040000"},
      {"--nearest", "--r1-range", "22:24", "--loop-bw", "10000", "--settle", "0.01", "60000000",
       "60040000"},
  };
  for (const auto& args : runs) {
    std::vector<std::string> one = {"-j", "1"}, four = {"-j", "4"};
    one.insert(one.end(), args.begin(), args.end());
    four.insert(four.end(), args.begin(), args.end());
    const process_result a = sweep(one), b = sweep(four);
    ASSERT_EQ(a.status + b.status, 0) << a.err << b.err;
    EXPECT_EQ(a.out.size(), b.out.size());
    EXPECT_TRUE(a.out == b.out) << args[0];
  }
}

// What --settle refuses, and a slow phase detector told once.
TEST(SweepSettle, RefusalsAndTheSlowDetector) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } refused[] = {
      {{"--settle", "0.01", "60000000", "60000001"},
       "synthplan-sweep: --settle needs --loop-bw, the loop's bandwidth\n"},
      {{"--nearest", "--alternatives", "2", "--loop-bw", "10000", "--settle", "0.01", "60000000",
        "60000001"},
       "synthplan-sweep: --settle times each row's step from the row before, and alternatives "
       "are not a step: no --alternatives\n"},
      {{"--loop-bw", "10000", "--settle", "0.01", "--calibrate", "-"},
       "synthplan-sweep: --calibrate writes rows of its own: no --settle\n"},
      {{"--format", "c", "--loop-bw", "10000", "--settle", "0.01", "60000000", "60000001"},
       "synthplan-sweep: --settle adds CSV columns, and a C table has none for them\n"},
  };
  for (const auto& c : refused) {
    const process_result run = sweep(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message);
  }
  // r1 1000 on a 200 kHz floor: a 200 Hz detector under a 100 kHz loop.
  const process_result slow = sweep({"--r1", "1000", "--base", "200000", "--loop-bw", "100000",
                                     "--settle", "0.01", "60000000", "60000003"});
  EXPECT_EQ(slow.status, 0);
  EXPECT_EQ(slow.err, "synthplan-sweep: note: the PFD of 199.999996 Hz is less than ten times "
                      "--loop-bw: the settling figures are a continuous loop's, which it no "
                      "longer is\n");
}

} // namespace
} // namespace synthplan
