/*
 * Checks the sweep in three layers: the writer of one CSV row, the parser of the arguments, and
 * the built program run as a process. The row writer is held first to fixed rows and to a
 * field-by-field writing of the same plan; csv_row then supplies the expected output for the
 * program's short bands. A long band is instead parsed back and compared with make_plan.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/csv_row.hpp"
#include "sweep/sweep_args.hpp"
#include "tests/process.hpp"

namespace synthplan {
namespace {

using testing::process_result;
using testing::run_process;

// desired must have a plan, so be 462813 or more, since the optional is dereferenced unchecked.
std::string csv_row(std::int32_t desired) {
  char row[csv_row_max];
  return {row, write_csv_row(row, *make_plan(desired))};
}

TEST(CsvRow, HandVerifiedPlans) {
  // The columns are desired, ndiv, ftw, ddsout, pllout and pllout minus desired. In the first row
  // 10720339.361578 * 118 / 23 is 55000001.942010, which is 0.057990 below 55000002.
  const char* const rows[] = {
      "55000002,118,575543837,10720339.361578,55000001.942010,-0.057990\n",
      "50000000,108,571668100,10648148.134351,49999999.935212,-0.064788\n",
      "60000000,129,574327022,10697674.416006,59999999.985423,-0.014577\n",
      "10700000,23,574451875,10699999.984354,10699999.984354,-0.015646\n",
      "10644691,23,571482496,10644690.990448,10644690.990448,-0.009552\n",
      "1000000,2,617401546,11499999.947846,999999.995465,-0.004535\n",
      "462813,1,571482909,10644698.683172,462812.986225,-0.013775\n",
      "2147483647,4640,571491262,10644854.269922,2147483644.019002,-2.980998\n",
      "50003388,108,571706836,10648869.648576,50003387.915051,-0.084949\n",
  };
  for (const std::string row : rows) {
    std::int32_t desired = 0;
    std::from_chars(row.data(), row.data() + row.size(), desired);
    EXPECT_EQ(csv_row(desired), row);
  }
}

// A row written field by field with write_fixed6, as the CSV is defined.
std::string reference_row(const plan& p) {
  // Room for three integers of up to 20 characters, three fixed6 numbers, five commas and the
  // newline.
  char text[3 * 20 + 3 * fixed6_max + 6];
  char* end = std::to_chars(text, text + 20, p.desired).ptr;
  *end++ = ',';
  end = std::to_chars(end, end + 20, p.ndiv).ptr;
  *end++ = ',';
  end = std::to_chars(end, end + 20, p.ftw).ptr;
  *end++ = ',';
  end = write_fixed6(end, p.ddsout);
  *end++ = ',';
  end = write_fixed6(end, p.pllout);
  *end++ = ',';
  // The error comes from the unrounded pllout, not from the text just written.
  end = write_fixed6(end, p.pllout - static_cast<double>(p.desired));
  *end++ = '\n';
  return {text, end};
}

TEST(CsvRow, SameAsFieldByFieldAtDividerStepsTiesAndASample) {
  // The edges, a tie in ddsout, the largest error and errors that round to
  // -0.000000.
  std::vector<std::int32_t> inputs = {462'813, 11'278'660, 2'147'483'647, 2'147'482'404,
                                      514'463, 530'669,    592'588};
  // 4640 is the divider of 2147483647 and the largest this arithmetic can take: there ftwwant *
  // 80000000 is about 9.2232e18, just under the int64 limit of about 9.2234e18.
  for (std::int64_t ndiv = 1; ndiv <= 4640; ++ndiv) {
    // The lowest desired of each divider, from ftwbase * ndiv <= ftwscaled.
    const std::int64_t ftwwant = (571'482'496 * ndiv + 22) / 23;
    // Both steps round up, by adding 22 before the division by 23 and 2^32 - 1 before the shift.
    // For ndiv 1 they give ftwwant 24847066 and desired 462813, the lowest with a plan.
    const std::int64_t desired = (ftwwant * 80'000'000 + 4'294'967'295) >> 32;
    // One below a step still has the divider before it, so both sides are tested. For ndiv 1 that
    // is 462812, which has no plan and is dropped.
    for (std::int64_t d = desired - 1; d <= desired + 1; ++d) {
      if (d >= lowest_desired && d <= 2'147'483'647) {
        inputs.push_back(static_cast<std::int32_t>(d));
      }
    }
  }
  // The fixed seed repeats the same sample each run. It must not be 0, which xorshift maps to
  // itself.
  std::uint32_t state = 2'463'534'242; // xorshift32
  for (int i = 0; i < 300'000; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    inputs.push_back(
        static_cast<std::int32_t>(lowest_desired + state % (2'147'483'647u - lowest_desired + 1)));
  }
  for (const std::int32_t desired : inputs) {
    const plan p = *make_plan(desired);
    ASSERT_EQ(csv_row(desired), reference_row(p)) << desired;
  }
}

struct args_case {
  std::vector<std::string_view> args;
  const char* error;
};

// Compares the whole text, so the cases leave out the program's name and the newline, which are
// added here.
template <std::size_t n> void expect_errors(const args_case (&cases)[n]) {
  for (const args_case& c : cases) {
    const sweep_args a = parse_sweep_args(c.args);
    EXPECT_EQ(a.what, sweep_args::action::error) << c.error;
    EXPECT_EQ(a.error, std::string("synthplan-sweep: ") + c.error + "\n");
  }
}

TEST(SweepArgs, Errors) {
  // A number too long for 64 bits must still be reported as above the limit, not as malformed. A
  // sign or a leading space is refused even where the number itself would do.
  const args_case cases[] = {
      {{}, "expected FROM and TO, and STEP if any"},
      {{"462813"}, "expected FROM and TO, and STEP if any"},
      {{"462813", "462814", "1", "1"}, "expected FROM and TO, and STEP if any"},
      {{"+462813", "462814"}, "FROM is not plain decimal digits: \"+462813\""},
      {{"462813", " 462814"}, "TO is not plain decimal digits: \" 462814\""},
      {{"462813", "462814", "1k"}, "STEP is not plain decimal digits: \"1k\""},
      {{"462813", ""}, "TO is not plain decimal digits: \"\""},
      {{"-5", "462814"}, "FROM is not plain decimal digits: \"-5\""},
      {{"462812", "462814"}, "no plan exists below 462813 Hz"},
      {{"0", "0"}, "no plan exists below 462813 Hz"},
      {{"462813", "2147483648"}, "TO is above 2147483647 Hz"},
      {{"462813", "99999999999999999999999"}, "TO is above 2147483647 Hz"},
      {{"462814", "462813"}, "FROM is above TO"},
      {{"462813", "462814", "0"}, "STEP is below 1"},
  };
  expect_errors(cases);
}

TEST(SweepArgs, OptionErrors) {
  // An empty value differs from a missing one: --format= names an unknown format, while a final
  // --format needs a value.
  const args_case cases[] = {
      {{"--format", "xml", "462813", "462814"}, "unknown format \"xml\" (csv or c)"},
      {{"--format=", "462813", "462814"}, "unknown format \"\" (csv or c)"},
      {{"462813", "462814", "--format"}, "--format needs a value"},
      {{"--list"}, "--list needs a value"},
      {{"--list="}, "--list needs a file name, or - for standard input"},
      {{"--format", "c", "--format=csv", "462813", "462814"}, "--format is given twice"},
      {{"--list", "a", "--list", "b"}, "--list is given twice"},
      {{"--quiet", "--quiet", "462813", "462814"}, "--quiet is given twice"},
      {{"--quiet=yes", "462813", "462814"}, "--quiet takes no value"},
      {{"--lists", "a"}, "unknown option \"--lists\""},
      {{"--list", "a", "462813"}, "--list takes no FROM, TO or STEP"},
      // After "--", everything is FROM TO STEP.
      {{"--", "--quiet", "462814"}, "FROM is not plain decimal digits: \"--quiet\""},
  };
  expect_errors(cases);
}

TEST(SweepArgs, Options) {
  const sweep_args list = parse_sweep_args({"--quiet", "--format", "c", "--list", "-"});
  ASSERT_EQ(list.what, sweep_args::action::list);
  EXPECT_EQ(list.list, "-");
  EXPECT_EQ(list.format, sweep_format::c);
  EXPECT_TRUE(list.quiet);
  // Options may stand between the numbers, and -- is dropped, so 2 is the STEP.
  const sweep_args band = parse_sweep_args({"462813", "--format=csv", "462814", "--", "2"});
  ASSERT_EQ(band.what, sweep_args::action::band);
  EXPECT_EQ(band.format, sweep_format::csv);
  EXPECT_FALSE(band.quiet);
  EXPECT_EQ(band.step, 2);
  const sweep_args dashed = parse_sweep_args({"--list", "--quiet"}); // a file named --quiet
  ASSERT_EQ(dashed.what, sweep_args::action::list);
  EXPECT_EQ(dashed.list, "--quiet");
  EXPECT_FALSE(dashed.quiet);
  // --version wins over the bad format before it, and --help over --version.
  EXPECT_EQ(parse_sweep_args({"--format", "xml", "--version"}).what, sweep_args::action::version);
  EXPECT_EQ(parse_sweep_args({"--version", "--help"}).what, sweep_args::action::help);
}

TEST(SweepArgs, Ranges) {
  const sweep_args whole = parse_sweep_args({"462813", "2147483647"});
  ASSERT_EQ(whole.what, sweep_args::action::band);
  EXPECT_EQ(whole.from, 462'813);
  EXPECT_EQ(whole.to, 2'147'483'647);
  EXPECT_EQ(whole.step, 1);
  // Leading zeros are accepted. This STEP exceeds 64 bits, so the test asks only for a value
  // larger than the distance between any valid FROM and TO, which leaves a single row.
  const sweep_args stepped = parse_sweep_args({"0000500000", "600000", "99999999999999999999"});
  ASSERT_EQ(stepped.what, sweep_args::action::band);
  EXPECT_EQ(stepped.from, 500'000);
  EXPECT_GT(stepped.step, 2'147'483'647);
  EXPECT_EQ(parse_sweep_args({"1", "--help"}).what, sweep_args::action::help);
}

process_result sweep(const std::vector<std::string>& args, const char* out_path = nullptr) {
  return run_process(SYNTHPLAN_SWEEP_EXE, args, out_path);
}

TEST(SweepCli, BandEdgesAndSteps) {
  // TO is included only when a step lands on it: from 2147483640, steps of 3 end at 2147483646,
  // while one of 7 reaches 2147483647. The value after that does not fit in 32 bits, so these
  // bands also catch a counter that wraps.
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
  std::int64_t desired = 462'813;
  for (; std::getline(lines, line); desired += 1'000'003) {
    std::istringstream fields(line);
    std::int64_t d = 0, ndiv = 0, ftw = 0;
    char comma = 0;
    fields >> d >> comma >> ndiv >> comma >> ftw >> comma;
    std::string rest;
    // The three decimal fields stay as text, to be compared digit for digit.
    std::getline(fields, rest);
    const plan p = *make_plan(static_cast<std::int32_t>(desired));
    ASSERT_EQ(d, desired);
    EXPECT_EQ(ndiv, p.ndiv) << desired;
    EXPECT_EQ(ftw, p.ftw) << desired;
    char text[3 * fixed6_max + 2];
    char* end = write_fixed6(text, p.ddsout);
    *end++ = ',';
    end = write_fixed6(end, p.pllout);
    *end++ = ',';
    end = write_fixed6(end, p.pllout - p.desired);
    EXPECT_EQ(rest, std::string(text, end)) << desired;
  }
  // 2147 steps fit in the band, since 2147 * 1000003 is 2147006441 and the distance is 2147020834.
  // So 2148 rows come out and desired ends one step past the last; a missing or extra row fails
  // here.
  EXPECT_EQ(desired, 462'813 + std::int64_t{2'148} * 1'000'003);
}

TEST(SweepCli, ArgumentErrorsGiveUsageAndStatus2) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"1", "2"}, {"462813", "x"}, {"462814", "462813"}, {"462813", "462813", "0"}}) {
    const process_result r = sweep(args);
    EXPECT_EQ(r.out, "");
    // 17 is the length of the prefix. The SweepArgs tests check the messages themselves; here the
    // usage must follow right after the first line.
    EXPECT_EQ(r.err.substr(0, 17), "synthplan-sweep: ");
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), sweep_usage);
    EXPECT_EQ(r.status, 2);
  }
}

TEST(SweepCli, OptionErrorsGiveUsageAndStatus2) {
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
  for (const char* option : {"--list FILE", "--format csv|c", "--quiet", "--help", "--version"}) {
    // The newline and two spaces match the option's own entry in the list, not a mention
    // elsewhere.
    EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  }
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  const process_result version = sweep({"--version"});
  EXPECT_EQ(version.out, "synthplan-sweep " SYNTHPLAN_PROJECT_VERSION "\n");
  EXPECT_EQ(version.status, 0);
  // One row, then 2000001 rows, so that a failed write must be noticed for a tiny output as well
  // as a long one. Writes to /dev/full fail for lack of space.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"462813", "462813"}, {"462813", "2462813"}}) {
    const process_result full = sweep(args, "/dev/full");
    EXPECT_EQ(full.err, "synthplan-sweep: cannot write to standard output\n");
    EXPECT_EQ(full.status, 1);
  }
}

} // namespace
} // namespace synthplan
