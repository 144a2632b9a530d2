#ifndef SYNTHPLAN_ROWS_SEARCH_OPTIONS_HPP
#define SYNTHPLAN_ROWS_SEARCH_OPTIONS_HPP

// The search's options as the sweep takes them and the page's fields hold
// them: the r1 and ndiv ranges, the phase detector's range and the number
// of alternatives, each read from its text; and the words a reason is told
// in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <synthplan/search.hpp>

#include "rows/text/fixed_point.hpp"

namespace synthplan {

// The texts of the search's options, each where given.
struct search_option_values {
  std::optional<std::string_view> r1_range, ndiv_range, pfd_range, alternatives;
  bool any() const { return r1_range || ndiv_range || pfd_range || alternatives; }
};

// The search the options make on board b (which passes board_check), or
// the message of the first that is wrong, in the sweep's words (no
// newline). An r1 range not given is the board's own r1 alone.
struct search_choice {
  std::optional<search> chosen; // none where no option was given
  bool r1_column = false;       // --r1-range: each row names its r1
  std::size_t alternatives = 0; // --alternatives K, 0 for the best alone
  std::string error;
};

// --r1-range A:B (1 to 65535, every r1 a board b's other values take),
// --ndiv-range A:B (1 to 2147483647), --pfd-range MIN:MAX (hertz, up to
// three decimals, 0 < MIN <= MAX) and --alternatives K (1 to 100), each of
// which needs the nearest rule; nearest_options names what asks for it in
// the messages of the three ranges (the sweep's "--nearest or --hop", which
// both take them; alternatives are the nearest rule's alone).
search_choice search_options_of(const search_option_values& values, const board& b, bool nearest,
                                std::string_view nearest_options = "--nearest");

// "RANGE reaches r1 N, and r1 must stay below BASE, B Hz": an r1 range
// whose top the board's floor of the divider choice refuses, in the
// caller's names of the range and the floor.
std::string r1_above_base(std::string_view range_name, std::int32_t r1_high,
                          std::string_view base_name, std::int32_t base);

// What the three ranges' messages call them and their ends: the sweep's
// own by default, or a caller's (the Python package's parameters).
struct search_range_names {
  std::string_view r1_range = "--r1-range", ndiv_range = "--ndiv-range", pfd_range = "--pfd-range";
  std::string_view low = "A", high = "B";             // a whole range's ends
  std::string_view pfd_low = "MIN", pfd_high = "MAX"; // the PFD range's ends
  std::string_view pfd_form = "MIN:MAX, two frequencies in Hz up to 3 decimals";
};

// What a message shows of each range's value after its name: the quoted
// text where none is given here (the caller's own form of it otherwise).
struct search_range_shown {
  std::optional<std::string_view> r1_range, ndiv_range, pfd_range;
};

// The three ranges' texts alone ("A:B", "A:B" and "MIN:MAX"), read with
// the bounds above but on no board: the search they make (r1 0:0 where no
// r1 range is given), or the message of the first that is wrong, in names'
// words. search_options_of reads them so, with the sweep's names.
struct search_ranges {
  search chosen{0, 0};
  std::string error;
};
search_ranges search_ranges_of(const search_option_values& values,
                               const search_range_names& names = {},
                               const search_range_shown& shown = {});

} // namespace synthplan

#endif
