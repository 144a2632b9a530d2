#include <charconv>

#include "plan/plan.hpp"

namespace synthplan {

char* write_fixed6(char* out, double value) {
  // std::to_chars with a precision is exact and ignores the locale, unlike
  // the C library's printf on some platforms.
  return std::to_chars(out, out + fixed6_max, value, std::chars_format::fixed, 6).ptr;
}

} // namespace synthplan
