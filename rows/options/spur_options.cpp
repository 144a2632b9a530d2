/*
 * Reads the texts of the spur and alias options into one spur_choice, stopping at the first fault.
 * spur_options_of reads the phase width and the harmonics first, then the bandwidth that serves
 * them, and last the limits and levels that rest on these, so each check of what an option needs
 * looks only at values already read. plain_decimal and level_fault do the reading of decimals and
 * can be called on their own.
 */
#include "rows/options/spur_options.hpp"

#include <synthplan/alias.hpp>

#include "rows/options/board_options.hpp" // plain_number
#include "rows/text/fixed_point.hpp"
#include "rows/text/numbers.hpp"
#include "rows/text/quote.hpp"

namespace synthplan {

// The text is read as a whole number of millionths and divided once: 2.5 is 2500000, then 2.5. The
// value means something only where fault is none.
decimal_number plain_decimal(std::string_view text, bool negative_allowed) {
  const fixed_point_number read = fixed_point(text, 6, 9, negative_allowed);
  return {static_cast<double>(read.units) / 1e6, read.fault};
}

namespace {

// The most a decimal option takes, as its messages say it.
constexpr std::string_view decimal_max = "999999999.999999";

} // namespace

// level is written only on success; on a fault the caller's value stays as it was.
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
                            std::optional<std::string_view> max_loop_spur, bool nearest,
                            const alias_option_texts& aliases, const spur_option_names& names,
                            const other_bandwidth_use& other_use) {
  const auto name = [](std::string_view n) { return std::string(n); };
  spur_choice choice;
  // Options read before the fault keep their values in the returned choice, so error has to be
  // tested before the rest is used.
  const auto fail = [&choice](std::string message) {
    choice.error = std::move(message);
    return choice;
  };
  if (phase_bits) {
    const std::optional<std::int64_t> bits = plain_number(*phase_bits);
    // No accepted width is 0, which lets phase_bits == 0 stand for "not given" in the checks
    // below; harmonics work the same way, from 2 up.
    if (!bits || *bits < 1 || *bits > 32) {
      return fail(name(names.phase_bits) +
                  " is not a phase width from 1 to 32 bits: " + quoted(*phase_bits));
    }
    choice.phase_bits = static_cast<std::int32_t>(*bits);
  }
  if (aliases.harmonics) {
    const std::optional<std::int64_t> m = plain_number(*aliases.harmonics);
    // The message spells the upper bound out as 64 while the test uses harmonics_max, so the two
    // have to change together.
    if (!m || *m < 2 || *m > harmonics_max) {
      return fail(name(names.harmonics) +
                  " is not a number of harmonics from 2 to 64: " + quoted(*aliases.harmonics));
    }
    choice.harmonics = static_cast<std::int32_t>(*m);
  }
  if (loop_bw) {
    const decimal_number hz = plain_decimal(*loop_bw, false);
    if (hz.fault == fixed_point_fault::too_many_digits) {
      return fail(name(names.loop_bw) + " has too many digits, the most is " +
                  std::string(decimal_max) + " Hz: " + quoted(*loop_bw));
    }
    if (hz.fault != fixed_point_fault::none || hz.value <= 0) {
      return fail(name(names.loop_bw) +
                  " is not a bandwidth above 0 Hz, up to 6 decimals: " + quoted(*loop_bw));
    }
    // A bandwidth that nothing uses is refused rather than ignored. With --settle as the other use
    // the message ends "needs --phase-bits, --harmonics or --settle"; with no other name it ends
    // "needs --phase-bits or --harmonics".
    if (choice.phase_bits == 0 && choice.harmonics == 0 && !other_use.given) {
      return fail(name(names.loop_bw) + " needs " + name(names.phase_bits) +
                  (other_use.name.empty() ? " or " : ", ") + name(names.harmonics) +
                  (other_use.name.empty() ? "" : " or " + name(other_use.name)));
    }
    choice.loop_bw_hz = hz.value;
  }
  if (max_loop_spur) {
    double dbc = 0;
    if (std::string fault = level_fault(names.max_loop_spur, *max_loop_spur, dbc); !fault.empty()) {
      return fail(std::move(fault));
    }
    // A bandwidth alone does not prove a phase width, since harmonics or the other use may have
    // let it through, so phase_bits is tested again here.
    if (!nearest || !choice.loop_bw_hz || choice.phase_bits == 0) {
      return fail(name(names.max_loop_spur) + " limits the nearest rule's in-loop spur: give " +
                  name(names.nearest) + ", " + name(names.phase_bits) + " and " +
                  name(names.loop_bw));
    }
    choice.max_loop_spur = dbc;
  }
  if (aliases.harmonic_dbc) {
    // A DAC's harmonic level: below the carrier, two decimals as the
    // columns write levels.
    const fixed_point_number read = fixed_point(*aliases.harmonic_dbc, 2, 3, true);
    // Units are hundredths of a dBc: -65.25 is read as -6525. Both ends are shut out, so -199.99
    // is the lowest level taken and -0.01 the highest.
    const double dbc = static_cast<double>(read.units) / 100;
    if (read.fault != fixed_point_fault::none || !(dbc > -200 && dbc < 0)) {
      return fail(name(names.harmonic_dbc) +
                  " is not a harmonic level above -200 and below 0 dBc, up to 2 "
                  "decimals: " +
                  quoted(*aliases.harmonic_dbc));
    }
    if (!choice.loop_bw_hz || choice.harmonics == 0) {
      return fail(name(names.harmonic_dbc) + " is the level of the aliases in the loop: give " +
                  name(names.harmonics) + " and " + name(names.loop_bw));
    }
    choice.harmonic_dbc = dbc;
  }
  // Unlike the bandwidth, an offset of 0 is accepted and is kept apart from no limit by the
  // optional. No loop bandwidth is needed, only harmonics and the nearest rule.
  if (aliases.min_alias_offset) {
    const decimal_number hz = plain_decimal(*aliases.min_alias_offset, false);
    if (hz.fault == fixed_point_fault::too_many_digits) {
      return fail(name(names.min_alias_offset) + " has too many digits, the most is " +
                  std::string(decimal_max) + " Hz: " + quoted(*aliases.min_alias_offset));
    }
    if (hz.fault != fixed_point_fault::none) {
      return fail(name(names.min_alias_offset) +
                  " is not an offset of 0 Hz or more, up to 6 decimals: " +
                  quoted(*aliases.min_alias_offset));
    }
    if (!nearest || choice.harmonics == 0) {
      return fail(name(names.min_alias_offset) +
                  " limits the nearest rule's harmonic aliases: give " + name(names.nearest) +
                  " and " + name(names.harmonics));
    }
    choice.min_alias_offset_hz = hz.value;
  }
  return choice;
}

} // namespace synthplan
