/*
 * Reads the spur options from their texts and checks that those they depend on are there. The
 * order matters: --phase-bits is read before --loop-bw, which needs it, and --max-loop-spur comes
 * last because it needs the loop bandwidth. The first fault ends the reading with its message.
 */
#include "rows/spur_options.hpp"

#include "rows/board_options.hpp" // plain_number
#include "rows/fixed_point.hpp"
#include "rows/quote.hpp"

namespace synthplan {

// At most 15 digits reach the double, below 2^53, so the units convert exactly and only the
// division rounds. On a fault the value is 0, which is why callers test fault first.
decimal_number plain_decimal(std::string_view text, bool negative_allowed) {
  const fixed_point_number read = fixed_point(text, 6, 9, negative_allowed);
  return {static_cast<double>(read.units) / 1e6, read.fault};
}

namespace {

// The most a decimal option takes, as its messages say it.
constexpr std::string_view decimal_max = "999999999.999999";

} // namespace

// Returns an empty string on success; only then is level written, so on a fault the caller's value
// stays as it was.
std::string level_fault(std::string_view what, std::string_view text, double& level) {
  const decimal_number dbc = plain_decimal(text, true);
  if (dbc.fault == fixed_point_fault::too_many_digits) {
    return std::string(what) + " has too many digits, the most is -" + std::string(decimal_max) +
           " to " + std::string(decimal_max) + " dBc: " + quoted(text);
  }
  if (dbc.fault != fixed_point_fault::none) {
    return std::string(what) + " is not a level in dBc, up to 6 decimals: " + quoted(text);
  }
  level = dbc.value;
  return {};
}

spur_choice spur_options_of(std::optional<std::string_view> phase_bits,
                            std::optional<std::string_view> loop_bw,
                            std::optional<std::string_view> max_loop_spur, bool nearest) {
  spur_choice choice;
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
    const decimal_number hz = plain_decimal(*loop_bw, false);
    if (hz.fault == fixed_point_fault::too_many_digits) {
      return fail("--loop-bw has too many digits, the most is " + std::string(decimal_max) +
                  " Hz: " + quoted(*loop_bw));
    }
    if (hz.fault != fixed_point_fault::none || hz.value <= 0) {
      return fail("--loop-bw is not a bandwidth above 0 Hz, up to 6 decimals: " + quoted(*loop_bw));
    }
    // Accepted widths start at 1, so 0 here means --phase-bits was not given.
    if (choice.phase_bits == 0) {
      return fail("--loop-bw needs --phase-bits");
    }
    choice.loop_bw_hz = hz.value;
  }
  if (max_loop_spur) {
    double dbc = 0;
    if (std::string fault = level_fault("--max-loop-spur", *max_loop_spur, dbc); !fault.empty()) {
      return fail(std::move(fault));
    }
    // Testing the bandwidth covers --phase-bits too, since loop_bw_hz is set only after that
    // check.
    if (!nearest || !choice.loop_bw_hz) {
      return fail("--max-loop-spur limits the nearest rule's in-loop spur: give --nearest, "
                  "--phase-bits and --loop-bw");
    }
    choice.max_loop_spur = dbc;
  }
  return choice;
}

} // namespace synthplan
