#ifndef SYNTHPLAN_TESTS_CSV_ROWS_HPP
#define SYNTHPLAN_TESTS_CSV_ROWS_HPP

// What synthplan-sweep writes for a list of frequencies: the header, then
// each plan's row; and the pieces of such rows. For the tests of the
// sweep, which link its library.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <synthplan/plan.hpp>

#include "rows/formats/csv_row.hpp"

namespace synthplan::testing {

inline std::string csv_rows(const std::vector<std::int32_t>& desired) {
  std::string rows(csv_header);
  for (const std::int32_t d : desired) {
    char row[csv_row_max];
    rows.append(row, write_csv_row(row, *make_plan(d)));
  }
  return rows;
}

// The desired frequencies of a band: from, from + step, ... up to to.
inline std::vector<std::int32_t> band_of(std::int64_t from, std::int64_t to, std::int64_t step) {
  std::vector<std::int32_t> desired;
  for (std::int64_t d = from; d <= to; d += step) {
    desired.push_back(static_cast<std::int32_t>(d));
  }
  return desired;
}

// Plan p's CSV row on board b, newline included, as the sweep writes it,
// with the in_band column where band says.
inline std::string board_csv_row(const board& b, const plan& p, bool band) {
  char row[csv_row_max];
  std::string text(row, is_nominal(b) ? write_csv_row(row, p) : write_board_csv_row(row, p));
  if (band) {
    text.insert(text.size() - 1, in_band(b, p) ? ",1" : ",0");
  }
  return text;
}

// A table's lines, without their newlines.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The fields of one CSV line.
inline std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at <= line.size();) {
    const std::size_t end = std::min(line.find(',', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

} // namespace synthplan::testing

#endif
