#include "cli/run.hpp"

#include "cli/parse_desired.hpp"
#include "cli/report.hpp"

#include <cstring>

#include <synthplan/plan.hpp>

namespace synthplan {

namespace {

bool write_line(sink to, const report_line& line) { return to.write(to.stream, line.view()); }

// "synthplan: no plan exists below 462813 Hz", in one write and with no
// allocation, as the page's module has none.
bool write_no_plan(sink to) {
  constexpr std::string_view program = "synthplan: ";
  constexpr std::size_t size = program.size() + sizeof no_plan_message; // its NUL makes room for \n
  char text[size];
  std::memcpy(text, program.data(), program.size());
  std::memcpy(text + program.size(), no_plan_message, sizeof no_plan_message - 1);
  text[size - 1] = '\n';
  return to.write(to.stream, {text, size});
}

} // namespace

int run(std::optional<std::string_view> argument, sink out, sink err) {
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
  if (!write_line(out, header_line())) {
    return 1;
  }
  const std::optional<plan> p = make_plan(desired);
  if (!p) {
    write_no_plan(err);
    return 1;
  }
  return write_line(out, dds_line(*p)) && write_line(out, pll_line(*p)) ? 0 : 1;
}

} // namespace synthplan
