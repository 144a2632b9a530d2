/*
 * Reads a settling tolerance and a phase margin from their texts, or tells the first fault. The
 * margin has no use without the tolerance, and the tolerance none without a loop bandwidth, so
 * each is refused alone.
 */
#include "rows/options/settle_options.hpp"

#include "rows/text/fixed_point.hpp"
#include "rows/text/quote.hpp"

namespace synthplan {

settle_choice settle_options_of(std::optional<std::string_view> settle,
                                std::optional<std::string_view> phase_margin, bool loop_bw_given,
                                const settle_option_names& names) {
  settle_choice choice;
  const std::string name(names.settle), margin_name(names.phase_margin);
  if (!settle) {
    if (phase_margin) {
      choice.error = margin_name + " is the loop's for " + name + ": give " + name;
    }
    return choice;
  }
  // Read in whole millionths of a hertz, so 0.5 becomes 500000 and the test for zero below is
  // exact.
  const fixed_point_number hz = fixed_point(*settle, 6, 10, false);
  if (hz.fault == fixed_point_fault::too_many_digits) {
    choice.error =
        name + " has too many digits, the most is 9999999999.999999 Hz: " + quoted(*settle);
    return choice;
  }
  if (hz.fault != fixed_point_fault::none || hz.units == 0) {
    choice.error = name + " is not a tolerance above 0 Hz, up to 6 decimals: " + quoted(*settle);
    return choice;
  }
  if (!loop_bw_given) {
    choice.error = name + " needs " + std::string(names.loop_bw) + ", the loop's bandwidth";
    return choice;
  }
  if (phase_margin) {
    // In hundredths of a degree: 45.5 is 4550, and the bounds 2000 and 8000 are themselves
    // allowed.
    const fixed_point_number degrees = fixed_point(*phase_margin, 2, 2, false);
    if (degrees.fault != fixed_point_fault::none || degrees.units < 2000 || degrees.units > 8000) {
      choice.error = margin_name +
                     " is not a phase margin from 20 to 80 degrees, up to 2 decimals: " +
                     quoted(*phase_margin);
      return choice;
    }
    choice.phase_margin_deg = static_cast<double>(degrees.units) / 100;
  }
  // Set only after every check, so a choice with an error has no tolerance.
  choice.tolerance_hz = static_cast<double>(hz.units) / 1e6;
  return choice;
}

} // namespace synthplan
