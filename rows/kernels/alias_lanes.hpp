#ifndef SYNTHPLAN_ROWS_ALIAS_LANES_HPP
#define SYNTHPLAN_ROWS_ALIAS_LANES_HPP

// The nearest alias of a row's word, eight multiples of the word at a time:
// what the sweep's alias columns take for a list's rows, and the columns
// and the alias limit for a band's where a word leaves the reach of the
// last one weighed (alias_tracker).
#include <cstdint>

#include <synthplan/alias.hpp>

namespace synthplan {

// detail::nearest_alias_word(ftw, harmonics), the same order and distance,
// for 1 <= ftw <= 2^32 - 1 and 2 <= harmonics <= 64.
detail::alias_word nearest_alias_lanes(std::int64_t ftw, std::int32_t harmonics);

// A word's nearest alias and how far the word may move, either way, with
// that order still the nearest alone: for every w' within reach of the word,
// nearest_alias_lanes(w', harmonics) is {nearest.harmonic,
// alias_distance(w', nearest.harmonic)}. -1 where two multiples of the word
// tie for the nearest. A band's words move a few at a time, and its
// crossings are few: most rows' aliases follow from a row long before.
struct alias_reach {
  detail::alias_word nearest;
  std::int64_t reach;
};

// nearest_alias_lanes(ftw, harmonics) and its reach, for the same words and
// orders.
alias_reach nearest_alias_reach(std::int64_t ftw, std::int32_t harmonics);

// The largest distance in words, |a_m - c|, that lies within min_offset_hz
// >= 0 of the carrier as alias_clear reads it (the six-decimal text of its
// offset at most min_offset_hz, and 0 always): offsets grow with the
// distance, so a word is clear of the limit exactly where its nearest
// alias's distance is above this. Found once, for every row of a table.
std::int64_t alias_limit_words(const board& b, double min_offset_hz);

} // namespace synthplan

#endif
