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

#include "rows/fixed_point.hpp"

namespace synthplan {

// "A:B", each side a fixed-point number as fixed_point reads it (no sign),
// in units of 10^-decimals. Or why not.
struct range_value {
  std::int64_t low = 0, high = 0;
  fixed_point_fault fault = fixed_point_fault::none;
};
range_value range_of(std::string_view text, int decimals, int integer_digits);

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

// The phase detector's frequency of word ftw with r1 on board b (which
// passes board_check with that r1), exactly C * ftw / (2^32 * 1000 * r1) Hz,
// with six decimals correctly rounded (a tie to even): what no row holds.
std::string pfd_text(const board& b, std::int32_t r1, std::int64_t ftw);

// Why a search kept no setting, as one line: "no setting puts the DDS in
// band", or the limit named with the search's values.
std::string search_reason_text(search_reason reason, const search& s);

} // namespace synthplan

#endif
