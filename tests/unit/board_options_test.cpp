// The board options as a unit of their own, as the sweep and the page take
// them: each option's value read whole by its own reader, the bounds named
// from the library's limits, and a value that smuggles another option in is
// that option's error.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rows/options/board_options.hpp"
#include "rows/text/numbers.hpp"

namespace synthplan {
namespace {

using namespace std::string_view_literals;

board_choice choose(std::initializer_list<std::pair<board_option, std::string_view>> given) {
  board_option_values values;
  for (const auto& [option, text] : given) {
    values[static_cast<std::size_t>(option)] = text;
  }
  return board_from_options(values);
}

TEST(BoardOptions, EachValueIsReadWhole) {
  const struct {
    std::initializer_list<std::pair<board_option, std::string_view>> given;
    const char* error;
  } cases[] = {
      {{{board_option::r1, "23\0--in-band"sv}},
       "--r1 is not plain decimal digits: \"23\\x00--in-band\""},
      {{{board_option::clock, "80000000.16\0--r1\00046"sv}},
       "--clock is not hertz with up to three decimals: \"80000000.16\\x00--r1\\x0046\""},
      {{{board_option::bw, "110\0--name\0evil"sv}},
       "--bw is not plain decimal digits: \"110\\x00--name\\x00evil\""},
      {{{board_option::ppb, "5 --r1 46"}}, "--ppb is not a whole number: \"5 --r1 46\""},
      {{{board_option::center, "10700\n"}}, "--center is not plain decimal digits: \"10700\\x0a\""},
      {{{board_option::base, ""}}, "--base is not plain decimal digits: \"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose(c.given).error, c.error);
  }
}

TEST(BoardOptions, TheBoundsAreTheLibrarys) {
  EXPECT_EQ(hertz_text(board_limits::ddsclk_millihertz_min), "1000000");
  EXPECT_EQ(hertz_text(board_limits::ddsclk_millihertz_max), "4294967295.999");
  EXPECT_EQ(hertz_text(80'000'000'050), "80000000.050");
  const struct {
    std::initializer_list<std::pair<board_option, std::string_view>> given;
    const char* error;
  } cases[] = {
      {{{board_option::clock, "999999.999"}},
       "--clock puts the clock outside 1000000 to 4294967295.999 Hz"},
      {{{board_option::ppb, "-987500001"}},
       "--ppb puts the clock outside 1000000 to 4294967295.999 Hz"},
      {{{board_option::r1, "65536"}}, "--r1 is outside 1 to 65535"},
      {{{board_option::clock, "2000000.001"}, {board_option::base, "1000001"}},
       "--base is outside 24 to 1000000 Hz (above r1, below half the clock)"},
      {{{board_option::clock, "1"}, {board_option::ppb, "1"}},
       "--clock and --ppb cannot both be given"},
      // The floor below r1, not only at it.
      {{{board_option::base, "22"}},
       "--base is outside 24 to 39999999 Hz (above r1, below half the clock)"},
      // A whole number of parts, nothing before or after its digits.
      {{{board_option::ppb, " 5"}}, "--ppb is not a whole number: \" 5\""},
      {{{board_option::ppb, ",5"}}, "--ppb is not a whole number: \",5\""},
      {{{board_option::ppb, "#5"}}, "--ppb is not a whole number: \"#5\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose(c.given).error, c.error);
  }
  // Each edge itself is taken.
  const board_choice edges = choose({{board_option::clock, "4294967295.999"},
                                     {board_option::r1, "65535"},
                                     {board_option::base, "2147483647"},
                                     {board_option::center, "2147483647"},
                                     {board_option::bw, "2147483647"}});
  ASSERT_EQ(edges.error, "");
  EXPECT_EQ(edges.chosen.ddsclk_millihertz, board_limits::ddsclk_millihertz_max);
  EXPECT_TRUE(board_check(edges.chosen));
}

TEST(BoardOptions, NoneGivenIsTheNominalBoard) {
  const board_choice none = choose({});
  EXPECT_EQ(none.error, "");
  EXPECT_TRUE(is_nominal(none.chosen));
  // --ppb +N is a fast clock, 80 mHz a part.
  EXPECT_EQ(choose({{board_option::ppb, "+3"}}).chosen.ddsclk_millihertz, 80'000'000'240);
}

} // namespace
} // namespace synthplan
