#include "sweep/c_table.hpp"

#include <cstdint>

#include <synthplan/detail/decimal_digits.hpp>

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
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(p.desired));
  *out++ = ',';
  *out++ = ' ';
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(p.ndiv));
  *out++ = ',';
  *out++ = ' ';
  // Every tuning word of a plan is below 2^31, so it needs no suffix.
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(p.ftw));
  *out++ = '}';
  *out++ = ',';
  *out++ = '\n';
  return out;
}

} // namespace synthplan
