#ifndef SYNTHPLAN_CLI_REPORT_HPP
#define SYNTHPLAN_CLI_REPORT_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <synthplan/plan.hpp>

namespace synthplan {

// One line of the report, newline included, in a buffer of its own.
struct report_line {
  char text[2 * fixed6_max + 64];
  std::size_t size;

  std::string_view view() const { return {text, size}; }
};

// "dds center = 10700 kHz, dds bw = 110 kHz, r1 = 23", or the same with the
// centre, width and r1 of a board that passes board_check.
report_line header_line(const board& b = nominal_board);
// "ddsout = 10720339.361578 Hz"
report_line dds_line(const plan& p);
// "pllout = 55000001.942010 Hz (desired = 55000002.000000 Hz)"
report_line pll_line(const plan& p);
// "synthplan: no plan exists below 462813 Hz", the line on standard error,
// or the same with the lowest frequency with a plan on a board that passes
// board_check.
report_line no_plan_line(const board& b = nominal_board);

} // namespace synthplan

#endif
