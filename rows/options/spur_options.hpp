#ifndef SYNTHPLAN_ROWS_SPUR_OPTIONS_HPP
#define SYNTHPLAN_ROWS_SPUR_OPTIONS_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rows/text/fixed_point.hpp"

namespace synthplan {

// A decimal number, [-]DIGITS[.DECIMALS], with at most nine integer digits
// (leading zeros aside) and six decimals, "-" only where negative_allowed,
// as the nearest double: its micro-units N below 10^15 are an exact double,
// so one division by 10^6 rounds it correctly. Or why not.
struct decimal_number {
  double value = 0;
  fixed_point_fault fault = fixed_point_fault::none;
};
decimal_number plain_decimal(std::string_view text, bool negative_allowed);

// A level in dBc as --max-loop-spur takes it, into level: "", or what is
// wrong with it, named as what (no newline).
std::string level_fault(std::string_view what, std::string_view text, double& level);

// The spur options as read: the phase width (0 for none), the loop
// bandwidth and the limit on the in-loop spur where given; or the message
// of the first that is wrong, in the sweep's words (no newline).
// With them the alias options: the number of harmonics (0 for none), the
// DAC's harmonic level and the limit on the aliases' offset where given.
struct spur_choice {
  std::int32_t phase_bits = 0;
  std::optional<double> loop_bw_hz;
  std::optional<double> max_loop_spur;
  std::int32_t harmonics = 0;
  std::optional<double> harmonic_dbc;
  std::optional<double> min_alias_offset_hz;
  std::string error;
};

// The alias options' texts, where given.
struct alias_option_texts {
  std::optional<std::string_view> harmonics, harmonic_dbc, min_alias_offset;
};

// --phase-bits P (1 to 32), --loop-bw HZ (above 0, needs a phase width or
// harmonics, one bandwidth serving both) and --max-loop-spur DBC (needs the
// nearest rule, a phase width and a loop bandwidth); --harmonics M (2 to
// 64), --harmonic-dbc L (-200 < L < 0, two decimals; needs a loop
// bandwidth and harmonics) and --min-alias-offset HZ (0 or more; needs
// harmonics and the nearest rule): each its text where given, the sweep's
// options, which the page's fields are read by too. The messages name the
// options as names says: the sweep's by default; the sweep gives "--nearest
// or --hop" for the nearest rule, which both take the limits, and Python
// its parameters.
struct spur_option_names {
  std::string_view phase_bits = "--phase-bits", loop_bw = "--loop-bw",
                   max_loop_spur = "--max-loop-spur", harmonics = "--harmonics",
                   harmonic_dbc = "--harmonic-dbc", min_alias_offset = "--min-alias-offset",
                   nearest = "--nearest";
};
// Another option that a loop bandwidth serves (the sweep's --settle): its
// name for the message of a bandwidth that serves nothing, and whether it
// was given, which makes a bandwidth alone right.
struct other_bandwidth_use {
  std::string_view name;
  bool given = false;
};
spur_choice spur_options_of(std::optional<std::string_view> phase_bits,
                            std::optional<std::string_view> loop_bw,
                            std::optional<std::string_view> max_loop_spur, bool nearest,
                            const alias_option_texts& aliases = {},
                            const spur_option_names& names = {},
                            const other_bandwidth_use& other_use = {});

} // namespace synthplan

#endif
