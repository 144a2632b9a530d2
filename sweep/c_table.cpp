#include "sweep/c_table.hpp"

#include <charconv>
#include <cstdint>

namespace synthplan {

namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.,:=+/@%").find(c) != std::string_view::npos;
}

} // namespace

std::string c_table_start(const std::vector<std::string_view>& command) {
  std::string text = "/*";
  for (const std::string_view word : command) {
    text += ' ';
    for (const char c : word) {
      text += plain(c) ? c : '?';
    }
  }
  text += " */\n"
          "#ifndef SYNTHPLAN_ROWS_H\n"
          "#define SYNTHPLAN_ROWS_H\n"
          "\n"
          "#include <stdint.h>\n"
          "\n"
          "static const struct synthplan_row {\n"
          "  int32_t desired_hz;\n"
          "  int32_t ndiv;\n"
          "  uint32_t ftw;\n"
          "} synthplan_rows[] = {\n";
  return text;
}

char* write_c_row(char* out, const plan& p) {
  *out++ = ' ';
  *out++ = ' ';
  *out++ = '{';
  out = std::to_chars(out, out + 11, p.desired).ptr;
  *out++ = ',';
  *out++ = ' ';
  out = std::to_chars(out, out + 11, p.ndiv).ptr;
  *out++ = ',';
  *out++ = ' ';
  // Every tuning word of a plan is below 2^31, so it needs no suffix.
  out = std::to_chars(out, out + 20, p.ftw).ptr;
  *out++ = '}';
  *out++ = ',';
  *out++ = '\n';
  return out;
}

} // namespace synthplan
