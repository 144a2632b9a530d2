/*
 * Turns option texts into a checked board, stopping at the first fault with a message that names
 * the option. The clock is settled first, from one of its two options or the nominal value; the
 * four integer fields are then read through one table. The bounds of r1 and the floor come last,
 * because the floor's range is worked out from r1 and the clock.
 */
#include "rows/options/board_options.hpp"

#include <algorithm>
#include <limits>

#include "rows/text/fixed_point.hpp"
#include "rows/text/numbers.hpp"
#include "rows/text/quote.hpp"

namespace synthplan {

namespace {

// The board in a refused choice is still the nominal one, so a caller must look at error before
// using chosen.
board_choice refused(std::string message) {
  board_choice choice;
  choice.error = std::move(message);
  return choice;
}

} // namespace

board_choice board_from_options(const board_option_values& values,
                                const board_option_name_list& names) {
  const auto value = [&](board_option option) -> const std::optional<std::string_view>& {
    return values[static_cast<std::size_t>(option)];
  };
  const auto name_of = [&](board_option option) {
    return std::string(names[static_cast<std::size_t>(option)]);
  };
  const auto& clock = value(board_option::clock);
  const auto& ppb = value(board_option::ppb);
  if (clock && ppb) {
    return refused(name_of(board_option::clock) + " and " + name_of(board_option::ppb) +
                   " cannot both be given");
  }
  board_choice choice;
  board& b = choice.chosen;
  if (clock) {
    const std::optional<std::int64_t> millihertz = clock_millihertz(*clock);
    if (!millihertz) {
      return refused(name_of(board_option::clock) +
                     " is not hertz with up to three decimals: " + quoted(*clock));
    }
    b.ddsclk_millihertz = *millihertz;
  }
  if (ppb) {
    // Signed, since a clock can run slow: -25 takes 25 * 80 = 2,000 mHz off the nominal clock,
    // which is 2 Hz.
    const std::optional<std::int64_t> parts = signed_number(*ppb);
    if (!parts) {
      return refused(name_of(board_option::ppb) + " is not a whole number: " + quoted(*ppb));
    }
    // 80 MHz * (1 + N / 10^9): 80 mHz a part per billion, exactly.
    b.ddsclk_millihertz = nominal_board.ddsclk_millihertz + 80 * *parts;
  }
  if (b.ddsclk_millihertz < board_limits::ddsclk_millihertz_min ||
      b.ddsclk_millihertz > board_limits::ddsclk_millihertz_max) {
    // At most one of the two options was given, so a present ppb is the one to name.
    return refused(name_of(ppb ? board_option::ppb : board_option::clock) +
                   " puts the clock outside " + hertz_text(board_limits::ddsclk_millihertz_min) +
                   " to " + hertz_text(board_limits::ddsclk_millihertz_max) + " Hz");
  }
  // Each entry points into choice.chosen, so a parsed value lands in the board directly. The unit
  // only completes the message for a number that is too large.
  const struct {
    board_option option;
    std::int32_t* field;
    const char* unit;
  } numbers[] = {{board_option::r1, &b.r1, ""},
                 {board_option::base, &b.ddsbase, " Hz"},
                 {board_option::center, &b.ddscenter, " kHz"},
                 {board_option::bw, &b.ddsbw, " kHz"}};
  for (const auto& number : numbers) {
    const std::optional<std::string_view>& text = value(number.option);
    if (!text) {
      continue;
    }
    const std::optional<std::int64_t> parsed = plain_number(*text);
    if (!parsed) {
      return refused(name_of(number.option) + " is not plain decimal digits: " + quoted(*text));
    }
    // Tested on the 64-bit value, before the cast to the field's 32 bits could change it.
    if (*parsed > std::numeric_limits<std::int32_t>::max()) {
      return refused(name_of(number.option) + " is above 2147483647" + number.unit);
    }
    *number.field = static_cast<std::int32_t>(*parsed);
  }
  // Has to come before board_check, whose failure is put down to the floor alone. That message
  // also counts from r1: with r1 at 125 the floor's range starts at 126.
  if (b.r1 < board_limits::r1_min || b.r1 > board_limits::r1_max) {
    return refused(name_of(board_option::r1) + " is outside " +
                   std::to_string(board_limits::r1_min) + " to " +
                   std::to_string(board_limits::r1_max));
  }
  if (!board_check(b)) {
    // All else is in bounds: the floor is not above r1 and below half the
    // clock.
    return refused(name_of(board_option::base) + " is outside " + std::to_string(b.r1 + 1) +
                   " to " + std::to_string(board_limits::ddsbase_max(b.ddsclk_millihertz)) +
                   " Hz (above r1, below half the clock)");
  }
  return choice;
}

std::string no_plan_below(const board& b) {
  char message[no_plan_message_max];
  // The length returned by the writer sets the string's end, so the buffer needs no terminator.
  return std::string(message, write_no_plan_message(message, b));
}

} // namespace synthplan
