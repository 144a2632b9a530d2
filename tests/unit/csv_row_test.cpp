// The CSV rows of synthplan-sweep: hand-checked plans, and the same text as
// the row written field by field with write_fixed6.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "rows/formats/csv_row.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

// The writer returns the end of what it wrote, so the string is built from a pointer pair and
// needs no terminator. The plan is dereferenced unchecked: desired must be one that make_plan
// accepts.
std::string csv_row(std::int32_t desired) {
  char row[csv_row_max];
  return {row, write_csv_row(row, *make_plan(desired))};
}

TEST(CsvRow, HandVerifiedPlans) {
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
    // Parsing stops at the first comma, so each expected row supplies its own input:
    // "462813,1,..." gives 462813.
    std::from_chars(row.data(), row.data() + row.size(), desired);
    EXPECT_EQ(csv_row(desired), row);
  }
}

// A row written field by field with write_fixed6, as the CSV is defined.
std::string reference_row(const plan& p) {
  // Room for three integers of up to 20 characters, three fixed6 fields, five commas and the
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
  // Subtracts from the unrounded pllout, so the last column may differ from the difference of the
  // printed ones.
  end = write_fixed6(end, p.pllout - static_cast<double>(p.desired));
  *end++ = '\n';
  return {text, end};
}

TEST(CsvRow, SameAsFieldByFieldAtDividerStepsTiesAndASample) {
  // The edges, a tie in ddsout, the largest error and errors that round to
  // -0.000000.
  std::vector<std::int32_t> inputs = {462'813, 11'278'660, 2'147'483'647, 2'147'482'404,
                                      514'463, 530'669,    592'588};
  for (std::int64_t ndiv = 1; ndiv <= 4640; ++ndiv) {
    // The lowest desired of each divider, from ftwbase * ndiv <= ftwscaled.
    const std::int64_t ftwwant = (571'482'496 * ndiv + 22) / 23;
    // Rounds up again, now dividing by 2^32: ndiv 1 gives 462'813. At ndiv 4640 the product is
    // about 9.2232e18, just under the int64 limit of about 9.2234e18; 4641 would overflow.
    const std::int64_t desired = (ftwwant * 80'000'000 + 4'294'967'295) >> 32;
    // One below each step as well, so that both sides of the divider change are compared.
    for (std::int64_t d = desired - 1; d <= desired + 1; ++d) {
      if (d >= lowest_desired && d <= 2'147'483'647) {
        inputs.push_back(static_cast<std::int32_t>(d));
      }
    }
  }
  std::uint32_t state = 2'463'534'242; // xorshift32
  for (int i = 0; i < 300'000; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The remainder runs from 0 to the width of the range less one, so both lowest_desired and
    // 2'147'483'647 can be drawn. The fixed seed repeats the same inputs on each run.
    inputs.push_back(
        static_cast<std::int32_t>(lowest_desired + state % (2'147'483'647u - lowest_desired + 1)));
  }
  for (const std::int32_t desired : inputs) {
    const plan p = *make_plan(desired);
    ASSERT_EQ(csv_row(desired), reference_row(p)) << desired;
  }
}

TEST(CsvRow, ErrorsBelowTenMicrohertz) {
  // The error column is pllout's rounding less desired, not a third number
  // rounded: check it where that matters most, at the smallest errors.
  int exactly_one_micro_below = 0;
  const std::int32_t top = testing::model_cases(2'000'000, 20'000'000);
  for (std::int32_t desired = lowest_desired; desired < top; ++desired) {
    const plan p = *make_plan(desired);
    const double error = p.pllout - desired;
    if (error > -0.00001 && error < 0.00001) {
      ASSERT_EQ(csv_row(desired), reference_row(p)) << desired;
      const std::string row = csv_row(desired);
      // The text from the last comma on is the error column with its newline, so the match is
      // exact.
      exactly_one_micro_below += row.substr(row.rfind(',')) == ",-0.000001\n";
    }
  }
  // Fails if the scan met no such row, which would leave the case untested.
  EXPECT_GT(exactly_one_micro_below, 0);
  EXPECT_EQ(csv_row(465'845).substr(csv_row(465'845).rfind(',')), ",-0.000001\n");
}

TEST(CsvRow, BoardRowsAreWrittenFieldByField) {
  const board boards[] = {
      nominal_board,
      {80'000'160'000, 10'644'691, 23, 10'700, 110},
      {79'999'987'654, 10'644'691, 23, 10'700, 110},
      {1'000'000'000, 400'000, 1, 0, 0},
      {4'294'967'295'999, 2'000'000'000, 65'535, 0, 0},
  };
  // Declared outside the loop over boards, so each board continues the sequence rather than
  // repeating the same draws.
  std::uint32_t state = 2'463'534'242; // xorshift32
  for (const board& b : boards) {
    const std::int32_t lowest = lowest_desired_of(b);
    for (int i = 0; i < 20'000; ++i) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      // The sum is unsigned and at most 2'147'483'647, so the cast back keeps its value.
      const auto desired = static_cast<std::int32_t>(
          lowest + state % (2'147'483'647u - static_cast<std::uint32_t>(lowest) + 1));
      const plan p = *make_plan(b, desired);
      char row[csv_row_max];
      // reference_row reads only the plan's fields, so it serves for any board's plan.
      ASSERT_EQ(std::string(row, write_board_csv_row(row, p)), reference_row(p))
          << b.ddsclk_millihertz;
    }
  }
}

} // namespace
} // namespace synthplan
