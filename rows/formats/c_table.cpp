#include "rows/formats/c_table.hpp"

#include <cstdint>

#include <synthplan/detail/decimal_digits.hpp>

namespace synthplan {

namespace {

bool plain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-_.,:=+/@%").find(c) != std::string_view::npos;
}

// The table's include guard and count: the default table's as they always
// were; any other keeps its name's case, under a prefix that no accepted
// name has, so that two different names never share a macro.
std::string guard_of(std::string_view name) {
  return name == default_table_name ? std::string("SYNTHPLAN_ROWS_H")
                                    : "SYNTHPLAN_TABLE_" + std::string(name) + "_H";
}

std::string count_of(std::string_view name) {
  return name == default_table_name ? std::string("SYNTHPLAN_ROWS_COUNT")
                                    : std::string(name) + "_COUNT";
}

} // namespace

std::string c_command_comment(const std::vector<std::string_view>& command) {
  std::string text = "/*";
  for (const std::string_view word : command) {
    text += ' ';
    for (const char c : word) {
      text += plain(c) ? c : '?';
    }
  }
  return text + " */\n";
}

std::string c_table_start(const std::vector<std::string_view>& command, std::string_view name,
                          bool r1_rows, std::string_view load_types, bool loaded_rows) {
  std::string text = c_command_comment(command);
  const std::string guard = guard_of(name);
  text.append("#ifndef ").append(guard).append("\n#define ").append(guard).append("\n");
  text += "\n"
          "#include <stdint.h>\n"
          "\n";
  // The rows of a search name their reference divider: a type of their
  // own, so tables of either kind can be included together.
  const std::string_view type = r1_rows ? "synthplan_r1_row" : "synthplan_row";
  const std::string_view type_guard =
      r1_rows ? "SYNTHPLAN_R1_ROW_DEFINED" : "SYNTHPLAN_ROW_DEFINED";
  text += r1_rows ? "/* The row type of a table whose r1 varies, defined once for any number of "
                    "tables. */\n"
                  : "/* The row type, defined once for any number of tables. */\n";
  text.append("#ifndef ").append(type_guard).append("\n#define ").append(type_guard);
  text.append("\nstruct ").append(type).append(" {\n  int32_t desired_hz;\n");
  if (r1_rows) {
    text += "  int32_t r1;\n";
  }
  text += "  int32_t ndiv;\n"
          "  uint32_t ftw;\n"
          "};\n"
          "#endif\n"
          "\n";
  text.append(load_types);
  if (loaded_rows) {
    // The table's own row type: its plan, then its load words.
    const std::string loaded = std::string(name) + "_load_row";
    text.append("struct ").append(loaded).append(" {\n  int32_t desired_hz;\n");
    text += r1_rows ? "  int32_t r1;\n" : "";
    text.append("  int32_t ndiv;\n  uint32_t ftw;\n  struct ")
        .append(name)
        .append("_load load;\n};\n");
    text.append("\nstatic const struct ")
        .append(loaded)
        .append(" ")
        .append(name)
        .append("[] = {\n");
    return text;
  }
  if (!load_types.empty()) {
    text += "\n";
  }
  text.append("static const struct ").append(type).append(" ").append(name).append("[] = {\n");
  return text;
}

std::string c_table_end(std::string_view name) {
  std::string text = "};\n#define ";
  text.append(count_of(name)).append(" (sizeof ").append(name);
  text.append(" / sizeof ").append(name).append("[0])\n\n#endif\n");
  return text;
}

namespace {

// "  {desired, " of a row.
char* c_row_start(char* out, const plan& p) {
  *out++ = ' ';
  *out++ = ' ';
  *out++ = '{';
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(p.desired));
  *out++ = ',';
  *out++ = ' ';
  return out;
}

// "ndiv, ftw},\n" of a row.
char* c_row_end(char* out, const plan& p) {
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

} // namespace

char* write_c_row(char* out, const plan& p) { return c_row_end(c_row_start(out, p), p); }

char* write_c_r1_row(char* out, std::int32_t r1, const plan& p) {
  out = c_row_start(out, p);
  out = detail::digits::put_decimal32(out, static_cast<std::uint32_t>(r1));
  *out++ = ',';
  *out++ = ' ';
  return c_row_end(out, p);
}

} // namespace synthplan
