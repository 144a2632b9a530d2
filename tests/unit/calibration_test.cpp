// Calibration from counter readings against a model of its own: the fit
// and every figure of its rows in exact integers of any size (a small
// big-number type written here), for seeded boards, true clocks and
// measurement noise, one to many readings, by both rules; readings made
// from a known clock give it back; bad readings and refused fits.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <synthplan/plan.h>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include "rows/formats/calibration_text.hpp"
#include "rows/options/calibration.hpp"

namespace synthplan {
namespace {

// An unsigned integer of any size, base 2^32, least significant first.
struct big {
  std::vector<std::uint32_t> digit;

  static big of(std::uint64_t x) {
    big b;
    for (; x != 0; x >>= 32) {
      b.digit.push_back(static_cast<std::uint32_t>(x));
    }
    return b;
  }
  bool zero() const { return digit.empty(); }
  void trim() {
    while (!digit.empty() && digit.back() == 0) {
      digit.pop_back();
    }
  }
};

int compare(const big& a, const big& b) {
  if (a.digit.size() != b.digit.size()) {
    return a.digit.size() < b.digit.size() ? -1 : 1;
  }
  for (std::size_t i = a.digit.size(); i-- > 0;) {
    if (a.digit[i] != b.digit[i]) {
      return a.digit[i] < b.digit[i] ? -1 : 1;
    }
  }
  return 0;
}

big add(const big& a, const big& b) {
  big sum;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < std::max(a.digit.size(), b.digit.size()) || carry; ++i) {
    carry +=
        (i < a.digit.size() ? a.digit[i] : 0) + std::uint64_t{i < b.digit.size() ? b.digit[i] : 0u};
    sum.digit.push_back(static_cast<std::uint32_t>(carry));
    carry >>= 32;
  }
  sum.trim();
  return sum;
}

big subtract(const big& a, const big& b) { // a >= b
  big difference = a;
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < difference.digit.size(); ++i) {
    std::int64_t value =
        std::int64_t{difference.digit[i]} - borrow - (i < b.digit.size() ? b.digit[i] : 0);
    borrow = value < 0 ? 1 : 0;
    difference.digit[i] = static_cast<std::uint32_t>(value + (borrow << 32));
  }
  difference.trim();
  return difference;
}

big multiply(const big& a, const big& b) {
  big product;
  product.digit.assign(a.digit.size() + b.digit.size() + 1, 0);
  for (std::size_t i = 0; i < a.digit.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.digit.size() || carry; ++j) {
      carry +=
          product.digit[i + j] + std::uint64_t{a.digit[i]} * (j < b.digit.size() ? b.digit[j] : 0);
      product.digit[i + j] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
  }
  product.trim();
  return product;
}

big multiply(const big& a, std::uint64_t b) { return multiply(a, big::of(b)); }

// a / b rounded to the nearest, a tie to even, by long division a bit at a
// time.
big nearest(const big& a, const big& b) {
  big quotient, remainder;
  for (std::size_t bit = a.digit.size() * 32; bit-- > 0;) {
    remainder = add(remainder, remainder);
    if ((a.digit[bit / 32] >> (bit % 32) & 1) != 0) {
      remainder = add(remainder, big::of(1));
    }
    quotient = add(quotient, quotient);
    if (compare(remainder, b) >= 0) {
      remainder = subtract(remainder, b);
      quotient = add(quotient, big::of(1));
    }
  }
  const int half = compare(add(remainder, remainder), b);
  if (half > 0 || (half == 0 && !quotient.zero() && (quotient.digit[0] & 1) != 0)) {
    quotient = add(quotient, big::of(1));
  }
  return quotient;
}

std::uint64_t low(const big& b) {
  return (b.digit.size() > 0 ? b.digit[0] : 0) | std::uint64_t{b.digit.size() > 1 ? b.digit[1] : 0u}
                                                     << 32;
}

// The model's fit: k = sum M * P / sum P * P with P = C * n * w / D, so the
// fitted clock C * k = D * sum M * a / sum a * a, a = n * w, M in hertz.
std::int64_t model_fit(const board& b, const std::vector<calibration_reading>& readings,
                       plan_rule rule) {
  big weighted, squares;
  for (const calibration_reading& r : readings) {
    const plan p = *make_plan(b, r.desired, rule);
    const big a =
        multiply(big::of(static_cast<std::uint64_t>(p.ndiv)), static_cast<std::uint64_t>(p.ftw));
    weighted = add(weighted, multiply(a, static_cast<std::uint64_t>(r.measured_microhertz)));
    squares = add(squares, multiply(a, a));
  }
  const big d = multiply(big::of(std::uint64_t{1000} << 32), static_cast<std::uint64_t>(b.r1));
  return static_cast<std::int64_t>(
      low(nearest(multiply(d, weighted), multiply(squares, 1'000'000))));
}

// a / 10 and a % 10, a digit at a time from the top.
std::uint32_t divide_by_ten(big& a) {
  std::uint64_t rest = 0;
  for (std::size_t i = a.digit.size(); i-- > 0;) {
    rest = rest << 32 | a.digit[i];
    a.digit[i] = static_cast<std::uint32_t>(rest / 10);
    rest %= 10;
  }
  a.trim();
  return static_cast<std::uint32_t>(rest);
}

// Every digit of the rounded quotient, however many.
std::string model_six(bool negative, const big& numerator, const big& denominator) {
  big units = nearest(numerator, denominator);
  const bool zero = units.zero();
  std::string digits;
  while (!units.zero() || digits.size() < 7) {
    digits.insert(digits.begin(), static_cast<char>('0' + divide_by_ten(units)));
  }
  digits.insert(digits.size() - 6, ".");
  return (negative && !zero ? "-" : "") + digits;
}

// The rows as the model writes them: expected = F * a / D, residual = M -
// expected, in ppb 10^9 * residual / expected, each to six decimals.
std::string model_text(const board& b, const std::vector<calibration_reading>& readings,
                       plan_rule rule, std::int64_t fitted) {
  std::string text = "--clock " + std::to_string(fitted / 1000) + "." +
                     std::to_string(1000 + fitted % 1000).substr(1) + "\n" +
                     "desired_hz,measured_hz,expected_hz,residual_hz,residual_ppb\n";
  const big d = multiply(big::of(std::uint64_t{1000} << 32), static_cast<std::uint64_t>(b.r1));
  for (const calibration_reading& r : readings) {
    const plan p = *make_plan(b, r.desired, rule);
    const big fa = multiply(
        multiply(big::of(static_cast<std::uint64_t>(p.ndiv)), static_cast<std::uint64_t>(p.ftw)),
        static_cast<std::uint64_t>(fitted));
    // residual * 10^6 * D = M[uHz] * D - 10^6 * F * a
    const big measured = multiply(big::of(static_cast<std::uint64_t>(r.measured_microhertz)), d);
    const big made = multiply(fa, 1'000'000);
    const bool negative = compare(measured, made) < 0;
    const big gap = negative ? subtract(made, measured) : subtract(measured, made);
    text +=
        std::to_string(r.desired) + "," +
        model_six(false, big::of(static_cast<std::uint64_t>(r.measured_microhertz)), big::of(1)) +
        "," + model_six(false, made, d) + "," + model_six(negative, gap, d) + "," +
        model_six(negative, multiply(gap, 1'000'000'000), fa) + "\n";
  }
  return text;
}

// A signed value to three decimals, its sign always written.
std::string model_three(bool negative, const big& numerator, const big& denominator) {
  big units = nearest(numerator, denominator);
  std::string digits;
  while (!units.zero() || digits.size() < 4) {
    digits.insert(digits.begin(), static_cast<char>('0' + divide_by_ten(units)));
  }
  digits.insert(digits.size() - 3, ".");
  return (negative ? "-" : "+") + digits;
}

std::string model_clock(std::int64_t millihertz) {
  return std::to_string(millihertz / 1000) + "." +
         std::to_string(1000 + millihertz % 1000).substr(1);
}

// The summary line as the model writes it: the offset (F - B) / B in ppm
// and ppb, and the reading whose |residual| / expected is largest (the
// first of equals) compared as fractions.
std::string model_summary(const board& b, const std::vector<calibration_reading>& readings,
                          plan_rule rule, std::int64_t fitted) {
  const big d = multiply(big::of(std::uint64_t{1000} << 32), static_cast<std::uint64_t>(b.r1));
  std::size_t worst = 0;
  big worst_gap, worst_fa;
  bool worst_negative = false;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const plan p = *make_plan(b, readings[i].desired, rule);
    const big fa = multiply(
        multiply(big::of(static_cast<std::uint64_t>(p.ndiv)), static_cast<std::uint64_t>(p.ftw)),
        static_cast<std::uint64_t>(fitted));
    const big measured =
        multiply(big::of(static_cast<std::uint64_t>(readings[i].measured_microhertz)), d);
    const big made = multiply(fa, 1'000'000);
    const bool negative = compare(measured, made) < 0;
    const big gap = negative ? subtract(made, measured) : subtract(measured, made);
    if (i == 0 || compare(multiply(gap, worst_fa), multiply(worst_gap, fa)) > 0) {
      worst = i;
      worst_gap = gap;
      worst_fa = fa;
      worst_negative = negative;
    }
  }
  const bool slow = fitted < b.ddsclk_millihertz;
  const big offset = big::of(static_cast<std::uint64_t>(slow ? b.ddsclk_millihertz - fitted
                                                             : fitted - b.ddsclk_millihertz));
  const big clock = big::of(static_cast<std::uint64_t>(b.ddsclk_millihertz));
  return "fitted clock " + model_clock(fitted) + " Hz, " +
         model_three(slow, multiply(offset, 1'000'000'000), clock) + " ppm (" +
         model_three(slow, multiply(multiply(offset, 1'000'000), 1'000'000), clock) +
         " ppb) from the board's " + model_clock(b.ddsclk_millihertz) + " Hz; worst residual " +
         model_six(worst_negative, worst_gap, d) + " Hz (" +
         model_three(worst_negative, multiply(worst_gap, 1'000'000), worst_fa) + " ppb) at " +
         std::to_string(readings[worst].desired) + " Hz";
}

// The output a plan gives at a true clock, exactly, in microhertz rounded
// to the nearest, and shifted by noise microhertz.
std::int64_t reading_of(const board& b, std::int64_t true_clock, std::int32_t desired,
                        plan_rule rule, std::int64_t noise) {
  const plan p = *make_plan(b, desired, rule);
  const big a =
      multiply(big::of(static_cast<std::uint64_t>(p.ndiv)), static_cast<std::uint64_t>(p.ftw));
  const big d = multiply(big::of(std::uint64_t{1000} << 32), static_cast<std::uint64_t>(b.r1));
  return static_cast<std::int64_t>(low(nearest(
             multiply(multiply(a, static_cast<std::uint64_t>(true_clock)), 1'000'000), d))) +
         noise;
}

const board boards[] = {
    nominal_board,
    {80'000'000'160, 10'644'691, 23, 10'700, 110},
    {100'000'000'000, 21'289'382, 46, 21'400, 220},
    {2'000'000'000, 500'000, 1, 700, 200},
    {125'000'000'000, 30'000'000, 7, 31'000, 2'000},
};

TEST(Calibration, ReadingsOfAKnownClockGiveItBack) {
  std::mt19937_64 generator(28);
  for (int i = 0; i < 200; ++i) {
    const board& b = boards[i % 5];
    // The true clock within 200 ppm of the board's.
    const std::int64_t spread = b.ddsclk_millihertz / 5'000;
    const std::int64_t truth = b.ddsclk_millihertz + std::uniform_int_distribution<std::int64_t>(
                                                         -spread, spread)(generator);
    const plan_rule rule = i % 2 == 0 ? plan_rule::ordinary : plan_rule::nearest;
    std::vector<std::int32_t> desired;
    std::vector<std::int64_t> measured;
    for (int r = 0; r <= i % 4; ++r) {
      desired.push_back(std::uniform_int_distribution<std::int32_t>(lowest_desired_of(b),
                                                                    2'000'000'000)(generator));
      measured.push_back(reading_of(b, truth, desired.back(), rule, 0));
    }
    EXPECT_EQ(calibrated_clock(b, desired.data(), measured.data(), desired.size(), rule), truth)
        << b.ddsclk_millihertz << " reading " << desired[0];
  }
}

TEST(Calibration, AgreesWithTheExactModel) {
  std::mt19937_64 generator(2026);
  for (int i = 0; i < 300; ++i) {
    const board& b = boards[i % 5];
    const std::int64_t spread = b.ddsclk_millihertz / 10'000;
    const std::int64_t truth = b.ddsclk_millihertz + std::uniform_int_distribution<std::int64_t>(
                                                         -spread, spread)(generator);
    const plan_rule rule = i % 3 == 0 ? plan_rule::nearest : plan_rule::ordinary;
    std::vector<calibration_reading> readings;
    std::vector<std::int32_t> desired;
    std::vector<std::int64_t> measured;
    const int count = 1 + i % 7;
    for (int r = 0; r < count; ++r) {
      const std::int32_t d = std::uniform_int_distribution<std::int32_t>(lowest_desired_of(b),
                                                                         2'147'483'647)(generator);
      // A counter's noise: up to a hertz either way.
      const std::int64_t m =
          reading_of(b, truth, d, rule,
                     std::uniform_int_distribution<std::int64_t>(-1'000'000, 1'000'000)(generator));
      readings.push_back({d, m});
      desired.push_back(d);
      measured.push_back(m);
    }
    const std::int64_t expected = model_fit(b, readings, rule);
    ASSERT_EQ(fit_clock(b, desired.data(), measured.data(), desired.size(), rule), expected) << i;
    EXPECT_EQ(calibration_text(b, rule, readings, expected),
              model_text(b, readings, rule, expected))
        << i;
    EXPECT_EQ(summarize_fit(b, rule, readings, expected, "f").line,
              model_summary(b, readings, rule, expected))
        << i;
  }
}

// Readings far from their plans (a counter on another output, a typo)
// make residuals beyond 2^64 micro-units; each is written whole.
TEST(Calibration, ResidualsOfAnySizeAreExact) {
  const std::vector<calibration_reading> readings = {{2'147'483'647, 579'820'583'000'000},
                                                     {462'813, 4'294'967'295'999'999}};
  const board& b = nominal_board;
  const std::int64_t fitted = model_fit(b, readings, plan_rule::ordinary);
  const std::string text = calibration_text(b, plan_rule::ordinary, readings, fitted);
  EXPECT_EQ(text, model_text(b, readings, plan_rule::ordinary, fitted));
  EXPECT_NE(text.find(",34315092219426.895663\n"), std::string::npos) << text;
  // And at every extreme the command takes, on every board, by both rules.
  for (const board& c : boards) {
    for (const plan_rule rule : {plan_rule::ordinary, plan_rule::nearest}) {
      const std::vector<calibration_reading> far = {{lowest_desired_of(c), 4'294'967'295'999'999},
                                                    {2'147'483'647, 1},
                                                    {lowest_desired_of(c), 1}};
      const std::int64_t f = model_fit(c, far, rule);
      EXPECT_EQ(calibration_text(c, rule, far, f), model_text(c, far, rule, f)) << c.r1;
    }
  }
}

TEST(Calibration, TiesRoundToEven) {
  // 5/2 and 7/2: 2 and 4; 3/2 rounds up, 9/4 down.
  const auto nearest_of = [](std::uint64_t a, std::uint64_t b) {
    return detail::divide_nearest(detail::to_u256(a), detail::to_u256(b)).limb[0];
  };
  EXPECT_EQ(nearest_of(5, 2), 2u);
  EXPECT_EQ(nearest_of(7, 2), 4u);
  EXPECT_EQ(nearest_of(3, 2), 2u);
  EXPECT_EQ(nearest_of(9, 4), 2u);
  EXPECT_EQ(nearest_of(11, 4), 3u);
  // A fit exactly between two millihertz: one reading whose fit D * M /
  // (10^6 * a) is F + 1/2. On a clock of 2^32 mHz with r1 1 (D = 2^32 *
  // 1000) and a floor of 2 Hz, 2^27 Hz plans divider 2^26 and word 2000, so
  // a = 2^30 * 125, and M = (2F + 1) * 10^6 * a / (2 * D) is whole:
  // (2F + 1) * 125 * a / 2^30 microhertz.
  const board b = {4'294'967'296, 2, 1, 0, 4'000'000};
  const std::int32_t desired = 134'217'728;
  const plan q = *make_plan(b, desired);
  const std::uint64_t a = static_cast<std::uint64_t>(q.ndiv) * static_cast<std::uint64_t>(q.ftw);
  ASSERT_EQ(a % (std::uint64_t{1} << 30), 0u) << q.ndiv << " " << q.ftw;
  for (const std::int64_t f : {std::int64_t{4'294'967'296}, std::int64_t{4'294'967'297}}) {
    // M in uHz = (2F + 1) * 10^6 * a / (2^33 * 1000) = (2F + 1) * 125 * a / 2^30.
    const std::int64_t m = (2 * f + 1) * 125 * static_cast<std::int64_t>(a >> 30);
    const std::int32_t d = desired;
    EXPECT_EQ(*fit_clock(b, &d, &m, 1), f % 2 == 0 ? f : f + 1) << f;
  }
}

TEST(Calibration, TheCInterfaceAndRefusedFits) {
  const synthplan_board nominal = SYNTHPLAN_NOMINAL_BOARD;
  const std::int32_t desired[] = {55'000'002, 60'000'000};
  const std::int64_t measured[] = {55'000'002'052'000, 60'000'000'105'000};
  const std::int64_t fitted = synthplan_calibrated_clock(&nominal, desired, measured, 2);
  EXPECT_EQ(fitted, calibrated_clock(nominal_board, desired, measured, 2));
  EXPECT_GT(fitted, 80'000'000'000);
  EXPECT_EQ(synthplan_calibrated_clock_nearest(&nominal, desired, measured, 2),
            calibrated_clock(nominal_board, desired, measured, 2, plan_rule::nearest));
  EXPECT_EQ(synthplan_calibrated_clock(&nominal, desired, measured, 0), 0);
  // No readings are no fit, by either rule, whatever the pointers hold.
  EXPECT_FALSE(fit_clock(nominal_board, desired, measured, 0).has_value());
  EXPECT_FALSE(fit_clock(nominal_board, desired, measured, 0, plan_rule::nearest).has_value());
  const synthplan_board refused = {80'000'000'000, 10'644'691, 0, 10'700, 110};
  EXPECT_EQ(synthplan_calibrated_clock(&refused, desired, measured, 2), 0);
  const std::int32_t too_low[] = {462'812};
  EXPECT_EQ(synthplan_calibrated_clock(&nominal, too_low, measured, 1), 0);
  const std::int64_t nothing[] = {0};
  EXPECT_EQ(synthplan_calibrated_clock(&nominal, desired, nothing, 1), 0);
  // A reading a thousand times low fits a clock below 1 MHz: refused.
  const std::int64_t far_low[] = {55'000'002'000};
  EXPECT_EQ(synthplan_calibrated_clock(&nominal, desired, far_low, 1), 0);
  EXPECT_EQ(fitted_clock_fault(nominal_board, *fit_clock(nominal_board, desired, far_low, 1)),
            "the fitted clock, 80000 Hz, is outside 1000000 to 4294967295.999 Hz");
}

TEST(Calibration, BadReadings) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"55000002\n", "f:1: no measured value: \"55000002\""},
      {"# c\n\n55000002 55000002.0000001\n",
       "f:3: more than 6 decimals: \"55000002 55000002.0000001\""},
      {"55000002 5e7\n", "f:1: not a number: \"55000002 5e7\""},
      {"55000002 1 2\n", "f:1: not a number: \"55000002 1 2\""},
      {"x 1\n", "f:1: not a number: \"x 1\""},
      {"462812 462812\n", "f:1: no plan exists below 462813 Hz: \"462812 462812\""},
      {"55000002 0.000000\n", "f:1: a measured value of 0: \"55000002 0.000000\""},
      {"55000002 4294967296\n",
       "f:1: a measured value above 4294967295.999999 Hz: \"55000002 4294967296\""},
      // Eleven digits, past the reader's ten, and the order of the faults.
      {"55000002 12345678901.5\n",
       "f:1: a measured value above 4294967295.999999 Hz: \"55000002 12345678901.5\""},
      {"55000002 00000000000055000002.0000001\n",
       "f:1: more than 6 decimals: \"55000002 00000000000055000002.0000001\""},
      {"55000002 55000002.\n", "f:1: not a number: \"55000002 55000002.\""},
      {"55000002 .5\n", "f:1: not a number: \"55000002 .5\""},
      {"# nothing\n\n", "f has no readings"},
      {"", "f has no readings"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_calibration(c.text, "f", nominal_board).error, c.error) << c.text;
  }
  // A bad line longer than 60 bytes shows its first 60 and "...".
  const std::string long_line = "55000002 " + std::string(70, '7') + "x";
  EXPECT_EQ(read_calibration(long_line + "\n", "f", nominal_board).error,
            "f:1: not a number: \"" + long_line.substr(0, 60) + "\"...");
  // A spreadsheet's CSV: commas or semicolons between the fields and at the
  // end, a header of no digit skipped; quotes are not read, and only the
  // first line with words may be a header.
  const struct {
    const char* text;
    std::size_t count;
    const char* error;
  } sheets[] = {
      {"desired_hz,measured_hz\r\n55000002,55000002.052,\r\n60000000;60000000.1;\n", 2, ""},
      {"# from the counter\n\nDesired; Measured\n55000002 ,; 55000002.052\n", 1, ""},
      {"55000002,55000002.052\ndesired,measured\n", 0, "f:2: not a number: \"desired,measured\""},
      {"\"55000002\",\"55000002.052\"\n", 0,
       "f:1: not a number: \"\\\"55000002\\\",\\\"55000002.052\\\"\""},
      {"desired,measured\n", 0, "f has no readings"},
      {"f1,f2\n55000002,55000002.052\n", 0, "f:1: not a number: \"f1,f2\""},
      {"55000002,55000002,052\n", 0, "f:1: not a number: \"55000002,55000002,052\""},
  };
  for (const auto& sheet : sheets) {
    const calibration_readings read = read_calibration(sheet.text, "f", nominal_board);
    EXPECT_EQ(read.error, sheet.error) << sheet.text;
    EXPECT_EQ(read.readings.size(), sheet.count) << sheet.text;
  }
  // A byte-order mark, CR LF, blanks and comments as a list takes them.
  const calibration_readings good = read_calibration(
      "\xef\xbb\xbf# counter\r\n 55000002\t55000002.052 # gate 10 s\r\n\r\n60000000 60000000.1\r\n",
      "f", nominal_board);
  ASSERT_EQ(good.error, "");
  ASSERT_EQ(good.readings.size(), 2u);
  EXPECT_EQ(good.readings[0].measured_microhertz, 55'000'002'052'000);
  EXPECT_EQ(good.readings[1].measured_microhertz, 60'000'000'100'000);
}

// The warnings a fit gives of itself: a clock more than 1000 ppm from the
// board's, a residual above 1 ppm, each naming the reading with the
// largest residual; none for readings that agree.
TEST(Calibration, WarningsOfReadingsOfAnotherFrequency) {
  const auto warnings_of = [](const std::string& text) {
    const calibration_readings r = read_calibration(text, "\"f\"", nominal_board);
    EXPECT_EQ(r.error, "") << text;
    std::vector<std::int32_t> desired;
    std::vector<std::int64_t> measured;
    for (const calibration_reading& reading : r.readings) {
      desired.push_back(reading.desired);
      measured.push_back(reading.measured_microhertz);
    }
    const std::int64_t fitted =
        *fit_clock(nominal_board, desired.data(), measured.data(), desired.size());
    return summarize_fit(nominal_board, plan_rule::ordinary, r.readings, fitted, "\"f\"").warnings;
  };
  EXPECT_TRUE(warnings_of("55000002 55000002.052010\n60000000 60000000.1\n").empty());
  // 55 MHz read as 55.1 MHz: 1818 ppm fast, and alone it fits exactly.
  EXPECT_EQ(warnings_of("# one reading, far off\n55000002 55100002\n"),
            std::vector<std::string>{"warning: the fitted clock is more than 1000 ppm from the "
                                     "board's: a reading may be of another frequency (the "
                                     "largest residual is line 2 of \"f\", at 55000002 Hz)"});
  // The second reading 10 ppm off its plan, the clock within bounds.
  const std::vector<std::string> off =
      warnings_of("55000002 55000002.052010\n60000000 60000600\n50000000 50000000.1\n");
  EXPECT_EQ(off, std::vector<std::string>{
                     "warning: line 2 of \"f\", the reading at 60000000 Hz, is 6.053 ppm from its "
                     "plan at the fitted clock, more than 1 ppm: it may be of another frequency"});
  // Just within and just past 1000 ppm: 80,080,000,000 mHz is 1000 ppm.
  const plan p = *make_plan(60'000'000);
  for (const std::int64_t clock : {std::int64_t{80'080'000'000}, std::int64_t{80'080'000'001}}) {
    const std::vector<calibration_reading> one = {{60'000'000, 0, 1}};
    const fit_summary s = summarize_fit(nominal_board, plan_rule::ordinary, one, clock, "f");
    EXPECT_EQ(s.warnings.size(), clock == 80'080'000'000 ? 1u : 2u) << clock << " " << p.ndiv;
  }
  EXPECT_EQ(offset_fault(nominal_board, 80'080'000'000, 1'000'000), "");
  EXPECT_EQ(offset_fault(nominal_board, 80'080'000'001, 1'000'000),
            "the fitted clock, 80080000.001 Hz, is +1000.000 ppm from the board's 80000000.000 "
            "Hz, more than --max-offset-ppm 1000.000");
  EXPECT_EQ(offset_fault(nominal_board, 79'999'999'920, 1), "");
  EXPECT_EQ(offset_fault(nominal_board, 79'999'999'919, 1),
            "the fitted clock, 79999999.919 Hz, is -0.001 ppm from the board's 80000000.000 Hz, "
            "more than --max-offset-ppm 0.001");
}

// The nearest rule's fit is of nearest plans: readings of the nominal
// board's nearest plans on a clock 2 ppb fast give that clock by the
// nearest rule, and another by the ordinary one, whose plans differ.
TEST(Calibration, TheNearestRuleFitsNearestPlans) {
  const std::int64_t truth = 80'000'000'160;
  std::vector<std::int32_t> desired = {50'462'813, 2'147'483'000, 1'000'000'000};
  std::vector<std::int64_t> measured;
  for (const std::int32_t d : desired) {
    measured.push_back(reading_of(nominal_board, truth, d, plan_rule::nearest, 0));
  }
  EXPECT_EQ(calibrated_clock(nominal_board, desired.data(), measured.data(), desired.size(),
                             plan_rule::nearest),
            truth);
  EXPECT_EQ(calibrated_clock(nominal_board, desired.data(), measured.data(), desired.size()),
            80'000'000'247);
}

// Readings of a search, each at its own r1: the model's fit over their
// product (whatever their least common multiple), C = 2^32 * 1000 *
// sum(M * a_i * P / r_i) * P / (10^6 * sum((a_i * P / r_i)^2)), P the
// product of every r_i.
std::int64_t model_searched_fit(const std::vector<choice>& settings,
                                const std::vector<std::int64_t>& measured) {
  big product = big::of(1);
  for (const choice& c : settings) {
    product = multiply(product, static_cast<std::uint64_t>(c.r1));
  }
  big weighted, squares;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const big others = nearest(product, big::of(static_cast<std::uint64_t>(settings[i].r1)));
    const big e = multiply(multiply(big::of(static_cast<std::uint64_t>(settings[i].p.ndiv)),
                                    static_cast<std::uint64_t>(settings[i].p.ftw)),
                           others);
    weighted = add(weighted, multiply(e, static_cast<std::uint64_t>(measured[i])));
    squares = add(squares, multiply(e, e));
  }
  return static_cast<std::int64_t>(
      low(nearest(multiply(multiply(weighted, std::uint64_t{1000} << 32), product),
                  multiply(squares, 1'000'000))));
}

// Readings whose settings span r1 values with a least common multiple far
// above 2^32 (1, 11, 17, 19, 23, 25, 26, 27, 29 and 31: about 1.3 * 10^12)
// fit exactly; the first reading whose r1 takes the multiple to 2^64 is
// named.
TEST(Calibration, ReadingsOfASearchOverManyDividersFitExactly) {
  const search over{1, 32};
  const std::vector<std::pair<std::int32_t, std::int32_t>> desired_r1 = {
      {53'300'195, 1},  {50'323'343, 11}, {50'094'165, 17}, {50'000'740, 19}, {50'000'296, 23},
      {50'000'074, 25}, {50'000'037, 26}, {50'071'299, 27}, {50'000'185, 29}, {50'000'370, 31}};
  const std::int64_t truth = 80'000'098'720;
  std::vector<calibration_reading> readings;
  std::vector<choice> settings;
  std::vector<std::int64_t> measured;
  for (const auto& [desired, r1] : desired_r1) {
    const choice c = *search_plan(nominal_board, desired, over);
    ASSERT_EQ(c.r1, r1) << desired;
    // The exact output at the true clock, in microhertz, rounded.
    const big made = multiply(
        multiply(big::of(static_cast<std::uint64_t>(truth)),
                 static_cast<std::uint64_t>(c.p.ndiv) * static_cast<std::uint64_t>(c.p.ftw)),
        1000);
    const auto m = static_cast<std::int64_t>(
        low(nearest(made, big::of((std::uint64_t{1} << 32) * static_cast<std::uint64_t>(r1)))));
    settings.push_back(c);
    measured.push_back(m);
    readings.push_back({desired, m, readings.size() + 1});
  }
  std::int64_t fitted = 0;
  EXPECT_EQ(fit_readings(nominal_board, {plan_rule::nearest, over}, readings, fitted), "");
  EXPECT_EQ(fitted, model_searched_fit(settings, measured));
  EXPECT_EQ(fitted, truth);

  // Over r1 65449 to 65460 the settings' r1 values soon have a least
  // common multiple of 2^64 or more: the reading that takes it there is
  // named, by its line.
  const search high{65'449, 65'460};
  std::vector<calibration_reading> many;
  std::uint64_t l = 1;
  std::size_t over_at = 0;
  std::int32_t over_r1 = 0;
  for (std::int32_t k = 0; k < 40 && over_r1 == 0; ++k) {
    const std::int32_t desired = 60'000'000 + 1'000 * k;
    const choice c = *search_plan(nominal_board, desired, high);
    const auto r1 = static_cast<std::uint64_t>(c.r1);
    const std::uint64_t part = l / std::gcd(l, r1);
    if (part > UINT64_MAX / r1) {
      over_at = many.size() + 1;
      over_r1 = c.r1;
    } else {
      l = part * r1;
    }
    many.push_back({desired, std::int64_t{desired} * 1'000'000, 100 + many.size()});
  }
  ASSERT_NE(over_r1, 0) << "forty readings kept the multiple below 2^64";
  EXPECT_EQ(fit_readings(nominal_board, {plan_rule::nearest, high}, many, fitted),
            "line " + std::to_string(99 + over_at) + ", the reading at " +
                std::to_string(many[over_at - 1].desired) + " Hz (r1 " + std::to_string(over_r1) +
                "), takes the least common multiple of the readings' reference dividers to 2^64 "
                "or more: fit fewer of them at once");
}

} // namespace
} // namespace synthplan
