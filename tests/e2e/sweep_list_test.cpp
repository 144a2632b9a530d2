// synthplan-sweep --list: frequencies one per line, from a file or
// standard input, with every kind of bad line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sweep/csv_row.hpp"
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
  testing::scratch_dir dir_;
  std::string path_;
};

TEST(SweepList, CommentsBlanksCrlfAndSpacesFromAFileAndStandardInput) {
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
  const std::string long_line = std::string(70, '7') + "x";
  const struct {
    std::string text;
    std::vector<std::int32_t> rows_before;
    std::string message; // after "synthplan-sweep: FILE:"
  } cases[] = {
      {"50000000\n12a\n60000000\n", {50'000'000}, "2: not plain decimal digits: \"12a\""},
      {"+50000000\n", {}, "1: not plain decimal digits: \"+50000000\""},
      {"-50000000\n", {}, "1: not plain decimal digits: \"-50000000\""},
      {"50000000 60000000\n", {}, "1: not plain decimal digits: \"50000000 60000000\""},
      {"50000000 # why\n", {}, "1: not plain decimal digits: \"50000000 # why\""},
      {"5e7\n", {}, "1: not plain decimal digits: \"5e7\""},
      {"\n\n50\xc2\xa0"
       "000\n",
       {},
       "3: not plain decimal digits: \"50\\xc2\\xa0000\""},
      {"50000000\r60000000\n", {}, "1: not plain decimal digits: \"50000000\\r60000000\""},
      {"50000000\r", {}, "1: not plain decimal digits: \"50000000\\r\""},
      {std::string("5000\0"
                   "0000\n",
                   10),
       {},
       "1: not plain decimal digits: \"5000\\x000000\""},
      {"\"quoted\"\n", {}, "1: not plain decimal digits: \"\\\"quoted\\\"\""},
      {long_line + "\n", {}, "1: not plain decimal digits: \"" + long_line.substr(0, 60) + "\"..."},
      {"462813\n462812\n", {462'813}, "2: no plan exists below 462813 Hz: \"462812\""},
      {"0\n", {}, "1: no plan exists below 462813 Hz: \"0\""},
      {"2147483648\n", {}, "1: above 2147483647 Hz: \"2147483648\""},
      {"99999999999999999999999\n", {}, "1: above 2147483647 Hz: \"99999999999999999999999\""},
  };
  for (const auto& c : cases) {
    const list_file list(c.text);
    const process_result r = run_process(SYNTHPLAN_SWEEP_EXE, {"--list", list.path()});
    EXPECT_EQ(r.out, csv_rows(c.rows_before)) << c.message;
    EXPECT_EQ(r.err, "synthplan-sweep: " + list.path() + ":" + c.message + "\n");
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
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"/nonexistent/list.txt", "cannot open /nonexistent/list.txt: No such file or directory"},
      {"/", "cannot open /: Is a directory"},
  };
  for (const auto& c : cases) {
    for (const char* format : {"csv", "c"}) {
      const process_result r =
          run_process(SYNTHPLAN_SWEEP_EXE, {"--format", format, "--list", c.path});
      EXPECT_EQ(r.out, "") << c.path;
      EXPECT_EQ(r.err, "synthplan-sweep: " + c.message + "\n");
      EXPECT_EQ(r.status, 2);
    }
  }
}

} // namespace
} // namespace synthplan
