// The list parser's edges, each a behaviour a change could break: what
// after a number makes a line bad, a partial byte-order mark, lines longer
// than shown that are still good, no empty line made at the end, and the
// rest of a long bad line passed over.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "rows/options/list_parser.hpp"

namespace synthplan {
namespace {

using kind = list_line::line_kind;

struct seen {
  kind what;
  std::int64_t value;
  std::uint64_t number;
  std::string shown;
};

// Every line the parser reports for input, fed whole, the caller going on
// after bad lines.
std::vector<seen> lines_of(std::string_view input, std::int64_t value_max = 2'147'483'647,
                           int decimals = 0) {
  std::vector<seen> lines;
  list_parser parser(value_max, decimals);
  const auto on_line = [&](const list_line& line) {
    lines.push_back({line.kind, line.value, line.number, std::string(line.shown)});
    return true;
  };
  parser.feed(input, on_line);
  parser.finish(on_line);
  return lines;
}

TEST(ListParser, WhatFollowsANumber) {
  const struct {
    std::string input;
    kind what;
  } cases[] = {
      {"60000000  !\n", kind::bad},
      {"60000000 \"\n", kind::bad},
      {std::string("60000000 \x01\n"), kind::bad},
      {"60000000 \t# fine\n", kind::value},
      {"60000000\t\n", kind::value},
  };
  for (const auto& c : cases) {
    const std::vector<seen> lines = lines_of(c.input);
    ASSERT_EQ(lines.size(), 1u) << c.input;
    EXPECT_EQ(lines[0].what, c.what) << c.input;
  }
}

// With six decimals, as a hop table's list is read: values in micro-units,
// a point only with a decimal after it, and a whole part held to the limit.
TEST(ListParser, Decimals) {
  constexpr std::int64_t highest = std::int64_t{2'147'483'647} * 1'000'000;
  const struct {
    std::string input;
    kind what;
    std::int64_t value;
  } cases[] = {
      {"60000000\n", kind::value, 60'000'000'000'000},
      {"60000000.5 # a tone\n", kind::value, 60'000'000'500'000},
      {"  0060000000.000001\t\n", kind::value, 60'000'000'000'001},
      {"2147483647.000000\n", kind::value, highest},
      {"2147483647.000001\n", kind::too_large, 0},
      {"99999999999999\n", kind::too_large, 0},
      {"60000000.\n", kind::bad, 0},
      {".5\n", kind::bad, 0},
      {"60000000.1234567\n", kind::bad, 0},
      {"60000000.5.5\n", kind::bad, 0},
      {"-60000000\n", kind::bad, 0},
      {"6e7\n", kind::bad, 0},
  };
  for (const auto& c : cases) {
    const std::vector<seen> lines = lines_of(c.input, highest, 6);
    ASSERT_EQ(lines.size(), 1u) << c.input;
    EXPECT_EQ(lines[0].what, c.what) << c.input;
    if (c.what == kind::value) {
      EXPECT_EQ(lines[0].value, c.value) << c.input;
    }
  }
  // Without decimals a point is a bad character, as it always was.
  EXPECT_EQ(lines_of("60000000.5\n")[0].what, kind::bad);
}

TEST(ListParser, APartialByteOrderMark) {
  // EF, or EF BB, at the end of the input or before other bytes: the line's
  // own bytes, so a bad line.
  for (const std::string& input : {std::string("\xef"), std::string("\xef\xbb"),
                                   std::string("\xef"
                                               "60000000\n"),
                                   std::string("\xef\xbb"
                                               "1\n")}) {
    const std::vector<seen> lines = lines_of(input);
    ASSERT_EQ(lines.size(), 1u) << input.size();
    EXPECT_EQ(lines[0].what, kind::bad) << input.size();
  }
  // The whole mark, then a number.
  const std::vector<seen> marked = lines_of("\xef\xbb\xbf"
                                            "60000000\n");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_EQ(marked[0].what, kind::value);
  EXPECT_EQ(marked[0].value, 60'000'000);
}

TEST(ListParser, LongLinesThatAreStillGood) {
  // 61 blanks then a number; a number and 60 blanks and then an x.
  const std::vector<seen> blanks = lines_of(std::string(61, ' ') + "60000000\n");
  ASSERT_EQ(blanks.size(), 1u);
  EXPECT_EQ(blanks[0].what, kind::value);
  EXPECT_EQ(blanks[0].value, 60'000'000);
  const std::vector<seen> late_x = lines_of("60000000" + std::string(60, ' ') + "x\n");
  ASSERT_EQ(late_x.size(), 1u);
  EXPECT_EQ(late_x[0].what, kind::bad);
  EXPECT_EQ(late_x[0].shown.size(), list_parser::shown_max);
}

TEST(ListParser, NoEmptyLineAtTheEndAndTheRestOfALongBadLinePassedOver) {
  const std::vector<seen> two = lines_of("1\n2\n");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].number, 2u);
  // A bad line of 200 characters is reported once, and the next line is
  // line 2.
  const std::vector<seen> lines = lines_of("x" + std::string(200, 'y') + "\n60000000\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].what, kind::bad);
  EXPECT_EQ(lines[1].what, kind::value);
  EXPECT_EQ(lines[1].number, 2u);
  EXPECT_EQ(lines[1].value, 60'000'000);
}

// A carriage return ends the last line as a line feed would, as in a file
// saved on an old Mac; inside a line, one not before "\n" is a bad byte.
TEST(ListParser, CarriageReturns) {
  const struct {
    std::string input;
    std::vector<kind> kinds;
  } cases[] = {
      {"55000002\r", {kind::value}}, {"1\r\n55000002\r", {kind::value, kind::value}},
      {"# note\r", {kind::skip}},    {"\r", {kind::skip}},
      {"55000002\r\r", {kind::bad}}, {"5\r6\n", {kind::bad}},
  };
  for (const auto& c : cases) {
    const std::vector<seen> lines = lines_of(c.input);
    ASSERT_EQ(lines.size(), c.kinds.size()) << c.input.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].what, c.kinds[i]) << c.input.size() << " line " << i;
    }
  }
  const std::vector<seen> last = lines_of("55000002\r");
  EXPECT_EQ(last[0].value, 55'000'002);
  EXPECT_EQ(last[0].shown, "55000002");
}

} // namespace
} // namespace synthplan
