#include "rows/json_row.hpp"

#include <cstring>
#include <string_view>

#include "rows/columns.hpp"

namespace synthplan {

char* write_json_row(char* out, const char* csv, const char* csv_end, bool with_in_band) {
  // The numbers are written as the CSV writes them: plain digits, a sign
  // and six or two decimals, each a valid JSON number ("-0.000000"
  // included); an empty field, a spur there is none of, is null.
  constexpr const std::string_view* keys = column_names;
  constexpr std::size_t in_band_field = in_band_column;
  *out++ = '{';
  std::size_t field = 0;
  const char* start = csv;
  for (const char* at = csv; at < csv_end; ++at) {
    if (*at != ',' && *at != '\n') {
      continue;
    }
    if (field == in_band_field && !with_in_band) {
      ++field; // no such column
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
    const std::string_view text = field == in_band_field ? (value == "1" ? "true" : "false")
                                  : value.empty()        ? "null"
                                                         : value;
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
