// synthplan-sweep as a process: bands, rows parsed back, errors with the
// usage, help, version and failed writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "rows/formats/csv_row.hpp"
#include "sweep/sweep_args.hpp"
#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::process_result;
using testing::run_process;

// The expected row is built in process by the library's own writer. The string is made from the
// buffer's start and the end pointer that the writer returns, so no terminator is needed. The text
// ends in its own newline, which lets callers join rows directly. The plan is dereferenced
// unchecked: pass only frequencies that have one.
std::string csv_row(std::int32_t desired) {
  char row[csv_row_max];
  return {row, write_csv_row(row, *make_plan(desired))};
}

// With out_path null, standard output comes back in the result's out; with a path it goes to that
// file, so a test can make the writes fail.
process_result sweep(const std::vector<std::string>& args, const char* out_path = nullptr) {
  return run_process(SYNTHPLAN_SWEEP_EXE, args, out_path);
}

TEST(SweepCli, BandEdgesAndSteps) {
  // The last value is included only when a step lands on it: from 2147483640, steps of 3 stop at
  // 2147483646, while a step of 7 reaches 2147483647. The next value in both cases would be past
  // the 32-bit maximum, so the sweep has to stop without wrapping round. A step wider than 32 bits
  // is accepted and leaves just the first row.
  const struct {
    std::vector<std::string> args;
    std::vector<std::int32_t> rows;
  } cases[] = {
      {{"462813", "462813"}, {462'813}},
      {{"2147483647", "2147483647"}, {2'147'483'647}},
      {{"2147483640", "2147483647", "3"}, {2'147'483'640, 2'147'483'643, 2'147'483'646}},
      {{"2147483640", "2147483647", "7"}, {2'147'483'640, 2'147'483'647}},
      {{"462813", "462815", "99999999999"}, {462'813}},
  };
  for (const auto& c : cases) {
    std::string expected(csv_header);
    for (const std::int32_t desired : c.rows) {
      expected += csv_row(desired);
    }
    const process_result r = sweep(c.args);
    EXPECT_EQ(r.out, expected) << c.args[0];
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(SweepCli, RowsAreThePlansOfMakePlan) {
  // Across divider steps, parsed back field by field.
  const process_result r = sweep({"462813", "2147483647", "1000003"});
  ASSERT_EQ(r.status, 0);
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line + "\n", csv_header);
  // Held in 64 bits because the increment after the last row gives 2148469257, more than a 32-bit
  // integer holds.
  std::int64_t desired = 462'813;
  for (; std::getline(lines, line); desired += 1'000'003) {
    std::istringstream fields(line);
    std::int64_t d = 0, ndiv = 0, ftw = 0;
    char comma = 0;
    // The last extraction eats the comma after ftw, so what remains on the line is exactly the
    // three decimal columns. Those are compared as text, which also checks their digits and not
    // only their values.
    fields >> d >> comma >> ndiv >> comma >> ftw >> comma;
    std::string rest;
    std::getline(fields, rest);
    const plan p = *make_plan(static_cast<std::int32_t>(desired));
    ASSERT_EQ(d, desired);
    EXPECT_EQ(ndiv, p.ndiv) << desired;
    EXPECT_EQ(ftw, p.ftw) << desired;
    // Room for three numbers and the two commas between them; the end pointer marks the length, so
    // there is no terminator.
    char text[3 * fixed6_max + 2];
    char* end = write_fixed6(text, p.ddsout);
    *end++ = ',';
    end = write_fixed6(end, p.pllout);
    *end++ = ',';
    end = write_fixed6(end, p.pllout - p.desired);
    EXPECT_EQ(rest, std::string(text, end)) << desired;
  }
  // Proves the row count, which the loop alone would not: output that stopped early would pass it.
  // The band is 2147020834 Hz wide, which holds 2147 whole steps of 1000003, so 2148 rows with the
  // first.
  EXPECT_EQ(desired, 462'813 + std::int64_t{2'148} * 1'000'003);
}

TEST(SweepCli, ArgumentErrorsGiveUsageAndStatus2) {
  // In order: no arguments, a band at 1 to 2 Hz, an end that is no number, an end below the start,
  // and a step of 0.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"1", "2"}, {"462813", "x"}, {"462814", "462813"}, {"462813", "462813", "0"}}) {
    const process_result r = sweep(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, 17), "synthplan-sweep: ");
    // Whatever follows the first newline must be the usage and nothing else, which keeps the
    // message to one line. With no newline at all, npos + 1 wraps to 0 and the whole text is
    // compared, so the check still fails.
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), sweep_usage);
    EXPECT_EQ(r.status, 2);
  }
}

TEST(SweepCli, OptionErrorsGiveUsageAndStatus2) {
  // An unknown format, an option missing its value, an option given twice, and a list together
  // with a band's frequency.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--format", "xml", "462813", "462813"},
                                             {"462813", "462813", "--format"},
                                             {"--format=c", "--format=c", "462813", "462813"},
                                             {"--list", "-", "462813"}}) {
    const process_result r = sweep(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), sweep_usage) << args[0];
    EXPECT_EQ(r.status, 2);
  }
}

TEST(SweepCli, HelpVersionAndFailedWrites) {
  const process_result help = sweep({"--help"});
  EXPECT_EQ(help.out.substr(0, sweep_usage.size()), sweep_usage);
  for (const char* option : {"--list FILE", "--format csv|c|jsonl|hex", "--name NAME", "--nearest",
                             "--calibrate FILE", "--layout FILE", "--register NAME",
                             "-o, --output FILE", "-q, --quiet", "-h, --help", "--version"}) {
    // The newline and indent before the option and the space after it match only an entry of the
    // option list, not a mention inside a sentence.
    EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  const process_result version = sweep({"--version"});
  EXPECT_EQ(version.out, "synthplan-sweep " SYNTHPLAN_PROJECT_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  // One row and 2,000,001 rows: a failed write must be reported for a short output as well as a
  // long one. Linux's /dev/full refuses each write for lack of space.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"462813", "462813"}, {"462813", "2462813"}}) {
    const process_result full = sweep(args, "/dev/full");
    EXPECT_EQ(full.err, "synthplan-sweep: cannot write to standard output\n");
    EXPECT_EQ(full.status, 1);
  }
}

TEST(SweepCli, BoardsInBandsListsAndTables) {
  // 2 ppb fast is 80,000,000.16 Hz, one way or the other.
  const board calibrated = {80'000'000'160, 10'644'691, 23, 10'700, 110};
  std::string rows = "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,in_band\n";
  std::string table_rows;
  for (std::int32_t desired = 999'990; desired <= 1'000'010; desired += 5) {
    const plan p = *make_plan(calibrated, desired);
    char row[csv_row_max];
    std::string text(row, write_board_csv_row(row, p));
    // The extra column goes in before the row's closing newline.
    text.insert(text.size() - 1, in_band(calibrated, p) ? ",1" : ",0");
    rows += text;
    table_rows += "  {" + std::to_string(desired) + ", " + std::to_string(p.ndiv) + ", " +
                  std::to_string(p.ftw) + "},\n";
  }
  EXPECT_EQ(sweep({"--ppb", "2", "--in-band", "999990", "1000010", "5"}).out, rows);
  EXPECT_EQ(sweep({"--clock", "80000000.160", "--in-band", "999990", "1000010", "5"}).out, rows);
  const process_result table = sweep({"--format=c", "--ppb=2", "999990", "1000010", "5"});
  // Only the array's body is pinned, so the name and any text around it can change without
  // breaking this.
  EXPECT_NE(table.out.find("[] = {\n" + table_rows + "};\n"), std::string::npos) << table.out;
  testing::scratch_dir dir;
  // Listed in falling order, so sorted output would fail: rows follow the list.
  const std::string list = dir.file("list.txt", "1000000\n999990\n");
  std::string listed_rows(csv_header);
  for (const std::int32_t desired : {1'000'000, 999'990}) {
    char row[csv_row_max];
    listed_rows.append(row, write_board_csv_row(row, *make_plan(calibrated, desired)));
  }
  EXPECT_EQ(sweep({"--ppb", "2", "--list", list}).out, listed_rows);
  // A board that is refused: nothing on standard output.
  const process_result refused = sweep({"--r1", "70000", "462813", "462814"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err.substr(0, refused.err.find('\n')),
            "synthplan-sweep: --r1 is outside 1 to 65535");
}

TEST(SweepCli, MessagesShowArgumentsEscapedOnOneLine) {
  // The first would forge a second message line if printed raw; the second carries terminal
  // control sequences.
  for (const std::string& forged : {std::string("462813\nsynthplan-sweep: all rows written"),
                                    std::string("\x1b]0;PWNED\a\x1b[2J1")}) {
    const process_result r = sweep({forged, "462814"});
    EXPECT_EQ(r.status, 2);
    const std::string first = r.err.substr(0, r.err.find('\n') + 1);
    EXPECT_EQ(r.err, first + std::string(sweep_usage));
    // The closing newline is left out, being itself below 0x20. The cast matters where char is
    // signed: bytes from 0x80 up would otherwise compare as negative.
    for (const char c : first.substr(0, first.size() - 1)) {
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << first;
      EXPECT_NE(c, '\x7f') << first;
    }
  }
  const process_result missing = sweep({"--list", "no\nsuch\x1b[2J"});
  EXPECT_EQ(missing.err,
            "synthplan-sweep: cannot open \"no\\x0asuch\\x1b[2J\": No such file or directory\n");
}

TEST(SweepCli, OutputFileOnlyWhenEveryRowIsWritten) {
  testing::scratch_dir dir;
  const std::string table = dir.file("rows.csv", "old\n");
  const process_result written = sweep({"-o", table, "462813", "462820"});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(sweep({"462813", "462820"}).out, [&] {
    std::ifstream in(table, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  // A bad list line: the file stays as it was, and nothing else is left.
  const std::string kept = dir.file("kept.h", "old\n");
  // The first line is good, so the failure comes only after a row could have been made.
  const std::string list = dir.file("list.txt", "60000000\nbad\n");
  const process_result failed = sweep({"--format=c", "--output", kept, "--list", list});
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.out, "");
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old\n");
  // The -A option lists dot files too, so a leftover temporary file under a hidden name would
  // show.
  const process_result listing = testing::run_host_process("/bin/ls", {"-A", dir.path()});
  EXPECT_EQ(listing.out, "kept.h\nlist.txt\nrows.csv\n");
  // A folder that does not exist: an output that cannot be written.
  const process_result nowhere = sweep({"-o", dir.path() + "/no/rows.csv", "462813", "462814"});
  // A failed write gives status 1, where bad arguments or input give 2.
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err.substr(0, 31), "synthplan-sweep: cannot write \"");
}

TEST(SweepCli, AFailedWriteAtAnOffsetCutsTheFileToItsRows) {
  // Standard output opened read-write at the start of a longer file, not
  // to append: the rows go over the old bytes, and when a write fails the
  // file is cut at the last whole row, none of the old bytes left after it.
  testing::scratch_dir dir;
  // Longer than the 512,000 byte limit set below, so old bytes would remain past the rows if the
  // file were not cut. No row or header holds an x, which makes any leftover easy to find.
  const std::string file = dir.file("old.csv", std::string(600'000, 'x'));
  // The shell's 1<> opens the file without truncating it. Ignoring XFSZ makes a write past the
  // limit return an error instead of killing the process, so the sweep can still cut the file.
  const process_result r =
      testing::run_process_after("exec 1<>'" + file + "'; ulimit -f 1000; trap '' XFSZ",
                                 SYNTHPLAN_SWEEP_EXE, {"462813", "10462812"});
  EXPECT_EQ(r.status, 1);
  std::ifstream in(file, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  ASSERT_GT(text.size(), 512'000u - csv_row_max);
  EXPECT_LE(text.size(), 512'000u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('x'), std::string::npos);
}

TEST(SweepCli, AFullDiskLeavesOnlyWholeRows) {
  testing::scratch_dir dir;
  const std::string file = dir.file("full.csv");
  // 1000 blocks of 512 bytes, which end inside the sweep's fourth write, and
  // the signal that a larger file raises ignored.
  const process_result r = testing::run_process_after(
      "ulimit -f 1000; trap '' XFSZ", SYNTHPLAN_SWEEP_EXE, {"462813", "10462812"}, file.c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "synthplan-sweep: cannot write to standard output\n");
  std::ifstream in(file, std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  // Must stop the test here, as back() on an empty string is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), 512'000u);
  // Every whole row that the file took stays, not only whole blocks: all
  // but the last row's part that did not fit.
  EXPECT_GT(text.size(), 512'000u - csv_row_max);
  EXPECT_EQ(text.back(), '\n');
  // Whole rows: the same bytes as the start of the band's.
  EXPECT_EQ(text, sweep({"462813", "482812"}).out.substr(0, text.size()));
}

} // namespace
} // namespace synthplan
