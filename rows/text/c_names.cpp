#include "rows/text/c_names.hpp"

#include <algorithm>
#include <iterator>

namespace synthplan {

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
  // A table's load words written once: NAME_load_once.
  if (ends("_load_once")) {
    return "is a name a table of load words uses (..._load_once)";
  }
  return {};
}

} // namespace synthplan
