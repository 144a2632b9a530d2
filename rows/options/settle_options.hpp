#ifndef SYNTHPLAN_ROWS_OPTIONS_SETTLE_OPTIONS_HPP
#define SYNTHPLAN_ROWS_OPTIONS_SETTLE_OPTIONS_HPP

// The settling's options as the sweep takes them (--settle HZ and
// --phase-margin DEG) and the Python package its parameters: the tolerance
// a step settles to and the loop's phase margin, each read from its text.
#include <optional>
#include <string>
#include <string_view>

namespace synthplan {

// What the messages call the options: the sweep's names by default.
struct settle_option_names {
  std::string_view settle = "--settle", phase_margin = "--phase-margin", loop_bw = "--loop-bw";
};

// The tolerance (none where --settle is not given) and the margin, or the
// first fault in the options' words.
struct settle_choice {
  std::optional<double> tolerance_hz;
  double phase_margin_deg = 45;
  std::string error;
};

// --settle HZ (above 0, up to 6 decimals and 10 whole digits), which needs
// a loop bandwidth (loop_bw_given), and --phase-margin DEG (20 to 80, up
// to 2 decimals), which needs --settle.
settle_choice settle_options_of(std::optional<std::string_view> settle,
                                std::optional<std::string_view> phase_margin, bool loop_bw_given,
                                const settle_option_names& names = {});

} // namespace synthplan

#endif
