/*
 * Parses decimal option texts into doubles and checks the phase and loop spur options against each
 * other. spur_options_of takes the options in order of dependence, phase width, then loop
 * bandwidth, then spur limit, since each later one tests a field that an earlier one sets. The
 * first fault ends the work, with its text in error.
 */
#include "sweep/spur_options.hpp"

#include "sweep/board_options.hpp" // plain_number
#include "sweep/quote.hpp"

namespace synthplan {

// The digits of both parts gather in one integer, which is then divided by a power of ten: "-12.5"
// gives 125 / 10, then -12.5. At most 9 + 6 digits fit a double exactly, so only the division
// rounds. "5." and ".5" are refused.
std::optional<double> plain_decimal(std::string_view text, bool negative_allowed) {
  const bool negative = negative_allowed && !text.empty() && text[0] == '-';
  text.remove_prefix(negative ? 1 : 0);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  if (whole.empty() || whole.size() > 9 || decimals.size() > 6 ||
      (point != std::string_view::npos && decimals.empty())) {
    return std::nullopt;
  }
  std::int64_t digits = 0, scale = 1;
  for (const std::string_view part : {whole, decimals}) {
    for (const char c : part) {
      if (c < '0' || c > '9') {
        return std::nullopt;
      }
      digits = digits * 10 + (c - '0');
    }
  }
  for (std::size_t i = 0; i < decimals.size(); ++i) {
    scale *= 10;
  }
  const double value = static_cast<double>(digits) / static_cast<double>(scale);
  return negative ? -value : value;
}

spur_choice spur_options_of(std::optional<std::string_view> phase_bits,
                            std::optional<std::string_view> loop_bw,
                            std::optional<std::string_view> max_loop_spur, bool nearest) {
  spur_choice choice;
  // Returns a copy of choice, so fields set before the fault stay in it; callers must look at
  // error first.
  const auto fail = [&choice](std::string message) {
    choice.error = std::move(message);
    return choice;
  };
  if (phase_bits) {
    const std::optional<std::int64_t> bits = plain_number(*phase_bits);
    if (!bits || *bits < 1 || *bits > 32) {
      return fail("--phase-bits is not a phase width from 1 to 32 bits: " + quoted(*phase_bits));
    }
    choice.phase_bits = static_cast<std::int32_t>(*bits);
  }
  if (loop_bw) {
    const std::optional<double> hz = plain_decimal(*loop_bw, false);
    if (!hz || *hz <= 0) {
      return fail("--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: " + quoted(*loop_bw));
    }
    // 0 stands for no --phase-bits, as a given width is at least 1.
    if (choice.phase_bits == 0) {
      return fail("--loop-bw needs --phase-bits");
    }
    choice.loop_bw_hz = *hz;
  }
  if (max_loop_spur) {
    const std::optional<double> dbc = plain_decimal(*max_loop_spur, true);
    if (!dbc) {
      return fail("--max-loop-spur is not a level in dBc, up to 6 decimals: " +
                  quoted(*max_loop_spur));
    }
    if (!nearest || !choice.loop_bw_hz) {
      return fail("--max-loop-spur limits the nearest rule's in-loop spur: give --nearest, "
                  "--phase-bits and --loop-bw");
    }
    choice.max_loop_spur = *dbc;
  }
  return choice;
}

} // namespace synthplan
