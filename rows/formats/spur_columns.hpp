#ifndef SYNTHPLAN_ROWS_SPUR_COLUMNS_HPP
#define SYNTHPLAN_ROWS_SPUR_COLUMNS_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/spur.hpp>

namespace synthplan {

// Longest level text of write_level: a sign, the integer digits of a level
// below 2^52 (16), the point and two decimals.
inline constexpr int level_max = 20;
// Longest text of the four columns with their commas.
inline constexpr int spur_columns_max = 4 + 2 * fixed6_max + 2 * level_max;

// Writes a level with exactly two decimals, as "%.2f" does in the C locale:
// correctly rounded, an exact tie to even, "-0.00" for a small negative
// one. Requires a finite |dbc| < 2^52, as every level is. Returns the end.
char* write_level(char* out, double dbc);

// Writes ",offset,level,offset,level" of the spur at the DDS and the one in
// the loop: offsets with six decimals, levels with two, both fields empty
// where there is no such spur. out must have room for spur_columns_max
// characters; returns the end.
char* write_spur_fields(char* out, const std::optional<spur>& at_dds,
                        const std::optional<spur>& in_loop);

// The spurs of a sweep's rows: for each plan, worst_spur of its word at the
// phase width (any offset), and loop_spur within the loop bandwidth where
// one is given, to the bit. What depends only on the bits a word drops is
// worked out once: the window of each period, the worst level at the DDS,
// and the level of each line the loop's walk can end on (its j is at most
// L / window, a few thousand for a 20 kHz loop, since some j that small
// always comes within the window). So a row takes one walk and one
// logarithm, the loop's gain, and the gain of a small divider is kept too.
// Immutable once made, so threads may share one.
class spur_columns {
public:
  // The planner's board passes board_check; 1 <= phase_bits <= 32; loop_bw_hz > 0 if any.
  spur_columns(const planner& board_planner, std::int32_t phase_bits,
               std::optional<double> loop_bw_hz);

  std::optional<spur> at_dds(const plan& p) const;
  // r1 is the reference divider p was planned with where a search chose
  // one other than the board's; 0 for the board's.
  std::optional<spur> in_loop(const plan& p, std::int32_t r1 = 0) const;

  // The four fields of plan p, with their commas, as write_spur_fields
  // writes them.
  char* write(char* out, const plan& p, std::int32_t r1 = 0) const;

private:
  // The worst line at the DDS and in the loop of a word that drops bits.
  struct lines {
    detail::spur_line at_dds;
    std::optional<detail::spur_line> in_loop;
  };
  lines lines_of(const detail::truncation& dropped) const;
  double loop_level(const detail::truncation& dropped, const detail::spur_line& line,
                    std::int32_t ndiv, std::int32_t r1) const;
  char* write_offset(char* out, const detail::spur_line& line, int length_bits) const;

  // Most levels a period keeps: past it (a loop far narrower than the line
  // spacing) a level is worked out when asked.
  static constexpr std::size_t levels_max = std::size_t{1} << 16;

  planner board_planner_; // on the nominal board, offsets' digits straight from their words
  board board_;           // plans_'s board
  std::int32_t phase_bits_;
  bool loop_;
  // Indexed by s (zeros) or by the period's bits, L = 2^length_bits.
  double numerator_[32] = {};
  double worst_at_dds_[32] = {};
  struct level_text {
    char text[level_max];
    std::uint8_t size;
  };
  level_text worst_at_dds_text_[32] = {}; // its text
  std::uint64_t loop_window_[33] = {};
  // The levels of j = 1, 2, ... for each s, from level_start_[s].
  std::vector<double> levels_;
  std::size_t level_start_[33] = {};
  // loop_gain_db of the dividers below gains_max (every divider of the
  // nominal board's band, for one), gains_[ndiv].
  static constexpr std::int32_t gains_max = 1 << 13;
  std::vector<double> gains_;
};

} // namespace synthplan

#endif
