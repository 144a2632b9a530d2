#include "sweep/json_row.hpp"

#include <cstring>
#include <string_view>

namespace synthplan {

char* write_json_row(char* out, const char* csv, const char* csv_end) {
  // The numbers are written as the CSV writes them: plain digits, a sign
  // and six decimals, each a valid JSON number ("-0.000000" included).
  constexpr std::string_view keys[] = {"desired_hz", "ndiv",     "ftw",    "ddsout_hz",
                                       "pllout_hz",  "error_hz", "in_band"};
  *out++ = '{';
  std::size_t field = 0;
  const char* start = csv;
  for (const char* at = csv; at < csv_end; ++at) {
    if (*at != ',' && *at != '\n') {
      continue;
    }
    if (field != 0) {
      *out++ = ',';
    }
    *out++ = '"';
    std::memcpy(out, keys[field].data(), keys[field].size());
    out += keys[field].size();
    *out++ = '"';
    *out++ = ':';
    const std::string_view value(start, static_cast<std::size_t>(at - start));
    const std::string_view text = field == 6 ? (value == "1" ? "true" : "false") : value;
    std::memcpy(out, text.data(), text.size());
    out += text.size();
    ++field;
    start = at + 1;
  }
  *out++ = '}';
  *out++ = '\n';
  return out;
}

} // namespace synthplan
