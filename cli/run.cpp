/*
 * Turns an optional argument into report lines and an exit status. The shorter overloads fill in
 * the nominal board and the ordinary rule, then hand over to the longest, which does the work.
 * Text leaves through the caller's sinks, and a failed write to out ends the run with 1.
 */
#include "cli/run.hpp"

#include "cli/parse_desired.hpp"
#include "cli/read_note.hpp"
#include "cli/report.hpp"

#include <string>

#include <synthplan/plan.hpp>

namespace synthplan {

namespace {

bool write_line(sink to, const report_line& line) { return to.write(to.stream, line.view()); }

} // namespace

int run(std::optional<std::string_view> argument, sink out, sink err) {
  return run(argument, nominal_board, out, err);
}

int run(std::optional<std::string_view> argument, const board& b, sink out, sink err) {
  return run(argument, b, plan_rule::ordinary, out, err);
}

int run(std::optional<std::string_view> argument, const board& b, plan_rule rule, sink out,
        sink err) {
  // An absent argument equals no string, so it passes both tests and takes the default frequency.
  if (argument == "--help") {
    return out.write(out.stream, synthplan_usage) ? 0 : 1;
  }
  if (argument == "--version") {
    return out.write(out.stream, "synthplan " SYNTHPLAN_VERSION "\n") ? 0 : 1;
  }
  const std::int32_t desired = argument ? parse_desired(*argument) : default_desired;
  if (desired < 0) {
    return 1;
  }
  // The header goes out before the plan is worked out.
  if (!write_line(out, header_line(b))) {
    return 1;
  }
  const std::optional<plan> p = make_plan(b, desired, rule);
  if (!p) {
    // The message, and what was read from an argument that held more than
    // its digits.
    const report_line line = no_plan_line(b);
    const std::string note = argument ? read_note(*argument, desired) : std::string();
    // The line's own newline is cut off so that the note lands before it. The result goes
    // unchecked because the status is 1 either way.
    err.write(err.stream,
              std::string(line.view().substr(0, line.size - 1)).append(note).append("\n"));
    return 1;
  }
  // Stops at the first failed write, so the PLL line is not tried after a failed DDS line.
  return write_line(out, dds_line(*p)) && write_line(out, pll_line(*p)) ? 0 : 1;
}

} // namespace synthplan
