#include "cli/report.hpp"

#include <charconv>
#include <cstring>
#include <iterator>

namespace synthplan {

namespace {

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* put(char* out, std::int32_t value) {
  // Room for any 32-bit value: a sign and ten digits.
  return std::to_chars(out, out + 11, value).ptr;
}

std::size_t size_from(const report_line& line, const char* end) {
  return static_cast<std::size_t>(end - std::begin(line.text));
}

} // namespace

report_line header_line() {
  report_line line;
  char* out = put(line.text, "dds center = ");
  out = put(out, ddscenter);
  out = put(out, " kHz, dds bw = ");
  out = put(out, ddsbw);
  out = put(out, " kHz, r1 = ");
  out = put(out, r1);
  out = put(out, "\n");
  line.size = size_from(line, out);
  return line;
}

report_line dds_line(const plan& p) {
  report_line line;
  char* out = put(line.text, "ddsout = ");
  out = write_fixed6(out, p.ddsout);
  out = put(out, " Hz\n");
  line.size = size_from(line, out);
  return line;
}

report_line pll_line(const plan& p) {
  report_line line;
  char* out = put(line.text, "pllout = ");
  out = write_fixed6(out, p.pllout);
  out = put(out, " Hz (desired = ");
  out = write_fixed6(out, static_cast<double>(p.desired));
  out = put(out, " Hz)\n");
  line.size = size_from(line, out);
  return line;
}

} // namespace synthplan
