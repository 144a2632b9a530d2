/*
 * Builds a C header holding plans as a constant array: c_table_start opens the include guard and
 * the array, write_c_row puts one initializer per plan into the caller's buffer, and c_table_end
 * closes both. Start and end need the same name, as the count macro refers to the array by it.
 */
#include "sweep/c_table.hpp"

#include <cstdint>

#include <synthplan/detail/decimal_digits.hpp>

namespace synthplan {

namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.,:=+/@%").find(c) != std::string_view::npos;
}

// Changes ASCII letters only, whatever the locale: "rows_1" becomes "ROWS_1".
std::string upper_case(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

} // namespace

std::string c_table_start(const std::vector<std::string_view>& command, std::string_view name) {
  std::string text = "/*";
  for (const std::string_view word : command) {
    text += ' ';
    for (const char c : word) {
      text += plain(c) ? c : '?';
    }
  }
  const std::string guard = upper_case(name) + "_H";
  text.append(" */\n#ifndef ").append(guard).append("\n#define ").append(guard).append("\n");
  text += "\n"
          "#include <stdint.h>\n"
          "\n"
          "/* The row type, defined once for any number of tables. */\n"
          "#ifndef SYNTHPLAN_ROW_DEFINED\n"
          "#define SYNTHPLAN_ROW_DEFINED\n"
          "struct synthplan_row {\n"
          "  int32_t desired_hz;\n"
          "  int32_t ndiv;\n"
          "  uint32_t ftw;\n"
          "};\n"
          "#endif\n"
          "\n";
  text.append("static const struct synthplan_row ").append(name).append("[] = {\n");
  return text;
}

// For the name "rows" the macro is ROWS_COUNT, as (sizeof rows / sizeof rows[0]); the last #endif
// closes the include guard.
std::string c_table_end(std::string_view name) {
  std::string text = "};\n#define ";
  text.append(upper_case(name)).append("_COUNT (sizeof ").append(name);
  text.append(" / sizeof ").append(name).append("[0])\n\n#endif\n");
  return text;
}

char* write_c_row(char* out, const plan& p) {
  *out++ = ' ';
  *out++ = ' ';
  *out++ = '{';
  // Written as unsigned, so desired and ndiv must not be negative: -1 would come out as
  // 4294967295.
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(p.desired));
  *out++ = ',';
  *out++ = ' ';
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(p.ndiv));
  *out++ = ',';
  *out++ = ' ';
  // Every tuning word of the nominal synthesizer is below 2^31; another
  // board's may reach 2^32, which in C wants the unsigned suffix.
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(p.ftw));
  if (p.ftw > 0x7fffffff) {
    *out++ = 'u';
  }
  *out++ = '}';
  *out++ = ',';
  *out++ = '\n';
  return out;
}

} // namespace synthplan
