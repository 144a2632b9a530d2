#include "cli/report.hpp"

#include <cstring>
#include <iterator>

#include <synthplan/detail/decimal_digits.hpp>

namespace synthplan {

namespace {

char* append_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The report's numbers have no sign: board_check keeps a board's centre and
// width from being negative and its r1 from being below 1. Digits of the
// library's own, not std::to_chars, so the report needs no C++ runtime
// either and compiles to WebAssembly as it is.
char* append_number(char* out, std::int32_t value) {
  return detail::digits::put_decimal32(out, static_cast<std::uint32_t>(value));
}

std::size_t size_from(const report_line& line, const char* end) {
  return static_cast<std::size_t>(end - std::begin(line.text));
}

} // namespace

report_line header_line(const board& b) {
  report_line line;
  char* out = append_text(line.text, "dds center = ");
  out = append_number(out, b.ddscenter);
  out = append_text(out, " kHz, dds bw = ");
  out = append_number(out, b.ddsbw);
  out = append_text(out, " kHz, r1 = ");
  out = append_number(out, b.r1);
  out = append_text(out, "\n");
  line.size = size_from(line, out);
  return line;
}

report_line dds_line(const plan& p) {
  report_line line;
  char* out = append_text(line.text, "ddsout = ");
  out = write_fixed6(out, p.ddsout);
  out = append_text(out, " Hz\n");
  line.size = size_from(line, out);
  return line;
}

report_line pll_line(const plan& p) {
  report_line line;
  char* out = append_text(line.text, "pllout = ");
  out = write_fixed6(out, p.pllout);
  out = append_text(out, " Hz (desired = ");
  out = write_fixed6(out, static_cast<double>(p.desired));
  out = append_text(out, " Hz)\n");
  line.size = size_from(line, out);
  return line;
}

report_line no_plan_line(const board& b) {
  report_line line;
  char* out = append_text(line.text, "synthplan: ");
  out = write_no_plan_message(out, b);
  out = append_text(out, "\n");
  line.size = size_from(line, out);
  return line;
}

} // namespace synthplan
