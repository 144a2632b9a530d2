#include "rows/formats/json_row.hpp"

#include <cstring>
#include <string_view>

#include "rows/text/columns.hpp"

namespace synthplan {

char* write_json_row(char* out, const char* csv, const char* csv_end, bool with_in_band) {
  return write_json_row(out, csv, csv_end, row_columns{with_in_band, true, false, false});
}

char* write_json_row(char* out, const char* csv, const char* csv_end, const row_columns& columns) {
  // The numbers are written as the CSV writes them: plain digits, a sign
  // and six or two decimals, each a valid JSON number ("-0.000000"
  // included); an empty field, a spur there is none of, is null.
  constexpr const std::string_view* keys = column_names;
  constexpr std::size_t in_band_field = in_band_column;
  constexpr std::size_t relock_field = first_settle_column + 2;
  // The field's column, the next that the rows hold.
  const auto column_from = [&columns](std::size_t i) {
    while (i < column_count && !columns.holds(i)) {
      ++i;
    }
    return i;
  };
  *out++ = '{';
  std::size_t field = 0; // a column
  const char* start = csv;
  for (const char* at = csv; at < csv_end; ++at) {
    if (*at != ',' && *at != '\n') {
      continue;
    }
    field = column_from(field);
    if (field != 0) {
      *out++ = ',';
    }
    *out++ = '"';
    std::memcpy(out, keys[field].data(), keys[field].size());
    out += keys[field].size();
    *out++ = '"';
    *out++ = ':';
    const std::string_view value(start, static_cast<std::size_t>(at - start));
    // in_band and relock are true or false; relock, as the settling's
    // other fields, null on the first row.
    const bool flag = field == in_band_field || (field == relock_field && !value.empty());
    const std::string_view text = flag            ? (value == "1" ? "true" : "false")
                                  : value.empty() ? "null"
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
