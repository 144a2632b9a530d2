#include "rows/formats/c_table.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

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
                          bool r1_rows) {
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
  text.append("static const struct ").append(type).append(" ").append(name).append("[] = {\n");
  return text;
}

std::string c_table_end(std::string_view name) {
  std::string text = "};\n#define ";
  text.append(count_of(name)).append(" (sizeof ").append(name);
  text.append(" / sizeof ").append(name).append("[0])\n\n#endif\n");
  return text;
}

std::string c_name_fault(std::string_view name) {
  const bool identifier = !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
                          std::all_of(name.begin(), name.end(), [](char c) {
                            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                   (c >= '0' && c <= '9') || c == '_';
                          });
  // C99's keywords, and those C11, C17 and C23 added.
  constexpr std::string_view keywords[] = {
      "auto",       "break",      "case",           "char",
      "const",      "continue",   "default",        "do",
      "double",     "else",       "enum",           "extern",
      "float",      "for",        "goto",           "if",
      "inline",     "int",        "long",           "register",
      "restrict",   "return",     "short",          "signed",
      "sizeof",     "static",     "struct",         "switch",
      "typedef",    "union",      "unsigned",       "void",
      "volatile",   "while",      "_Bool",          "_Complex",
      "_Imaginary", "_Alignas",   "_Alignof",       "_Atomic",
      "_Generic",   "_Noreturn",  "_Static_assert", "_Thread_local",
      "alignas",    "alignof",    "bool",           "constexpr",
      "false",      "nullptr",    "static_assert",  "thread_local",
      "true",       "typeof",     "typeof_unqual",  "_BitInt",
      "_Decimal32", "_Decimal64", "_Decimal128",
  };
  if (!identifier ||
      std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords)) {
    return "is not a C identifier, or is a keyword";
  }
  const auto starts = [&](std::string_view start) { return name.substr(0, start.size()) == start; };
  const auto ends = [&](std::string_view end) {
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
  };
  // At file scope, every name that starts with an underscore is the
  // implementation's.
  if (starts("_")) {
    return "is reserved in C (it starts with an underscore)";
  }
  // What <stdint.h> defines, and the names C and POSIX keep for it:
  // int*_t and uint*_t (and any *_t), INT*_ and UINT*_ limits and
  // constants, and its other limits.
  constexpr std::string_view limits[] = {"SIZE_",   "PTRDIFF_", "SIG_ATOMIC_", "WCHAR_",  "WINT_",
                                         "INTPTR_", "UINTPTR_", "INTMAX_",     "UINTMAX_"};
  const bool limit = (starts("INT") || starts("UINT") ||
                      std::any_of(std::begin(limits), std::end(limits),
                                  [&](std::string_view l) { return starts(l); })) &&
                     (ends("_MAX") || ends("_MIN") || ends("_WIDTH") || ends("_C"));
  if (ends("_t") || limit) {
    return "is a name that <stdint.h> defines or reserves";
  }
  // The header's own: its row type and macros, and every table's count.
  if (starts("SYNTHPLAN_") || name == "synthplan_row" || name == "synthplan_r1_row" ||
      ends("_COUNT")) {
    return "is a name the header itself uses (SYNTHPLAN_..., synthplan_row, synthplan_r1_row, "
           "..._COUNT)";
  }
  // A hop table's macros and array: NAME_R1, NAME_NDIV and NAME_ftw.
  if (ends("_R1") || ends("_NDIV") || ends("_ftw")) {
    return "is a name a hop table uses (..._R1, ..._NDIV, ..._ftw)";
  }
  return {};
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
