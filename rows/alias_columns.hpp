#ifndef SYNTHPLAN_ROWS_ALIAS_COLUMNS_HPP
#define SYNTHPLAN_ROWS_ALIAS_COLUMNS_HPP

#include <cstdint>
#include <optional>

#include <synthplan/alias.hpp>
#include <synthplan/plan.hpp>

#include "rows/spur_columns.hpp"

namespace synthplan {

// Longest text of the three alias columns with their commas: an order of
// two digits, an offset below 2^31 Hz and a level.
inline constexpr int alias_columns_max = 3 + 2 + fixed6_max + level_max;

// The alias columns of a sweep's rows: the nearest alias of each plan's
// word among the harmonics 2 to M (nearest_alias), its order and offset,
// and where a loop bandwidth and the DAC's harmonic level are given, the
// level it reaches the output at where it lies inside the loop
// (loop_alias_dbc), to the bit. Immutable once made, so threads may share
// one.
class alias_columns {
public:
  // The planner's board passes board_check; 2 <= harmonics <= 64; a level
  // is given only with a bandwidth above 0.
  alias_columns(const planner& plans, std::int32_t harmonics, std::optional<double> loop_bw_hz,
                std::optional<double> harmonic_dbc);

  // ",harmonic,offset" and, with a level, ",level" of plan p: the fields
  // empty where the word has no alias (outside 1 ... 2^32 - 1), the level
  // empty where the alias lies outside the loop. r1 is the reference
  // divider p was planned with where a search chose one other than the
  // board's; 0 for the board's. out must have room for alias_columns_max
  // characters; returns the end.
  char* write(char* out, const plan& p, std::int32_t r1 = 0) const;

  // The fields of the last row one caller wrote, for its rows in turn: a
  // band's ordinary plans keep one word for several rows wherever a word
  // is more than a hertz of output (3.7 Hz near 2^31 Hz on the nominal
  // board), and then the fields are the same.
  struct memo {
    std::int64_t ftw = -1, ndiv = 0;
    std::int32_t r1 = 0;
    std::uint8_t size = 0;
    char text[alias_columns_max];
  };
  // write(out, p, r1), copied from last where it holds the same word,
  // divider and r1, and kept there.
  char* write(char* out, const plan& p, std::int32_t r1, memo& last) const;

  bool loop_level() const { return harmonic_dbc_.has_value(); }

private:
  planner plans_; // on the nominal board, offsets' digits straight from their words
  board board_;   // plans_'s board
  std::int32_t harmonics_;
  double loop_bw_hz_ = 0;
  std::optional<double> harmonic_dbc_;
};

} // namespace synthplan

#endif
