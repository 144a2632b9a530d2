// synthplan-sweep --list: frequencies one per line, from a file or
// standard input, with every kind of bad line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rows/formats/csv_row.hpp"
#include "tests/csv_rows.hpp"
#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::csv_rows;
using testing::process_result;
using testing::run_process;

// A list file that removes itself.
class list_file {
public:
  explicit list_file(const std::string& text) : path_(dir_.file("list.txt", text)) {}
  const std::string& path() const { return path_; }

private:
  // Declared before path_ because members are initialised in this order and path_ comes from
  // dir_.file(). The file goes when dir_ does, so a list_file must outlive the runs that read it.
  testing::scratch_dir dir_;
  std::string path_;
};

TEST(SweepList, CommentsBlanksCrlfAndSpacesFromAFileAndStandardInput) {
  // Ten lines give six rows: blank and comment lines give none, blanks around a number and a CR
  // before the LF are dropped, leading zeros do not matter, and 462813 given twice is planned
  // twice, in the list's order.
  const list_file list("# channel plan, in Hz\n"
                       "\n"
                       "60000000\n"
                       "  \t \n"
                       "  50000000\t \r\n"
                       "\t# a comment after blanks\n"
                       "462813\n"
                       "00002147483647\n"
                       "462813\r\n"
                       "55000002"); // no newline at the end
  const std::string expected =
      csv_rows({60'000'000, 50'000'000, 462'813, 2'147'483'647, 462'813, 55'000'002});
  for (const bool from_stdin : {false, true}) {
    const process_result r =
        from_stdin ? run_process(SYNTHPLAN_SWEEP_EXE, {"--list", "-"}, nullptr, list.path().c_str())
                   : run_process(SYNTHPLAN_SWEEP_EXE, {"--list", list.path()});
    EXPECT_EQ(r.out, expected) << from_stdin;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(SweepList, AListOfNothingButCommentsGivesTheHeader) {
  const list_file list("# nothing yet\n\n");
  const process_result r = run_process(SYNTHPLAN_SWEEP_EXE, {"--list=" + list.path(), "--quiet"});
  EXPECT_EQ(r.out, csv_header);
  EXPECT_EQ(r.status, 0);
}

TEST(SweepList, BadLinesStopWithTheirNumberAfterTheRowsBefore) {
  // 71 characters, so the message shows the first 60 and puts its dots after the closing quote.
  const std::string long_line = "5e" + std::string(69, '7');
  const struct {
    std::string text;
    std::vector<std::int32_t> rows_before;
    std::string message; // after "synthplan-sweep: FILE:"
  } cases[] = {
      {"50000000\n12a\n60000000\n", {50'000'000}, "2: not plain decimal digits: \"12a\""},
      {"+50000000\n", {}, "1: not plain decimal digits: \"+50000000\""},
      {"-50000000\n", {}, "1: not plain decimal digits: \"-50000000\""},
      {"50000000 60000000\n", {}, "1: not plain decimal digits: \"50000000 60000000\""},
      {"50000000 # why\n60000000 #\n7\n",
       {50'000'000, 60'000'000},
       "3: no plan exists below 462813 Hz: \"7\""},
      {"5e7\n", {}, "1: not plain decimal digits: \"5e7\""},
      {"\n\n50\xc2\xa0"
       "000\n",
       {},
       "3: not plain decimal digits: \"50\\xc2\\xa0000\""},
      {"50000000\r60000000\n", {}, "1: not plain decimal digits: \"50000000\\r60000000\""},
      // A last line's lone CR ends it, as LF would; one more is the line's.
      {"50000000\r\r", {}, "1: not plain decimal digits: \"50000000\\r\""},
      {std::string("5000\0"
                   "0000\n",
                   10),
       {},
       "1: not plain decimal digits: \"5000\\x000000\""},
      {"\"quoted\"\n", {}, "1: not plain decimal digits: \"\\\"quoted\\\"\""},
      {long_line + "\n", {}, "1: not plain decimal digits: \"" + long_line.substr(0, 60) + "\"..."},
      // Exactly 60 characters are shown whole; DEL and other control bytes
      // escaped.
      {"x" + std::string(59, '5') + "\r\n",
       {},
       "1: not plain decimal digits: \"x" + std::string(59, '5') + "\""},
      {"50\x7f\x01\n", {}, "1: not plain decimal digits: \"50\\x7f\\x01\""},
      // A one-character last line without a newline.
      {"60000000\nx", {60'000'000}, "2: not plain decimal digits: \"x\""},
      {"0000000000000000000462813\n", {}, "1: more than 20 digits: \"0000000000000000000462813\""},
      {"462813\n462812\n", {462'813}, "2: no plan exists below 462813 Hz: \"462812\""},
      {"0\n", {}, "1: no plan exists below 462813 Hz: \"0\""},
      {"2147483648\n", {}, "1: above 2147483647 Hz: \"2147483648\""},
      {"99999999999999999999999\n", {}, "1: above 2147483647 Hz: \"99999999999999999999999\""},
  };
  // Blank lines count in the number a message gives, so a bad line after two empty ones is 3. Too
  // many leading zeros fail by their digit count, but the long row of nines by its size. The NUL
  // case gives its length, 10, because a plain C string would end at the NUL, and some literals
  // are split so that an escape does not take in the digits after it.
  for (const auto& c : cases) {
    const list_file list(c.text);
    const process_result r = run_process(SYNTHPLAN_SWEEP_EXE, {"--list", list.path()});
    EXPECT_EQ(r.out, csv_rows(c.rows_before)) << c.message;
    EXPECT_EQ(r.err, "synthplan-sweep: \"" + list.path() + "\":" + c.message + "\n");
    EXPECT_EQ(r.status, 2);
  }
  // Standard input is named as such.
  const list_file list("50000000\nabc\n");
  const process_result r =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--list", "-"}, nullptr, list.path().c_str());
  EXPECT_EQ(r.err, "synthplan-sweep: standard input:2: not plain decimal digits: \"abc\"\n");
  EXPECT_EQ(r.status, 2);
}

TEST(SweepList, AFileThatCannotBeReadWritesNothing) {
  // Opening a folder for reading succeeds on Linux, yet the message must say that it cannot be
  // opened. /proc/self/mem opens too, but nothing is mapped at offset 0, so the first read fails.
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"/nonexistent/list.txt", "cannot open \"/nonexistent/list.txt\": No such file or directory"},
      {"/", "cannot open \"/\": Is a directory"},
      // Opened, but failing at the first read.
      {"/proc/self/mem", "cannot read \"/proc/self/mem\": Input/output error"},
  };
  for (const auto& c : cases) {
    // Both formats start with text of their own, which must wait until the input proves readable:
    // a list of nothing but comments gives the CSV header, an unreadable one not a byte.
    for (const char* format : {"csv", "c"}) {
      const process_result r =
          run_process(SYNTHPLAN_SWEEP_EXE, {"--format", format, "--list", c.path});
      EXPECT_EQ(r.out, "") << c.path;
      EXPECT_EQ(r.err, "synthplan-sweep: " + c.message + "\n");
      EXPECT_EQ(r.status, 2);
    }
  }
}

TEST(SweepList, AByteOrderMarkAndCommentsAfterNumbers) {
  // The first three bytes are the UTF-8 byte order mark. The literal breaks after them because the
  // last escape would otherwise take in the digits of 60000000. A # may follow the number with or
  // without a space.
  const list_file list("\xef\xbb\xbf"
                       "60000000 # channel 1\r\n"
                       "50000000# channel 2\n");
  const process_result r = run_process(SYNTHPLAN_SWEEP_EXE, {"--list", list.path()});
  EXPECT_EQ(r.out, csv_rows({60'000'000, 50'000'000}));
  EXPECT_EQ(r.status, 0);
}

TEST(SweepList, ABadLineInALongListStopsThere) {
  // Past the first 64 KiB read, a bad line, and lines after it that must
  // not be planned.
  std::string text;
  std::vector<std::int32_t> rows;
  for (std::int32_t d = 462'813; text.size() < 100'000; ++d) {
    text += std::to_string(d) + "\n";
    rows.push_back(d);
  }
  // The bad line has the letter O in place of zeros; the good one after it would show as an extra
  // row if reading went on.
  text += "5OOOOOOO\n60000000\n";
  const list_file list(text);
  const process_result r = run_process(SYNTHPLAN_SWEEP_EXE, {"--list", list.path()});
  EXPECT_EQ(r.out, csv_rows(rows));
  EXPECT_EQ(r.err, "synthplan-sweep: \"" + list.path() + "\":" + std::to_string(rows.size() + 1) +
                       ": not plain decimal digits: \"5OOOOOOO\"\n");
  EXPECT_EQ(r.status, 2);
}

TEST(SweepList, InputWithoutLineEndsStopsAtOnce) {
  // /dev/zero never ends, and neither would a line of it.
  std::string nuls;
  // The limit of 60 counts bytes of the line, not characters of the message, where each NUL takes
  // four.
  for (int i = 0; i < 60; ++i) {
    nuls += "\\x00";
  }
  const process_result zeros = run_process(SYNTHPLAN_SWEEP_EXE, {"--list", "/dev/zero"});
  EXPECT_EQ(zeros.out, csv_header);
  EXPECT_EQ(zeros.err,
            "synthplan-sweep: \"/dev/zero\":1: not plain decimal digits: \"" + nuls + "\"...\n");
  EXPECT_EQ(zeros.status, 2);
  // Digits and no line end: known to be too large at the tenth digit.
  const list_file digits(std::string(200'000, '7'));
  // Nine sevens are still below 2147483647 and ten are above, so the message names the size, not
  // the number of digits. The line is also longer than 64 KiB.
  const process_result r = run_process(SYNTHPLAN_SWEEP_EXE, {"--list", digits.path()});
  EXPECT_EQ(r.err, "synthplan-sweep: \"" + digits.path() + "\":1: above 2147483647 Hz: \"" +
                       std::string(60, '7') + "\"...\n");
  EXPECT_EQ(r.status, 2);
}

TEST(SweepList, StandardInputThatCannotBeReadWritesNothing) {
  for (const char* format : {"csv", "c"}) {
    // The shell closes descriptor 0 before it starts the sweep, so there is nothing to read from.
    // The fault lies in no line of the list, so the message gives no number.
    const process_result r = testing::run_process_after("exec 0<&-", SYNTHPLAN_SWEEP_EXE,
                                                        {"--format", format, "--list", "-"});
    EXPECT_EQ(r.out, "") << format;
    EXPECT_EQ(r.err, "synthplan-sweep: cannot read standard input: Bad file descriptor\n");
    EXPECT_EQ(r.status, 2);
  }
}

} // namespace
} // namespace synthplan
