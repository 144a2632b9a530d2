#include "cli/run.hpp"

#include "cli/parse_desired.hpp"
#include "cli/report.hpp"

#include <cstring>

#include <synthplan/detail/decimal_digits.hpp>
#include <synthplan/plan.hpp>

namespace synthplan {

namespace {

bool write_line(sink to, const report_line& line) { return to.write(to.stream, line.view()); }

char* append_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// "synthplan: no plan exists below 462813 Hz", or the lowest frequency of
// the board planned for, in one write and with no allocation.
bool write_no_plan(sink to, std::int32_t lowest) {
  constexpr std::string_view start = "synthplan: no plan exists below ";
  static_assert(start.substr(11) == std::string_view(no_plan_message).substr(0, start.size() - 11),
                "the library's words");
  char text[start.size() + 10 + 4];
  char* out = append_text(text, start);
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(lowest));
  out = append_text(out, " Hz\n");
  return to.write(to.stream, {text, static_cast<std::size_t>(out - text)});
}

} // namespace

int run(std::optional<std::string_view> argument, sink out, sink err) {
  return run(argument, nominal_board, out, err);
}

int run(std::optional<std::string_view> argument, const board& b, sink out, sink err) {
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
  const std::optional<plan> p = make_plan(b, desired);
  if (!p) {
    write_no_plan(err, lowest_desired_of(b));
    return 1;
  }
  return write_line(out, dds_line(*p)) && write_line(out, pll_line(*p)) ? 0 : 1;
}

} // namespace synthplan
