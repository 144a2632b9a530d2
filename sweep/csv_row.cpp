/*
 * Formats one plan as a CSV line straight into the caller's buffer, each step returning where the
 * next one writes.
 */
#include "sweep/csv_row.hpp"

#include <charconv>
#include <cstdint>

namespace synthplan {

namespace {

char* write_integer(char* out, std::int64_t value) {
  // Twenty characters fit any 64-bit value, "-9223372036854775808" included, so the conversion
  // cannot run out of room.
  return std::to_chars(out, out + 20, value).ptr;
}

} // namespace

char* write_csv_row(char* out, const plan& p) {
  out = write_integer(out, p.desired);
  *out++ = ',';
  out = write_integer(out, p.ndiv);
  *out++ = ',';
  out = write_integer(out, p.ftw);
  *out++ = ',';
  out = write_fixed6(out, p.ddsout);
  *out++ = ',';
  out = write_fixed6(out, p.pllout);
  *out++ = ',';
  out = write_fixed6(out, p.pllout - static_cast<double>(p.desired));
  *out++ = '\n';
  return out;
}

} // namespace synthplan
