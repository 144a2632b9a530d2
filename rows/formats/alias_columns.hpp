#ifndef SYNTHPLAN_ROWS_ALIAS_COLUMNS_HPP
#define SYNTHPLAN_ROWS_ALIAS_COLUMNS_HPP

#include <cstdint>
#include <optional>

#include <synthplan/alias.hpp>
#include <synthplan/plan.hpp>

#include "rows/formats/spur_columns.hpp"
#include "rows/kernels/alias_tracker.hpp"
#include "rows/text/flat_digits.hpp"
#include "rows/text/nominal_word.hpp"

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
  alias_columns(const planner& board_planner, std::int32_t harmonics,
                std::optional<double> loop_bw_hz, std::optional<double> harmonic_dbc);

  // ",harmonic,offset" and, with a level, ",level" of plan p: the fields
  // empty where the word has no alias (outside 1 ... 2^32 - 1), the level
  // empty where the alias lies outside the loop. r1 is the reference
  // divider p was planned with where a search chose one other than the
  // board's; 0 for the board's. out must have room for alias_columns_max
  // characters; returns the end.
  char* write(char* out, const plan& p, std::int32_t r1 = 0) const;

  // What one caller keeps from row to row of its rows in turn: the fields
  // of its last row, since a band's ordinary plans keep one word for
  // several rows wherever a word is more than a hertz of output (3.7 Hz
  // near 2^31 Hz on the nominal board), and then the fields are the same;
  // and the band's aliases, tracked (alias_tracker).
  struct memo {
    memo(std::int32_t harmonics, bool words_repeat)
        : tracker(harmonics), words_repeat(words_repeat) {}
    alias_tracker tracker;
    bool words_repeat; // whether to keep the text: not where each row's word is new
    std::int64_t ftw = -1, ndiv = 0;
    std::int32_t r1 = 0;
    std::uint8_t size = 0;
    char text[alias_columns_max];
  };
  // A memo for a band's rows; words_repeat: they are the ordinary rule's.
  memo new_memo(bool words_repeat) const { return memo(harmonics_, words_repeat); }

  // write(out, p, r1), copied from last where it holds the same word,
  // divider and r1, and kept there; for plans one after another in a band.
  // Inline where it is the nearest rule's on the nominal board, whose rows
  // each take a word of their own: the order and offset, written straight.
  char* write(char* out, const plan& p, std::int32_t r1, memo& last) const {
    if (!last.words_repeat && !harmonic_dbc_ && board_planner_.nominal() && p.ftw >= 1 &&
        p.ftw <= 4'294'967'295) {
      return write_nominal_fields(out, last.tracker.nearest(p.ftw, p.ndiv));
    }
    return write_kept(out, p, r1, last);
  }

  bool loop_level() const { return harmonic_dbc_.has_value(); }

private:
  char* write_kept(char* out, const plan& p, std::int32_t r1, memo& last) const;

  // ",harmonic,offset" of an alias on the nominal board, whose offset is
  // a word's DDS output, signed, below 4 * 10^7 Hz (the distance is at
  // most 2^31 words): its digits from the word.
  static char* write_nominal_fields(char* out, const detail::alias_word& nearest) {
    *out++ = ',';
    out = put_decimal_below_100(out, static_cast<std::uint32_t>(nearest.harmonic));
    *out++ = ',';
    *out = '-';
    out += nearest.distance < 0 ? 1 : 0;
    const detail::fixed6_parts parts =
        nominal_word_parts(nearest.distance < 0 ? -nearest.distance : nearest.distance);
    out = put_decimal_below_1e8(out, static_cast<std::uint32_t>(parts.whole));
    return detail::fixed6::put_fraction(out, parts.micro);
  }

  // The fields of plan p, whose word's nearest alias is nearest, each after
  // its comma.
  char* write_fields(char* out, const plan& p, std::int32_t r1,
                     const detail::alias_word& nearest) const;

  planner board_planner_; // on the nominal board, offsets' digits straight from their words
  board board_;           // plans_'s board
  std::int32_t harmonics_;
  double loop_bw_hz_ = 0;
  std::optional<double> harmonic_dbc_;
};

} // namespace synthplan

#endif
