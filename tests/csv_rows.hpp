#ifndef SYNTHPLAN_TESTS_CSV_ROWS_HPP
#define SYNTHPLAN_TESTS_CSV_ROWS_HPP

// What synthplan-sweep writes for a list of frequencies: the header, then
// each plan's row. For the tests of the sweep, which link its library.
#include <cstdint>
#include <string>
#include <vector>

#include <synthplan/plan.hpp>

#include "sweep/csv_row.hpp"

namespace synthplan::testing {

inline std::string csv_rows(const std::vector<std::int32_t>& desired) {
  std::string rows(csv_header);
  for (const std::int32_t d : desired) {
    char row[csv_row_max];
    rows.append(row, write_csv_row(row, *make_plan(d)));
  }
  return rows;
}

} // namespace synthplan::testing

#endif
