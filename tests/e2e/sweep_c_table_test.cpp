// synthplan-sweep --format c: a C99 header that a C compiler takes with
// every warning as an error, and whose rows are those of the CSV.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <synthplan/hop.hpp>

#include "tests/load_model.hpp"
#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::process_result;
using testing::run_host_process;
using testing::run_process;
using testing::scratch_dir;

// Prints the table back, one "desired_hz,ndiv,ftw" line per row. The header
// is included twice, as a firmware build may, to prove its guard.
constexpr const char* read_back = R"(#include <stdio.h>

#include "rows.h"
#include "rows.h"

int main(void) {
  size_t i;
  for (i = 0; i < sizeof synthplan_rows / sizeof synthplan_rows[0]; ++i) {
    printf("%ld,%ld,%lu\n", (long)synthplan_rows[i].desired_hz, (long)synthplan_rows[i].ndiv,
           (unsigned long)synthplan_rows[i].ftw);
  }
  return 0;
}
)";

// Compiles source, which includes headers from dir, as strict C99 with
// every warning an error, into program.
process_result compile_c99(const scratch_dir& dir, const std::string& source,
                           const std::string& program) {
  // -Werror makes a warning a nonzero exit status, so callers only have to ask for status 0. The
  // sources and the headers they include both sit in dir, which -I also names.
  return run_host_process(SYNTHPLAN_C_COMPILER,
                          {"-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
                           "-I" + dir.path(), source, "-o", program});
}

// The first three columns of the CSV rows, without the header.
std::string settings_of(const std::string& csv) {
  // Turns sweep CSV into the text that read_back prints, so the two outputs can be compared as
  // plain strings. The first getline drops the header row, and a CSV with no rows gives an empty
  // string.
  std::istringstream lines(csv);
  std::string line, settings;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    // Finds the third comma: the innermost find gives the first, and each outer one starts one
    // past the last. In "59826086,129,572662297,10666666.496545,..." the commas are at 8, 12 and
    // 22, and substr(0, 22) keeps "59826086,129,572662297". It counts on desired_hz, ndiv and ftw
    // being the first three columns, as they are when r1 is not searched.
    const std::size_t third = line.find(',', line.find(',', line.find(',') + 1) + 1);
    settings += line.substr(0, third) + "\n";
  }
  return settings;
}

// Each sweep runs twice, as CSV and as C. The C text is compiled into a small program that prints
// its rows, and that output must equal the first three CSV columns, so the numbers go through a
// real compiler and not a text match.
TEST(SweepCTable, CompilesWithoutAWarningAndHoldsTheCsvRows) {
  scratch_dir dir;
  ASSERT_FALSE(dir.path().empty());
  // The list mixes a comment line, a plain newline and a CR LF ending, and both formats have to
  // read the same channels from it.
  const std::string list = dir.file("channels.txt", "# two channels\n60000000\n462813\r\n");
  // The last sweep starts and ends at the largest int32_t, which gives a table of one row at the
  // top of desired_hz's type.
  const std::vector<std::vector<std::string>> sweeps = {
      {"462813", "2147483647", "1000003"}, // across every divider step
      {"--list", list},
      {"2147483647", "2147483647"},
  };
  for (const std::vector<std::string>& args : sweeps) {
    const process_result csv = run_process(SYNTHPLAN_SWEEP_EXE, args);
    ASSERT_EQ(csv.status, 0);
    // Only the format differs between the two runs: the same arguments follow it, so a difference
    // in rows comes from the writer.
    std::vector<std::string> c_args = {"--format", "c"};
    c_args.insert(c_args.end(), args.begin(), args.end());
    const process_result table = run_process(SYNTHPLAN_SWEEP_EXE, c_args);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.err, "");

    // The header's first line repeats the arguments joined by single spaces. This plain join holds
    // only while no argument has a character that the comment replaces, as the '*' and newline in
    // NamesInTheCommentCannotEndIt are.
    std::string command = "/* synthplan-sweep";
    for (const std::string& arg : c_args) {
      command += " " + arg;
    }
    EXPECT_EQ(table.out.substr(0, table.out.find('\n')), command + " */");

    // The name has to be rows.h, which read_back includes. Each pass writes its own table under it
    // and builds the reader again, since the rows are compiled into the program.
    dir.file("rows.h", table.out);
    const std::string source = dir.file("read_back.c", read_back);
    const std::string program = dir.file("read_back");
    const process_result compiled = compile_c99(dir, source, program);
    ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
    const process_result rows = run_process(program, {});
    ASSERT_EQ(rows.status, 0);
    EXPECT_EQ(rows.out, settings_of(csv.out)) << args[0];
  }
}

TEST(SweepCTable, NamesInTheCommentCannotEndIt) {
  scratch_dir dir;
  // A folder whose name ends in '*' makes "*/" in the path.
  const std::string folder = dir.path() + "/x*";
  // The folder has to exist before dir.file can create a file inside it.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string list = dir.file("x*/a\nb.txt", "50000000\n");
  const process_result table = run_process(SYNTHPLAN_SWEEP_EXE, {"--format=c", "--list", list});
  // Cleanup comes before the assertions, since a failing ASSERT_EQ returns from the test at once.
  // The file goes first, because rmdir removes only an empty folder.
  std::remove(list.c_str());
  rmdir(folder.c_str());
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out.substr(0, table.out.find('\n')),
            "/* synthplan-sweep --format=c --list " + dir.path() + "/x?/a?b.txt */");
}

// C99 has no empty initializer list, so a table without rows could not be compiled. The sweep has
// to find this out before it writes the opening lines, or standard output would hold half a
// header.
TEST(SweepCTable, AnEmptyListIsAnErrorWithNothingWritten) {
  scratch_dir dir;
  const std::string list = dir.file("empty.txt", "# none yet\n");
  const process_result r = run_process(SYNTHPLAN_SWEEP_EXE, {"--format", "c", "--list", list});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "synthplan-sweep: \"" + list +
                       "\" has no frequencies, and a C table cannot be empty\n");
  EXPECT_EQ(r.status, 2);
}

// The step is 2147483647 - 462813 = 2147020834, so the band has exactly two rows, its lowest and
// highest frequency. One more step would go past int32_t. Both words are below 2^31 and so have no
// u suffix.
TEST(SweepCTable, TheWholeTextOfASmallTable) {
  const process_result table =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--format", "c", "462813", "2147483647", "2147020834"});
  ASSERT_EQ(table.status, 0) << table.err;
  // Digits in the command stay digits in the comment.
  EXPECT_EQ(table.out,
            "/* synthplan-sweep --format c 462813 2147483647 2147020834 */\n"
            "#ifndef SYNTHPLAN_ROWS_H\n"
            "#define SYNTHPLAN_ROWS_H\n"
            "\n"
            "#include <stdint.h>\n"
            "\n"
            "/* The row type, defined once for any number of tables. */\n"
            "#ifndef SYNTHPLAN_ROW_DEFINED\n"
            "#define SYNTHPLAN_ROW_DEFINED\n"
            "struct synthplan_row {\n"
            "  int32_t desired_hz;\n"
            "  int32_t ndiv;\n"
            "  uint32_t ftw;\n"
            "};\n"
            "#endif\n"
            "\n"
            "static const struct synthplan_row synthplan_rows[] = {\n"
            "  {462813, 1, 571482909},\n"
            "  {2147483647, 4640, 571491262},\n"
            "};\n"
            "#define SYNTHPLAN_ROWS_COUNT (sizeof synthplan_rows / sizeof synthplan_rows[0])\n"
            "\n"
            "#endif\n");
}

// Tables of different names share one row type, which must be defined once whichever header comes
// first, while each table keeps a guard of its own.
TEST(SweepCTable, TablesOfTwoNamesLiveInOneFile) {
  scratch_dir dir;
  const process_result low =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--format", "c", "--name", "low_band", "462813", "462815"});
  const process_result high = run_process(
      SYNTHPLAN_SWEEP_EXE, {"--format=c", "--name=HighBand", "2147483640", "2147483647", "7"});
  const process_result plain =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--format=c", "60000000", "60000000"});
  ASSERT_EQ(low.status + high.status + plain.status, 0);
  dir.file("low.h", low.out);
  dir.file("high.h", high.out);
  dir.file("plain.h", plain.out);
  // low.h is included a second time after the others, so its guard has to hold with other tables
  // in between.
  const std::string source = dir.file("both.c", R"(#include <stdio.h>

#include "high.h"
#include "low.h"
#include "plain.h"
#include "low.h"

int main(void) {
  printf("%d %d %d %ld %ld %ld\n", (int)low_band_COUNT, (int)HighBand_COUNT,
         (int)SYNTHPLAN_ROWS_COUNT, (long)low_band[2].desired_hz, (long)HighBand[1].ndiv,
         (long)synthplan_rows[0].desired_hz);
  return 0;
}
)");
  const std::string program = dir.file("both");
  const process_result compiled = compile_c99(dir, source, program);
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  // low_band has 3 rows and its [2] is 462815. HighBand steps by 7 from 2147483640 to 2147483647,
  // so it has 2 rows and its [1] has ndiv 4640. The plain table has 1 row.
  EXPECT_EQ(run_process(program, {}).out, "3 2 1 462815 4640 60000000\n");
}

// A search over r1 writes rows of their own type, which a table of the
// plain type can stand beside, each type defined once.
TEST(SweepCTable, SearchedTablesNameTheirR1BesidePlainTables) {
  scratch_dir dir;
  const process_result searched =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--format", "c", "--name", "low", "--nearest", "--r1-range",
                                        "1:32", "3000000", "3000004"});
  const process_result again =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--format", "c", "--name", "again", "--nearest",
                                        "--r1-range", "30:32", "3000000", "3000000"});
  const process_result plain =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--format=c", "60000000", "60000000"});
  ASSERT_EQ(searched.status + again.status + plain.status, 0) << searched.err << again.err;
  // A searched row is desired_hz, r1, ndiv, ftw: r1 goes in before ndiv, which is why these rows
  // need a type other than synthplan_row.
  EXPECT_NE(searched.out.find("static const struct synthplan_r1_row low[] = {\n"
                              "  {3000000, 32, 9, 572662306},\n"),
            std::string::npos)
      << searched.out;
  dir.file("low.h", searched.out);
  dir.file("again.h", again.out);
  dir.file("plain.h", plain.out);
  // The two searched tables stand on either side of the plain one, so the r1 row type meets its
  // second definition only after the other type has been defined.
  const std::string source = dir.file("both.c", R"(#include <stdio.h>

#include "low.h"
#include "plain.h"
#include "again.h"

int main(void) {
  printf("%d %ld %ld %ld %ld\n", (int)low_COUNT, (long)low[4].r1, (long)low[0].ndiv,
         (long)again[0].r1, (long)synthplan_rows[0].desired_hz);
  return 0;
}
)");
  const std::string program = dir.file("both");
  const process_result compiled = compile_c99(dir, source, program);
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  // The search picks r1 row by row: low[0] has 32 and low[4] has 25, so one r1 for the whole table
  // would not do. The narrower 30:32 search also gives 32 for 3000000.
  EXPECT_EQ(run_process(program, {}).out, "5 25 9 32 60000000\n");
}

// Hop tables: the divider once and the words as an array, beside a plain
// table and another hop table in one file, read back as the library made
// them; a word above 0x7fffffff carries its u.
TEST(SweepCTable, HopTablesHoldOneDividerAndTheirWords) {
  scratch_dir dir;
  const process_result tones = run_process(
      SYNTHPLAN_SWEEP_EXE, {"--format", "c", "--hop", "--tones", "144489000:1.464844:4"});
  const process_result high = run_process(
      SYNTHPLAN_SWEEP_EXE, {"--format", "c", "--hop", "--name", "high", "--clock", "20000000",
                            "--center", "10700", "--base", "9999999", "2147483000", "2147483001"});
  const process_result plain =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--format=c", "60000000", "60000000"});
  ASSERT_EQ(tones.status + high.status + plain.status, 0) << tones.err << high.err;
  // The four tones in microhertz, the unit make_hop_table takes: 144489000 Hz plus 0, 1, 2 and 3
  // times 1.464844 Hz, so the last is 144,489,000,000,000 + 4,394,532.
  const std::int64_t values[] = {144'489'000'000'000, 144'489'001'464'844, 144'489'002'929'688,
                                 144'489'004'394'532};
  // head receives the r1 and ndiv that all four tones share, and words receives one tuning word
  // per tone. They are what the compiled table is compared with further down.
  hop head{};
  std::uint32_t words[4] = {};
  ASSERT_EQ(make_hop_table(nominal_board, nullptr, values, 4, head, words), hop_status::made);
  // The guard holds the table's name in its own letter case, here the default synthplan_hop.
  // Upper-casing it would make names that differ only in case share a guard, and the second table
  // would vanish.
  EXPECT_NE(tones.out.find("#ifndef SYNTHPLAN_TABLE_synthplan_hop_H\n"), std::string::npos);
  EXPECT_NE(high.out.find("u, /* 2147483000.000000 Hz */\n"), std::string::npos) << high.out;
  dir.file("tones.h", tones.out);
  dir.file("high.h", high.out);
  dir.file("plain.h", plain.out);
  // The %d for R1 and NDIV also checks their type: -Wall turns on the format warnings, so a macro
  // that is not an int fails the build.
  const std::string source = dir.file("hops.c", R"(#include <stdio.h>

#include "tones.h"
#include "plain.h"
#include "high.h"

int main(void) {
  size_t i;
  printf("%d %d %d", synthplan_hop_R1, synthplan_hop_NDIV, (int)synthplan_hop_COUNT);
  for (i = 0; i < synthplan_hop_COUNT; ++i) {
    printf(" %lu", (unsigned long)synthplan_hop_ftw[i]);
  }
  printf(" %d %lu %ld\n", (int)high_COUNT, (unsigned long)(high_ftw[0] > 0x7fffffffu),
         (long)synthplan_rows[0].desired_hz);
  return 0;
}
)");
  const std::string program = dir.file("hops");
  const process_result compiled = compile_c99(dir, source, program);
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  std::string expected = std::to_string(head.r1) + " " + std::to_string(head.ndiv) + " 4";
  for (const std::uint32_t w : words) {
    expected += " " + std::to_string(w);
  }
  // After the tones come high's count of 2, a 1 because its first word is above 0x7fffffff, and
  // the plain table's frequency.
  EXPECT_EQ(run_process(program, {}).out, expected + " 2 1 60000000\n");
}

TEST(SweepCTable, CommentsKeepEveryLetterAndWordsTakeTheirSuffix) {
  // A and Z, the ends of the letters a comment keeps as they are; a word of
  // exactly 2^31 - 1 with no suffix, and one of 2^31, on a board whose
  // words reach it, unsigned.
  const process_result table = run_process(
      SYNTHPLAN_SWEEP_EXE, {"--format", "c", "--name", "AZaz", "--clock", "80000000.019", "--r1",
                            "1", "--base", "30000000", "40000000", "40000000"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(table.out.substr(0, table.out.find('\n')),
            "/* synthplan-sweep --format c --name AZaz --clock 80000000.019 --r1 1 --base 30000000 "
            "40000000 40000000 */");
  EXPECT_NE(table.out.find("  {40000000, 1, 2147483647},\n"), std::string::npos) << table.out;
  // On the 80 MHz clock 40 MHz is exactly half, so the word is 2^31 = 2147483648. Without the u,
  // C99 would give that literal a wider signed type where int has 32 bits.
  const process_result high =
      run_process(SYNTHPLAN_SWEEP_EXE,
                  {"--format", "c", "--r1", "1", "--base", "39999999", "40000000", "40000000"});
  EXPECT_NE(high.out.find("  {40000000, 1, 2147483648u},\n"), std::string::npos) << high.out;
}

TEST(SweepCTable, AnyTwoAcceptedNamesCompileSideBySide) {
  // Names whose upper case or guard would once have met: each pair's two
  // tables in one file, under -std=c99 -Wall -Werror.
  const std::pair<const char*, const char*> pairs[] = {
      {"hop", "HOP"}, {"FOO", "FOO_H"}, {"rows", "synthplan_rows"}, {"a", "A_H"}};
  for (const auto& [first, second] : pairs) {
    // Each pair has its own folder, so no header is left from the pair before. hop.h and HOP.h
    // differ only in case, so the file system has to tell them apart.
    scratch_dir dir;
    for (const char* name : {first, second}) {
      const process_result table = run_process(
          SYNTHPLAN_SWEEP_EXE, {"--format", "c", "--name", name, "60000000", "60000002"});
      ASSERT_EQ(table.status, 0) << table.err;
      dir.file(std::string(name) + ".h", table.out);
    }
    // The default name synthplan_rows has its count in SYNTHPLAN_ROWS_COUNT. Other names keep
    // their letters and add _COUNT, as in rows_COUNT, which is what lets "rows" and
    // "synthplan_rows" stand together.
    const std::string count_of_first = std::string(first) == "synthplan_rows"
                                           ? "SYNTHPLAN_ROWS_COUNT"
                                           : std::string(first) + "_COUNT";
    const std::string count_of_second = std::string(second) == "synthplan_rows"
                                            ? "SYNTHPLAN_ROWS_COUNT"
                                            : std::string(second) + "_COUNT";
    // The program uses both counts and the last row of the second table, so a guard or macro
    // shared by the two would show as a failed build or a wrong number. Each table has the 3 rows
    // 60000000 to 60000002.
    const std::string source = dir.file(
        "both.c", "#include <stdio.h>\n#include \"" + std::string(first) + ".h\"\n#include \"" +
                      second + ".h\"\nint main(void) {\n  printf(\"%d %d %ld\\n\", (int)" +
                      count_of_first + ", (int)" + count_of_second + ", (long)" + second +
                      "[2].desired_hz);\n  return 0;\n}\n");
    const std::string program = dir.file("both");
    const process_result compiled = compile_c99(dir, source, program);
    ASSERT_EQ(compiled.status, 0) << first << " and " << second << compiled.out << compiled.err;
    EXPECT_EQ(run_process(program, {}).out, "3 3 60000002\n") << first << " and " << second;
  }
}

// A register's bytes as the model sends them, "0x.." each after a space.
std::string model_bytes_text(const testing::model_register& reg, std::int32_t r1, std::int32_t ndiv,
                             std::uint32_t ftw) {
  // Writes each byte as a space and two lower-case hex digits, so 10 becomes " 0a". This must stay
  // the same as the printf in loaded.c's bytes(), since the two texts are compared whole.
  std::string text;
  for (const std::uint8_t b : testing::model_bytes(reg, *testing::model_word(reg, r1, ndiv, ftw))) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02x", b);
    text += hex;
  }
  return text;
}

// With a layout each row holds its registers' bytes in send order, those
// it does not vary written once; tables of load words stand beside plain
// and hop tables, and hold the bytes the tests' own packer sends.
TEST(SweepCTable, LoadWordsBesideOtherTablesHoldTheModelsBytes) {
  scratch_dir dir;
  // The example layout from the docs is copied into the scratch folder. It has to describe the
  // same registers as testing::example_registers(), which packs the expected bytes below.
  const std::string layout = dir.file("layout.json", [] {
    std::ifstream file(SYNTHPLAN_SOURCE_DIR "/docs/board-layout.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }());
  // The three sweeps differ in what stays fixed. The band keeps r1, so pll_ref is written once;
  // the search may change r1 on each row, so all three registers are in the rows; the hop table
  // has one r1 and ndiv, so only dds is in its rows.
  const std::vector<std::string> band_args = {"--layout", layout, "56925940", "56925980", "10"};
  const std::vector<std::string> searched_args = {"--layout", layout,     "--nearest", "--r1-range",
                                                  "20:30",    "55000000", "55000002"};
  const std::vector<std::string> hop_args = {
      "--layout", layout, "--hop", "--r1-range", "1:64", "--tones", "28126000:1.464844:3"};
  // args is taken by value, so the format and name go into a copy. The original lists are used
  // again below to get the same rows as CSV.
  const auto c_of = [&](std::vector<std::string> args, const std::string& name) {
    args.insert(args.begin(), {"--format", "c", "--name", name});
    return run_process(SYNTHPLAN_SWEEP_EXE, args);
  };
  const process_result band = c_of(band_args, "band"), searched = c_of(searched_args, "searched"),
                       hop = c_of(hop_args, "wspr");
  const process_result plain =
      run_process(SYNTHPLAN_SWEEP_EXE, {"--format=c", "60000000", "60000000"});
  ASSERT_EQ(band.status + searched.status + hop.status + plain.status, 0)
      << band.err << searched.err << hop.err;
  EXPECT_NE(
      band.out.find("/* band's load words: each register's bytes in the order they are sent. A "
                    "step\n * writes each of pll_n, dds where their bytes differ from the row "
                    "before's;\n * pll_ref the same on every row, written once from "
                    "band_load_once. */\n"),
      std::string::npos)
      << band.out;
  dir.file("band.h", band.out);
  dir.file("searched.h", searched.out);
  dir.file("wspr.h", hop.out);
  dir.file("plain.h", plain.out);
  // The order of the prints is the order in which want is built below, so a change to one needs
  // the same change to the other. band.h comes in twice to try its guard, and sizeof of each
  // member takes the byte counts from the header itself.
  const std::string source = dir.file("loaded.c", R"(#include <stdio.h>

#include "band.h"
#include "plain.h"
#include "searched.h"
#include "wspr.h"
#include "band.h"

static void bytes(const char* name, const unsigned char* b, size_t n) {
  size_t i;
  printf("%s", name);
  for (i = 0; i < n; ++i) {
    printf(" %02x", b[i]);
  }
  printf("\n");
}

int main(void) {
  size_t i;
  bytes("once", band_load_once.pll_ref, sizeof band_load_once.pll_ref);
  for (i = 0; i < band_COUNT; ++i) {
    bytes("pll_n", band[i].load.pll_n, sizeof band[i].load.pll_n);
    bytes("dds", band[i].load.dds, sizeof band[i].load.dds);
  }
  for (i = 0; i < searched_COUNT; ++i) {
    bytes("pll_ref", searched[i].load.pll_ref, sizeof searched[i].load.pll_ref);
    bytes("pll_n", searched[i].load.pll_n, sizeof searched[i].load.pll_n);
    bytes("dds", searched[i].load.dds, sizeof searched[i].load.dds);
  }
  bytes("once", wspr_load_once.pll_ref, sizeof wspr_load_once.pll_ref);
  bytes("once", wspr_load_once.pll_n, sizeof wspr_load_once.pll_n);
  for (i = 0; i < wspr_COUNT; ++i) {
    bytes("dds", wspr_load[i].dds, sizeof wspr_load[i].dds);
  }
  printf("%ld\n", (long)synthplan_rows[0].desired_hz);
  return 0;
}
)");
  const std::string program = dir.file("loaded");
  const process_result compiled = compile_c99(dir, source, program);
  ASSERT_EQ(compiled.status, 0) << compiled.out << compiled.err;
  // The same rows as CSV, their values packed by the model.
  const std::vector<testing::model_register> model = testing::example_registers();
  // Reads a sweep's CSV as whole numbers, without its header. atoll stops at a decimal point, so
  // 10666666.496545 would become 10666666; only the integer columns at the front may be used from
  // these rows.
  const auto rows_of = [](const std::vector<std::string>& args) {
    std::vector<std::vector<long long>> rows;
    std::istringstream lines(run_process(SYNTHPLAN_SWEEP_EXE, args).out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
      std::vector<long long> fields;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) {
        fields.push_back(std::atoll(cell.c_str()));
      }
      rows.push_back(fields);
    }
    return rows;
  };
  // A band's CSV has no r1 column, so the default board's 23 is given here. ndiv and ftw are
  // passed as 0 because pll_ref's bytes do not depend on them, which is also why it can be written
  // once.
  std::string want = "once" + model_bytes_text(model[0], 23, 0, 0) + "\n";
  for (const auto& row : rows_of(band_args)) { // desired, ndiv, ftw, ...
    const auto ndiv = static_cast<std::int32_t>(row[1]);
    const auto ftw = static_cast<std::uint32_t>(row[2]);
    want += "pll_n" + model_bytes_text(model[1], 23, ndiv, ftw) + "\n";
    want += "dds" + model_bytes_text(model[2], 23, ndiv, ftw) + "\n";
  }
  // The r1 column moves ndiv and ftw one place to the right of where the band's rows have them.
  for (const auto& row : rows_of(searched_args)) { // desired, r1, ndiv, ftw, ...
    const auto r1 = static_cast<std::int32_t>(row[1]);
    const auto ndiv = static_cast<std::int32_t>(row[2]);
    const auto ftw = static_cast<std::uint32_t>(row[3]);
    want += "pll_ref" + model_bytes_text(model[0], r1, ndiv, ftw) + "\n";
    want += "pll_n" + model_bytes_text(model[1], r1, ndiv, ftw) + "\n";
    want += "dds" + model_bytes_text(model[2], r1, ndiv, ftw) + "\n";
  }
  const auto hop_rows = rows_of(hop_args); // desired, r1, ndiv, ftw, ...
  // The first row stands for the whole table, since a hop table has one r1 and ndiv. There has to
  // be at least one row, and --tones asks for 3.
  const auto r1 = static_cast<std::int32_t>(hop_rows[0][1]);
  const auto ndiv = static_cast<std::int32_t>(hop_rows[0][2]);
  want += "once" + model_bytes_text(model[0], r1, ndiv, 0) + "\n";
  want += "once" + model_bytes_text(model[1], r1, ndiv, 0) + "\n";
  for (const auto& row : hop_rows) {
    want += "dds" + model_bytes_text(model[2], r1, ndiv, static_cast<std::uint32_t>(row[3])) + "\n";
  }
  // The plain table's frequency comes last and shows that its rows are intact beside the three
  // tables with load words.
  EXPECT_EQ(run_process(program, {}).out, want + "60000000\n");
}

} // namespace
} // namespace synthplan
