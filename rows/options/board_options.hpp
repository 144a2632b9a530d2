#ifndef SYNTHPLAN_ROWS_BOARD_OPTIONS_HPP
#define SYNTHPLAN_ROWS_BOARD_OPTIONS_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <synthplan/plan.hpp>

namespace synthplan {

// The options that describe a board, as synthplan-sweep takes them and the
// page's board fields hold them, each one value.
enum class board_option { clock, ppb, r1, base, center, bw };
inline constexpr std::size_t board_option_count = 6;
// Their names, in the order of board_option.
inline constexpr std::string_view board_option_names[board_option_count] = {
    "--clock", "--ppb", "--r1", "--base", "--center", "--bw"};

// The text of each board option that was given, by board_option; nullopt
// for one not given.
using board_option_values = std::optional<std::string_view>[board_option_count];

// The board that the options make, or the reason there is none: one line,
// without the program's name or a newline, such as "--r1 is outside 1 to
// 65535". Options not given keep the nominal board's values.
struct board_choice {
  board chosen = nominal_board;
  std::string error; // empty for a board
};

// Reads each given option's text with its own reader:
//   --clock HZ   hertz with up to three decimals;
//   --ppb N      or the clock's error in parts per billion, signed (+ fast);
//   --r1 N, --base HZ, --center KHZ, --bw KHZ   plain decimal digits;
// then checks the board as board_check does, naming the bound it breaks.
// A value is read as a whole: any byte that its reader does not take, a
// NUL or another option's name among them, makes it that option's error.
// Messages name each option as names does, in the order of board_option:
// the sweep's own, or a caller's (the Python package's parameters).
using board_option_name_list = std::string_view[board_option_count];
board_choice board_from_options(const board_option_values& values,
                                const board_option_name_list& names = board_option_names);

// "no plan exists below N Hz", N the lowest frequency with a plan on b:
// the library's message, as text.
std::string no_plan_below(const board& b);

} // namespace synthplan

#endif
