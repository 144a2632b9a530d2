#include "cli/run.hpp"

#include "cli/parse_desired.hpp"
#include "cli/report.hpp"
#include "plan/plan.hpp"

namespace synthplan {

namespace {

bool put(sink to, const report_line& line) { return to.write(to.stream, line.view()); }

} // namespace

int run(std::optional<std::string_view> argument, sink out, sink err) {
  const std::int32_t desired = argument ? parse_desired(*argument) : default_desired;
  if (desired < 0) {
    return 1;
  }
  // The header goes out before the plan is worked out.
  if (!put(out, header_line())) {
    return 1;
  }
  const std::optional<plan> p = make_plan(desired);
  if (!p) {
    static_assert(lowest_desired == 462'813, "the message names the lowest frequency with a plan");
    err.write(err.stream, "synthplan: no plan exists below 462813 Hz\n");
    return 1;
  }
  return put(out, dds_line(*p)) && put(out, pll_line(*p)) ? 0 : 1;
}

} // namespace synthplan
