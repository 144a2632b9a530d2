// synthplan-sweep's run with no process: the list from memory in pieces of
// any size, standard output that fails, a list that cannot be opened or
// read, and the progress line on a terminal with a clock the test moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rows/formats/csv_row.hpp"
#include "sweep/memory_system.hpp"
#include "sweep/parallel_band.hpp"
#include "sweep/run.hpp"
#include "tests/csv_rows.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::csv_rows;
// The sweep's system in memory, its standard error a terminal or not.
struct fake_system : memory_system {
  sweep_system system(bool is_terminal = false) {
    terminal = is_terminal;
    return memory_system::system();
  }
};

TEST(SweepRun, ListsGiveTheSameRowsInPiecesOfAnySize) {
  const std::string list = "# channels\r\n60000000\n\n  50000000 \n462813";
  const std::string expected = csv_rows({60'000'000, 50'000'000, 462'813});
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, list.size()}) {
    fake_system fake;
    fake.list = list;
    fake.piece = piece;
    EXPECT_EQ(run_sweep({"--list", "channels.txt"}, fake.system()), 0) << piece;
    EXPECT_EQ(fake.out.text, expected) << piece;
    EXPECT_EQ(fake.err.text, "");
  }
}

TEST(SweepRun, ListsThatCannotBeOpenedOrRead) {
  fake_system closed;
  closed.unopened_list = "-";
  closed.list_refusal = "Permission denied";
  EXPECT_EQ(run_sweep({"--list", "-"}, closed.system()), 2);
  EXPECT_EQ(closed.out.text, "");
  EXPECT_EQ(closed.err.text, "synthplan-sweep: cannot open standard input: Permission denied\n");

  // The rows of the lines read before the failure stand.
  fake_system broken;
  broken.list = "60000000\n50000000\n";
  broken.piece = 9;
  broken.read_fails_after = 9;
  EXPECT_EQ(run_sweep({"--list", "l.txt"}, broken.system()), 2);
  EXPECT_EQ(broken.out.text, csv_rows({60'000'000}));
  EXPECT_EQ(broken.err.text, "synthplan-sweep: cannot read \"l.txt\": Input/output error\n");
}

TEST(SweepRun, AFailedWriteIsStatus1WithOneMessage) {
  for (const std::vector<std::string_view>& args :
       std::vector<std::vector<std::string_view>>{{"462813", "10462813"}, {"--version"}}) {
    fake_system full;
    full.out.room = 10;
    EXPECT_EQ(run_sweep(args, full.system()), 1) << args[0];
    EXPECT_EQ(full.err.text, "synthplan-sweep: cannot write to standard output\n");
  }
}

TEST(SweepRun, AFailedWriteOfACalibrationIsStatus1WithItsMessage) {
  fake_system full;
  full.list = "55000002 55000002.052010\n";
  full.out.room = 10;
  EXPECT_EQ(run_sweep({"--calibrate", "-"}, full.system()), 1);
  EXPECT_EQ(full.err.text, "synthplan-sweep: cannot write to standard output\n");
}

// What the progress line counts on each path, the clock a second on at
// each look: a searched band on one thread by its rows, a band of threads
// by each chunk it hands on, and none for a band shorter than a look.
TEST(SweepRun, ProgressCounts) {
  const struct {
    std::vector<std::string_view> args;
    std::string first_line; // "" for none
  } cases[] = {
      {{"-j", "1", "--nearest", "--r1-range", "22:23", "462813", "662812"},
       "\r65536 of 200000 rows, 32.8%, 65536 rows/s, 0:02 left"},
      {{"-j", "1", "462813", "528347"}, ""}, // 65,535 rows: no look
      // Rows of more settings than a part (here 1,000, some 4,300 a row),
      // searched in parts: the line is drawn within the first row, between
      // its parts.
      {{"-j", "1", "--nearest", "--r1-range", "1:64", "2147483000", "2147483001"},
       "\r0 of 2 rows, 0.0%, 0 rows/s"},
      {{"-j", "1", "--nearest", "--r1-range", "1:64", "--list", "l.txt"},
       "\r0 rows, 100.0% of the list, 0 rows/s, 0:00 left"},
      // And so are a desired value's alternatives, in a band and a list.
      {{"-j", "1", "--nearest", "--r1-range", "1:64", "--alternatives", "2", "2147483000",
        "2147483001"},
       "\r0 of 2 rows, 0.0%, 0 rows/s"},
      {{"-j", "1", "--nearest", "--r1-range", "1:64", "--alternatives", "2", "--list", "l.txt"},
       "\r0 rows, 100.0% of the list, 0 rows/s, 0:00 left"},
      // On threads such rows are a chunk each, shared among them.
      {{"-j", "3", "--nearest", "--r1-range", "1:64", "2147483000", "2147483003"},
       SYNTHPLAN_SWEEP_THREADS ? "\r1 of 4 rows, 25.0%, 1 rows/s, 0:03 left"
                               : "\r0 of 4 rows, 0.0%, 0 rows/s"},
      {{"-j", "3", "--nearest", "--r1-range", "1:64", "--alternatives", "2", "2147483000",
        "2147483003"},
       SYNTHPLAN_SWEEP_THREADS ? "\r1 of 4 rows, 25.0%, 1 rows/s, 0:03 left"
                               : "\r0 of 4 rows, 0.0%, 0 rows/s"},
      // A hop table's search, in parts of 1,000 settings, by the settings
      // its parts weigh at most, before its rows.
      {{"--hop", "--r1-range", "1:64", "--tones", "2147000000:1:2"},
       "\r935 of 9093 settings, 10.3%, 935 settings/s, 0:09 left"},
      // A build of one thread counts a look's rows, as on one thread.
      {{"-j", "3", "462813", "562812"},
       SYNTHPLAN_SWEEP_THREADS ? "\r16384 of 100000 rows, 16.4%, 16384 rows/s, 0:05 left"
                               : "\r65536 of 100000 rows, 65.5%, 65536 rows/s, 0:01 left"},
  };
  for (const auto& c : cases) {
    fake_system shown;
    shown.tick = std::chrono::seconds(1);
    shown.list = "2147483000\n2147483001\n";
    shown.search_part_settings = 1'000;
    EXPECT_EQ(run_sweep(c.args, shown.system(true)), 0);
    EXPECT_EQ(shown.err.text.substr(0, shown.err.text.find('\r', 1)), c.first_line)
        << c.args.back();
  }
  // A searched band's fallbacks, on one thread, are told once at the end.
  fake_system fallbacks;
  EXPECT_EQ(run_sweep({"-j", "1", "--nearest", "--ndiv-range", "1:2", "60000000", "60000001"},
                      fallbacks.system()),
            0);
  EXPECT_EQ(
      fallbacks.err.text,
      "synthplan-sweep: 2 of 2 frequencies have no setting the search keeps, the first 60000000 "
      "Hz: no in-band setting has ndiv in 1 to 2; their rows are the board's ordinary plans\n");
}

TEST(SweepRun, ProgressOnATerminalOnlyAndNotWhenQuiet) {
  // 200,000 rows, the clock a second on at each look (every 65,536 rows):
  // drawn from the first look, then blanked at the end.
  fake_system shown;
  shown.tick = std::chrono::seconds(1);
  EXPECT_EQ(run_sweep({"462813", "662812"}, shown.system(true)), 0);
  EXPECT_EQ(shown.err.text.substr(0, shown.err.text.find('\r', 1)),
            "\r65536 of 200000 rows, 32.8%, 65536 rows/s, 0:02 left");
  EXPECT_EQ(shown.err.text.back(), '\r');
  EXPECT_EQ(std::count(shown.out.text.begin(), shown.out.text.end(), '\n'), 200'001);
  for (const bool terminal : {false, true}) {
    fake_system quiet;
    quiet.tick = std::chrono::seconds(1);
    const std::vector<std::string_view> args =
        terminal ? std::vector<std::string_view>{"--quiet", "462813", "662812"}
                 : std::vector<std::string_view>{"462813", "662812"};
    EXPECT_EQ(run_sweep(args, quiet.system(terminal)), 0);
    EXPECT_EQ(quiet.err.text, "") << terminal;
    EXPECT_EQ(quiet.out.text, shown.out.text) << terminal;
  }
}

TEST(SweepRun, ListRowsGoOutBeforeEachReadThatMayWait) {
  // A line a read, as from a pipe that a program writes to now and then.
  fake_system pipe;
  pipe.list = "60000000\n50000000\n";
  pipe.piece = 9;
  pipe.list_waits = true;
  EXPECT_EQ(run_sweep({"--list", "-"}, pipe.system()), 0);
  const std::string header(csv_header);
  const std::vector<std::size_t> expected = {0, csv_rows({60'000'000}).size(),
                                             csv_rows({60'000'000, 50'000'000}).size()};
  EXPECT_EQ(pipe.out_seen, expected);
  // A file's rows wait for the block.
  fake_system file;
  file.list = pipe.list;
  file.piece = 9;
  EXPECT_EQ(run_sweep({"--list", "f"}, file.system()), 0);
  EXPECT_EQ(file.out_seen, std::vector<std::size_t>(3, 0));
  EXPECT_EQ(file.out.text, pipe.out.text);
}

TEST(SweepRun, EveryWriteEndsAtALineEnd) {
  // The longest rows, 70 bytes, over many blocks; and a C table whose
  // comment alone is longer than a block.
  fake_system longest;
  EXPECT_EQ(run_sweep({"2147400000", "2147483647"}, longest.system()), 0);
  ASSERT_GT(longest.out.writes.size(), 2u);
  std::vector<std::int32_t> rows;
  for (std::int32_t d = 2'147'400'000; d < 2'147'483'647; ++d) {
    rows.push_back(d);
  }
  rows.push_back(2'147'483'647);
  EXPECT_EQ(longest.out.text, csv_rows(rows));
  EXPECT_EQ(
      longest.out.text.substr(longest.out.text.size() - 71), "\n" + [] {
        char row[csv_row_max];
        return std::string(row, write_csv_row(row, *make_plan(2'147'483'647)));
      }());
  const std::string long_name(200'000, 'n');
  fake_system table;
  EXPECT_EQ(run_sweep({"--format", "c", "--list", long_name}, table.system()), 2); // empty list
  fake_system named;
  named.list = "60000000\n";
  EXPECT_EQ(run_sweep({"--format", "c", "--list", long_name}, named.system()), 0);
  EXPECT_EQ(named.out.text.substr(0, 20), "/* synthplan-sweep -");
  for (const fake_system* run : {&longest, &named}) {
    std::size_t at = 0;
    for (const std::size_t size : run->out.writes) {
      at += size;
      EXPECT_EQ(run->out.text[at - 1], '\n') << at;
    }
  }
}

TEST(SweepRun, ProgressTotals) {
  const struct {
    std::vector<std::string_view> args;
    std::string first_line;
  } cases[] = {
      {{"462813", "10462812", "7"}, "\r65536 of 1428572 rows, 4.6%, 65536 rows/s, 0:21 left"},
      {{"462813", "2147483647"}, "\r65536 of 2147020835 rows, 0.0%, 65536 rows/s, 9:06:00 left"},
  };
  for (const auto& c : cases) {
    fake_system shown;
    shown.tick = std::chrono::seconds(1);
    shown.out.room = 10'000'000; // stops the whole band soon after the first line
    run_sweep(c.args, shown.system(true));
    EXPECT_EQ(shown.err.text.substr(0, shown.err.text.find('\r', 1)), c.first_line) << c.args[1];
  }
  // A list of a known size shows its share of the bytes read.
  fake_system list;
  list.tick = std::chrono::seconds(1);
  for (int i = 0; i < 70'000; ++i) {
    list.list += "462813\n";
  }
  EXPECT_EQ(run_sweep({"--list", "l"}, list.system(true)), 0);
  EXPECT_EQ(list.err.text.substr(0, list.err.text.find('\r', 1)),
            "\r9362 rows, 13.4% of the list, 9362 rows/s, 0:06 left");
}

TEST(SweepRun, AnyNumberOfThreadsWritesTheSameBytes) {
  // Bands across divider steps, over many chunks and output blocks, and
  // shorter than one chunk; CSV, a board's CSV with the band check, and C.
  const std::vector<std::vector<std::string_view>> bands = {
      {"462813", "10462812", "37"},
      {"2147000000", "2147483647", "3"},
      {"55000000", "55000100"},
      {"--ppb", "-7", "--in-band", "462813", "3462813", "11"},
      {"--format", "c", "462813", "20462813", "101"},
  };
  for (const std::vector<std::string_view>& band : bands) {
    // Every byte the same, the C table's first line too: it records the
    // arguments that make the table, and -j is none of them.
    const auto rows = [](const std::string& out) { return out; };
    fake_system one;
    std::vector<std::string_view> args = {"-j", "1"};
    args.insert(args.end(), band.begin(), band.end());
    ASSERT_EQ(run_sweep(args, one.system()), 0);
    // Every number of jobs up to 9 in the large run; 2, 3 and 9 here.
    const std::vector<const char*> jobs_tried =
        testing::model_cases(0, 1)
            ? std::vector<const char*>{"2", "3", "4", "5", "6", "7", "8", "9"}
            : std::vector<const char*>{"2", "3", "9"};
    for (const char* jobs : jobs_tried) {
      fake_system many;
      args[1] = jobs;
      ASSERT_EQ(run_sweep(args, many.system()), 0) << jobs;
      ASSERT_EQ(rows(many.out.text), rows(one.out.text)) << band[0] << " with " << jobs << " jobs";
    }
  }
}

TEST(SweepRun, AFailedWriteStopsEveryThread) {
  for (const char* jobs : {"2", "8"}) {
    fake_system full;
    full.out.room = 3'000'000;
    EXPECT_EQ(run_sweep({"-j", jobs, "462813", "2147483647"}, full.system()), 1) << jobs;
    EXPECT_EQ(full.err.text, "synthplan-sweep: cannot write to standard output\n");
    // Whole blocks went out, each ending a row, and nothing after the failure.
    EXPECT_LE(full.out.text.size(), 3'000'000u);
    EXPECT_EQ(full.out.text.back(), '\n');
  }
}

TEST(SweepRun, OutputFilesThatFail) {
  // A write to the --output file that fails, and a finished file that
  // cannot be put in place: status 1, and no file kept.
  fake_system full;
  full.output.room = 100;
  EXPECT_EQ(run_sweep({"-o", "rows.csv", "462813", "462913"}, full.system()), 1);
  EXPECT_FALSE(full.output_kept);
  EXPECT_EQ(full.err.text, "synthplan-sweep: cannot write \"rows.csv\"\n");
  fake_system aside;
  aside.output_stays_aside = true;
  EXPECT_EQ(run_sweep({"-o", "rows.csv", "462813", "462913"}, aside.system()), 1);
  EXPECT_EQ(aside.err.text, "synthplan-sweep: cannot write \"rows.csv\": Permission denied\n");
}

TEST(SweepRun, ATableEndThatDoesNotFitWhatIsLeftOfTheBlock) {
  // A long name makes the end some 60 KiB; rows fill the block to within
  // less than that of its end, so the end goes out in a write of its own.
  const std::string name(20'000, 'n');
  fake_system table;
  ASSERT_EQ(run_sweep({"--format", "c", "--name", name, "462813", "464813"}, table.system()), 0);
  const std::string end = table.out.text.substr(table.out.text.rfind("};\n"));
  EXPECT_EQ(end, "};\n#define " + name + "_COUNT (sizeof " + name + " / sizeof " + name +
                     "[0])\n\n#endif\n");
  EXPECT_GT(table.out.writes.size(), 1u);
  std::size_t at = 0;
  for (const std::size_t size : table.out.writes) {
    at += size;
    EXPECT_EQ(table.out.text[at - 1], '\n') << at;
  }
}

TEST(SweepRun, ProgressOnSeveralThreadsCountsEveryRow) {
  if (!SYNTHPLAN_SWEEP_THREADS) {
    GTEST_SKIP() << "this build of the sweep has one thread";
  }
  // 100,000 rows in chunks of 16,384 on three threads, the clock a second a
  // look: the last line drawn counts them all, the last chunk's short rows
  // included.
  fake_system shown;
  shown.tick = std::chrono::seconds(1);
  EXPECT_EQ(run_sweep({"-j", "3", "462813", "562812"}, shown.system(true)), 0);
  const std::string& err = shown.err.text;
  const std::size_t last = err.rfind("100000 of 100000 rows, 100.0%");
  EXPECT_NE(last, std::string::npos) << err;
  EXPECT_EQ(err.back(), '\r');
}

TEST(SweepRun, ThreadsByDefaultAreTheCpusUpToTheCap) {
  // The default shows only in the speed; the bytes are the same.
  fake_system many;
  auto system = many.system();
  system.cpu_count = 64;
  ASSERT_EQ(run_sweep({"462813", "1462813"}, system), 0);
  fake_system one;
  ASSERT_EQ(run_sweep({"-j1", "462813", "1462813"}, one.system()), 0);
  EXPECT_EQ(many.out.text, one.out.text);
}

// A readings file is read whole up to 16 MiB: one of exactly that size (a
// reading, then comments) fits, one byte more is refused.
TEST(SweepRun, ReadingsUpTo16MiB) {
  const std::string reading = "55000002 55000002.052010\n";
  std::string text = reading;
  const std::size_t size = std::size_t{1} << 24;
  while (text.size() < size) {
    text += "#" + std::string(std::min<std::size_t>(1000, size - text.size() - 2), 'x') + "\n";
  }
  ASSERT_EQ(text.size(), size);
  fake_system whole;
  whole.list = text;
  EXPECT_EQ(run_sweep({"--calibrate", "-"}, whole.system()), 0) << whole.err.text;
  EXPECT_EQ(whole.out.text.substr(0, 21), "--clock 80000000.160\n");
  fake_system over;
  over.list = text + "#";
  EXPECT_EQ(run_sweep({"--calibrate", "-"}, over.system()), 2);
  EXPECT_EQ(over.err.text,
            "synthplan-sweep: cannot read standard input: more than 16 MiB of readings\n");
  EXPECT_EQ(over.out.text, "");
}

// What the page and the fuzzers take from the in-memory system as it comes:
// -o goes through it, standard error is no terminal unless asked (so no
// progress line), and a list that waits has no known size.
TEST(SweepRun, TheInMemorySystemsDefaults) {
  memory_system plain;
  EXPECT_EQ(run_sweep({"-o", "rows.csv", "462813", "462815"}, plain.system()), 0);
  EXPECT_TRUE(plain.output_kept);
  EXPECT_EQ(plain.output.text, csv_rows({462'813, 462'814, 462'815}));
  EXPECT_EQ(plain.out.text, "");
  EXPECT_FALSE(plain.system().err_is_terminal);
  memory_system slow;
  slow.tick = std::chrono::seconds(5);
  EXPECT_EQ(run_sweep({"462813", "562812"}, slow.system()), 0);
  EXPECT_EQ(slow.err.text, "");
  memory_system waiting;
  waiting.list = "60000000\n";
  waiting.list_waits = true;
  sweep_system system = waiting.system();
  list_file file;
  std::string reason;
  ASSERT_TRUE(system.open_list(system.context, "-", file, reason));
  EXPECT_EQ(file.size, 0u);
  EXPECT_TRUE(file.may_wait);
  memory_system known;
  known.list = "60000000\n";
  system = known.system();
  ASSERT_TRUE(system.open_list(system.context, "-", file, reason));
  EXPECT_EQ(file.size, 9u);
}

// A sink in memory takes a write that fills it to the byte, and refuses
// one byte more whole.
TEST(StringSink, FillsExactly) {
  string_sink sink;
  sink.room = 10;
  EXPECT_TRUE(sink.as_sink().write(&sink, "12345"));
  EXPECT_TRUE(sink.as_sink().write(&sink, "67890"));
  EXPECT_EQ(sink.text, "1234567890");
  EXPECT_FALSE(sink.as_sink().write(&sink, "x"));
  EXPECT_EQ(sink.text, "1234567890");
  string_sink tight;
  tight.room = 3;
  EXPECT_FALSE(tight.as_sink().write(&tight, "1234"));
  EXPECT_TRUE(tight.as_sink().write(&tight, "123"));
  EXPECT_EQ(tight.writes, std::vector<std::size_t>{3});
}

} // namespace
} // namespace synthplan
