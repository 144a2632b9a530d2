// The texts the rows library writes and the messages its readers give, as
// tables: a hop table's micro-unit and exact-error texts (the expected ones
// worked out apart from the library, from each double's exact value with
// rational arithmetic, an exact tie to even), why a set has no hop table,
// the search options' refusals, and a PFD's six decimals.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>

#include "rows/formats/hop_rows.hpp"
#include "rows/options/calibration.hpp"
#include "rows/options/hop_set.hpp"
#include "rows/options/search_options.hpp"
#include "rows/text/numbers.hpp"

namespace synthplan {
namespace {

// Gives the written digits as a string. What the write returns bounds the string, so the buffer
// needs no terminating null, and the braces run the write before the string copies the buffer.
std::string micro_units(bool negative, std::uint64_t magnitude) {
  char text[32];
  return {text, write_micro_units(text, negative, magnitude)};
}

TEST(RowTexts, MicroUnits) {
  // The sign travels apart from the magnitude, so a negative zero keeps its minus and the
  // magnitude can use all 64 bits. The widest row, 2^64 - 1 with a minus, takes 22 characters of
  // the 32 in the buffer.
  const struct {
    bool negative;
    std::uint64_t magnitude;
    const char* text;
  } cases[] = {
      {false, 0, "0.000000"},
      {true, 0, "-0.000000"},
      {false, 1, "0.000001"},
      {true, 999'999, "-0.999999"},
      {false, 1'234'567'890, "1234.567890"},
      {true, 18'446'744'073'709'551'615u, "-18446744073709.551615"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(micro_units(c.negative, c.magnitude), c.text) << c.magnitude;
  }
}

// pllout - desired, exactly: each pllout a double as its bits, desired in
// microhertz.
TEST(RowTexts, ExactErrors) {
  // The desired value stays a whole number of microhertz because a double may not hold it. Between
  // 2^30 and 2^31 doubles lie 2^-22 Hz apart, about 0.24 microhertz, so rounding it first could
  // move the sixth decimal. In the row of 2147483646.999999 the pllout is exactly 2147483647,
  // which leaves 0.000001.
  const struct {
    double pllout;
    std::int64_t desired_microhertz;
    const char* text;
  } cases[] = {
      {0x1.c9c37ffe22574p+25, 60'000'000'000'000, "-0.014577"},
      {0x1.ca225ffc08744p+25, 60'048'575'969'008, "-0.000000"}, // below, rounding to 0
      {0x1.dcd65000939c9p+30, 2'000'000'000'000'000, "0.144152"},
      {0x1.c3f7400000000p+18, 462'813'000'000, "0.000000"},       // whole hertz, exactly
      {0x1.dcd6500400000p+29, 1'000'000'000'500'000, "0.000000"}, // half a hertz, exactly
      {0x1.fffffffc00000p+30, 2'147'483'646'999'999, "0.000001"},
      {0x1.12809dff048d8p+29, 575'673'278'426'501, "1.450722"},
      {0x1.72ca7cc19842ep+30, 1'555'210'029'743'991, "2.654702"},
      {0x1.5e2ae485c905cp+30, 1'468'709'150'912'361, "2.533950"},
      {0x1.c344b5220b5c8p+30, 1'892'756'808'717'359, "-0.206264"},
  };
  for (const auto& c : cases) {
    char text[32];
    EXPECT_EQ(std::string(text, write_exact_error(text, c.pllout, c.desired_microhertz)), c.text)
        << c.desired_microhertz;
    // The same error as a sign and a magnitude has to print as the same text, so the two ways of
    // asking cannot drift apart. This includes the row just below its desired value, where the
    // magnitude rounds to 0 and the sign must still be negative.
    const micro_units_value v = exact_error_micro_units(c.pllout, c.desired_microhertz);
    EXPECT_EQ(micro_units(v.negative, v.magnitude), c.text);
  }
}

// The status is handed in, not found by a search, so this checks the wording alone: which of the
// board's, the search's and the set's numbers go into the sentence for a given failure.
TEST(RowTexts, WhyASetHasNoHopTable) {
  // The higher value comes first on purpose of the check: the text must still read from lowest to
  // highest, and its ratio must be 60000000 / 14097100 = 4.256195, not the inverse.
  const std::vector<std::int64_t> wide = {60'000'000'000'000, 14'097'100'000'000};
  // A ratio of exactly 1.01033349 against a limit of 10755000 / 10645000 = 1.01033348990... Both
  // print as 1.010333 at six decimals, and still agree at nine, so the text has to go to ten
  // before it shows why the set is refused.
  const std::vector<std::int64_t> hair = {2'000'000'000'000'000, 2'020'666'980'000'000};
  // The first pair is the r1 range and the second the ndiv range. A range whose ends are equal
  // reads as one number, "r1 23", and an ndiv range left at its default is not mentioned.
  const search r1s{1, 32}, ndivs{23, 23, 300, 305};
  search pfds{23, 23};
  // The range is in millihertz, so 1000 to 2000 reads as 1 to 2 Hz in the message.
  pfds.pfd = pfd_range{1'000, 2'000};
  const struct {
    hop_status status;
    const search* s;
    const std::vector<std::int64_t>* values;
    const char* text;
  } cases[] = {
      {hop_status::too_wide, nullptr, &wide,
       "no one divider holds the set: it spans 14097100.000000 to 60000000.000000 Hz, a ratio of "
       "4.256195, and one divider holds at most 1.010333 (the DDS band's edges, 10755000 / "
       "10645000 Hz)"},
      // The ratios with the digits they take to differ.
      {hop_status::too_wide, nullptr, &hair,
       "no one divider holds the set: it spans 2000000000.000000 to 2020666980.000000 Hz, a ratio "
       "of 1.0103334900, and one divider holds at most 1.0103334899 (the DDS band's edges, "
       "10755000 / 10645000 Hz)"},
      {hop_status::not_in_band, nullptr, &wide,
       "no divider puts any of the set in band at r1 23; a search over r1 (--r1-range) may find "
       "one"},
      {hop_status::not_in_band, &r1s, &wide,
       "no divider puts any of the set in band at r1 1 to 32"},
      {hop_status::ndiv_range, &ndivs, &wide,
       "no divider from 300 to 305 puts any of the set in band at r1 23"},
      {hop_status::pfd_range, &pfds, &wide,
       "no one divider holds the set at r1 23: no setting in band and range has a PFD in 1 to 2 "
       "Hz"},
  };
  for (const auto& c : cases) {
    // A null search stands for the board's own r1, and that is the case where the text suggests
    // --r1-range. Once a search is given, the suggestion is dropped.
    EXPECT_EQ(hop_failure_text(c.status, nominal_board, c.s, *c.values), c.text);
  }
}

TEST(RowTexts, SearchOptionsRefused) {
  // The nearest rule is on by default here because a range without it is refused for that reason,
  // which would hide the other messages.
  const auto message = [](search_option_values values, const board& b = nominal_board,
                          bool nearest = true) {
    return search_options_of(values, b, nearest).error;
  };
  // The options with one given: its member and its text.
  const auto given = [](std::optional<std::string_view> search_option_values::*option,
                        std::string_view text) {
    // The other options stay empty, so the message can come from the one option under test.
    search_option_values v;
    v.*option = text;
    return v;
  };
  const auto r1 = [&given](std::string_view text) {
    return given(&search_option_values::r1_range, text);
  };
  const auto ndiv = [&given](std::string_view text) {
    return given(&search_option_values::ndiv_range, text);
  };
  const auto pfd = [&given](std::string_view text) {
    return given(&search_option_values::pfd_range, text);
  };
  const auto alternatives = [&given](std::string_view text) {
    return given(&search_option_values::alternatives, text);
  };
  // Text that reads as whole numbers but falls outside the limits gets the range message, not the
  // one about form: 2147483648 is one past the largest 32-bit divider. Where two faults meet, the
  // digits are reported first: 1234567890123:2 also has its ends in the wrong order.
  const struct {
    std::string got;
    const char* want;
  } cases[] = {
      {message(r1("0:4")), "--r1-range reaches outside 1 to 65535: \"0:4\""},
      {message(r1("5:4")), "--r1-range has A above B: \"5:4\""},
      {message(r1("1:65536")), "--r1-range reaches outside 1 to 65535: \"1:65536\""},
      {message(r1("1:x")), "--r1-range is not A:B, two whole numbers from 1 to 65535: \"1:x\""},
      {message(r1("1")), "--r1-range is not A:B, two whole numbers from 1 to 65535: \"1\""},
      {message(r1("90:100"), {80'000'000'000, 100, 23, 10'700, 110}),
       "--r1-range reaches r1 100, and r1 must stay below --base, 100 Hz: \"90:100\""},
      {message(r1("1:32"), nominal_board, false),
       "--r1-range searches the nearest rule's settings: give --nearest"},
      {message(ndiv("0:5")), "--ndiv-range reaches outside 1 to 2147483647: \"0:5\""},
      {message(ndiv("1:2147483648")),
       "--ndiv-range reaches outside 1 to 2147483647: \"1:2147483648\""},
      {message(pfd("0:1")), "--pfd-range has a MIN that is not above 0: \"0:1\""},
      {message(pfd("2:1")), "--pfd-range has MIN above MAX: \"2:1\""},
      {message(pfd("1.0001:2")),
       "--pfd-range is not MIN:MAX, two frequencies in Hz up to 3 decimals: \"1.0001:2\""},
      {message(pfd("1234567890123:2")),
       "--pfd-range has too many digits, the most is 999999999999.999 Hz: \"1234567890123:2\""},
      {message(alternatives("0")),
       "--alternatives is not a number of settings from 1 to 100: \"0\""},
      {message(alternatives("101")),
       "--alternatives is not a number of settings from 1 to 100: \"101\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.want);
  }
  // Taken: no message, the search chosen.
  const search_choice taken = search_options_of(r1("1:32"), nominal_board, true);
  EXPECT_EQ(taken.error, "");
  // An assertion that stops the test, since the lines after it dereference the optional.
  ASSERT_TRUE(taken.chosen.has_value());
  EXPECT_EQ(taken.chosen->r1_low, 1);
  EXPECT_EQ(taken.chosen->r1_high, 32);
}

TEST(RowTexts, SearchRangesInACallersWords) {
  // The Python package's names and its own way of showing the value.
  search_range_names names;
  names.r1_range = "r1_range";
  names.ndiv_range = "ndiv_range";
  names.pfd_range = "pfd_range_hz";
  // The ends of a PFD range have names of their own because the command line calls them MIN and
  // MAX, and those of the other ranges A and B. Here both pairs share one wording.
  names.low = names.pfd_low = "low";
  names.high = names.pfd_high = "high";
  names.pfd_form = "hertz with up to three decimals";
  const auto message = [&names](std::optional<std::string_view> r1,
                                std::optional<std::string_view> ndiv,
                                std::optional<std::string_view> pfd) {
    // The shown values go into the message as they are, with no quotes added, so the caller
    // decides how a value looks.
    return search_ranges_of({r1, ndiv, pfd, std::nullopt}, names, {"SHOWN", "SHOWN", "SHOWN"})
        .error;
  };
  // The rows about ndiv and the PFD carry a good r1 range, so that reading gets past it to the
  // range at fault.
  const struct {
    std::string got;
    const char* want;
  } cases[] = {
      {message("0:4", {}, {}), "r1_range reaches outside 1 to 65535: SHOWN"},
      {message("5:4", {}, {}), "r1_range has low above high: SHOWN"},
      {message("1:2", "1:2147483648", {}), "ndiv_range reaches outside 1 to 2147483647: SHOWN"},
      {message("1:2", "x:2", {}),
       "ndiv_range is not low:high, two whole numbers from 1 to 2147483647: SHOWN"},
      {message("1:2", {}, "0:1"), "pfd_range_hz has a low that is not above 0: SHOWN"},
      {message("1:2", {}, "2:1.5"), "pfd_range_hz has low above high: SHOWN"},
      {message("1:2", {}, "1.0001:2"),
       "pfd_range_hz is not hertz with up to three decimals: SHOWN"},
      {message("1:2", {}, "1234567890123:2"),
       "pfd_range_hz has too many digits, the most is 999999999999.999 Hz: SHOWN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.got, c.want);
  }
  // Read on no board: the ranges as given, the PFD's in millihertz, every
  // ndiv where none is given.
  const search_ranges taken = search_ranges_of({"7:9", std::nullopt, "0.5:2.25", std::nullopt});
  EXPECT_EQ(taken.error, "");
  EXPECT_EQ(taken.chosen.r1_low, 7);
  EXPECT_EQ(taken.chosen.r1_high, 9);
  EXPECT_EQ(taken.chosen.ndiv_low, 1);
  EXPECT_EQ(taken.chosen.ndiv_high, 2'147'483'647);
  ASSERT_TRUE(taken.chosen.pfd.has_value());
  EXPECT_EQ(taken.chosen.pfd->low_millihertz, 500);
  EXPECT_EQ(taken.chosen.pfd->high_millihertz, 2'250);
}

TEST(RowTexts, HopValuesAndMeasuredReadings) {
  // The ceiling is 2^31 - 1 Hz to the microhertz. 99999999999999 Hz would be about 10^20
  // microhertz, more than 64 bits hold, and must still get the plain "above" message. Negative
  // values are taken, as -1 whatever their size.
  const struct {
    const char* text;
    std::int64_t microhertz; // where taken
    const char* error;       // "" where taken
  } hop_values[] = {
      {"60000000", 60'000'000'000'000, ""},
      {"60000000.000001", 60'000'000'000'001, ""},
      {"2147483647", 2'147'483'647'000'000, ""},
      {"2147483647.000001", 0, "v is above 2147483647 Hz"},
      {"99999999999999", 0, "v is above 2147483647 Hz"},
      {"-5", -1, ""},                    // below 0: below every board's lowest
      {"-99999999999999999999", -1, ""}, // however far
      {"6e7", 0, "v is not hertz in digits with up to 6 decimals: S"},
      {"1.0000001", 0, "v has more than 6 decimals: S"},
  };
  for (const auto& c : hop_values) {
    const hop_value read = hop_value_of(c.text, "v", "S");
    EXPECT_EQ(read.error, c.error) << c.text;
    // The number is compared just where the text was taken; the 0 in a refused row is a filler.
    if (read.error.empty()) {
      EXPECT_EQ(read.microhertz, c.microhertz) << c.text;
    }
  }
  // Measured readings have other rules than hop values: the ceiling is one microhertz below 2^32
  // Hz, and zero and negative values are refused. Missing decimals count as zeros, so .05201 is
  // 52010 microhertz.
  const struct {
    const char* text;
    std::int64_t microhertz;
    const char* why;
  } measured[] = {
      {"55000002.05201", 55'000'002'052'010, ""},
      {"4294967295.999999", 4'294'967'295'999'999, ""},
      {"4294967296", 0, "a measured value above 4294967295.999999 Hz"},
      {"0.000000", 0, "a measured value of 0"},
      {"1.0000001", 0, "more than 6 decimals"},
      {"-5", 0, "not a number"},
      {"1E+3", 0, "not a number"},
  };
  for (const auto& c : measured) {
    // Set afresh for each row, so a number left by an earlier row cannot pass for this one's.
    std::int64_t microhertz = 0;
    EXPECT_EQ(read_measured(c.text, microhertz), c.why) << c.text;
    if (*c.why == '\0') {
      EXPECT_EQ(microhertz, c.microhertz) << c.text;
    }
  }
}

TEST(RowTexts, APfdToSixDecimals) {
  // 80e9 mHz * 574327022 / (2^32 * 1000 * 23) = 465116.2789570... Hz.
  EXPECT_EQ(pfd_text(nominal_board, 23, 574'327'022), "465116.278957");
  // The smallest word: below 1 Hz the text keeps its leading zero and six places, and the seventh
  // digit, 4, rounds down.
  EXPECT_EQ(pfd_text(nominal_board, 1, 1), "0.018626"); // 80e6 / 2^32, 0.0186264514923...
}

} // namespace
} // namespace synthplan
