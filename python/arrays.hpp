#ifndef SYNTHPLAN_PYTHON_ARRAYS_HPP
#define SYNTHPLAN_PYTHON_ARRAYS_HPP

// The package's arrays of rows: each row's layout, made from one list of
// its fields, and the loops that fill them from the library's plans. A
// layout is packed as numpy lays out a structured dtype without alignment,
// its fields named as the tables' columns; the package's dtypes are read
// from here.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <synthplan/hop.hpp>
#include <synthplan/plan.hpp>
#include <synthplan/search.hpp>

#include "rows/formats/settle_columns.hpp"
#include "rows/kernels/band_plans.hpp"
#include "rows/options/settle_options.hpp"
#include "rows/options/spur_options.hpp"
#include "rows/text/columns.hpp"

namespace synthplan::python {

namespace py = pybind11;

// A field of a row: its name, numpy's format, its size, and where it
// starts, just after the field before.
struct row_field {
  std::string_view name;
  const char* format;
  std::size_t size;
  std::size_t offset = 0;
};

// fields, each placed after the one before.
template <std::size_t N>
constexpr std::array<row_field, N> laid_out(std::array<row_field, N> fields) {
  std::size_t at = 0;
  for (row_field& field : fields) {
    field.offset = at;
    at += field.size;
  }
  return fields;
}

// A plan's row, synthplan.sweep's ROW_DTYPE: the CSV's columns, and
// in_band. Its offsets are constants, so that each field is written by its
// own store: a loop over the fields, through pointers, took a row 18 ns
// against 5.
enum plan_field : std::size_t { desired_hz, ndiv, ftw, ddsout_hz, pllout_hz, error_hz, in_band };
inline constexpr std::array<row_field, 7> plan_fields = laid_out<7>({{
    {column_names[0], "<i4", 4},
    {column_names[1], "<i4", 4},
    {column_names[2], "<i8", 8},
    {column_names[3], "<f8", 8},
    {column_names[4], "<f8", 8},
    {column_names[5], "<f8", 8},
    {column_names[in_band_column], "?", 1},
}});
inline constexpr std::size_t plan_row_size =
    plan_fields[in_band].offset + plan_fields[in_band].size;

// The rows that hold more than a plan: the plan's fields with others among
// them, laid out field by field as they are added.
struct row_layout {
  std::vector<row_field> fields;
  std::size_t size = 0;

  void add(std::string_view name, const char* format, std::size_t bytes) {
    fields.push_back({name, format, bytes, size});
    size += bytes;
  }
  // The plan's fields from first on.
  void add_plan_fields(std::size_t first) {
    for (std::size_t i = first; i < plan_fields.size(); ++i) {
      add(plan_fields[i].name, plan_fields[i].format, plan_fields[i].size);
    }
  }
  // Where the field named name starts; it is one of the layout's.
  std::size_t offset_of(std::string_view name) const;
};

// The fields' (name, format) pairs, as numpy's dtype takes them.
py::list dtype_fields(const row_field* fields, std::size_t count);
inline py::list dtype_fields(const row_layout& layout) {
  return dtype_fields(layout.fields.data(), layout.fields.size());
}

// A search's rows: desired_hz, rank (the ranked ones alone), r1, then the
// plan's other fields.
const row_layout& searched_rows();
const row_layout& ranked_rows();

// A hop table's rows: desired_microhertz (int64) in place of desired_hz,
// the plan's other fields, step_error_hz, and with settling (settled)
// settle_us, overshoot_hz and relock (bool).
row_layout hop_rows_layout(bool settled = false);

// What a sweep's rows hold beside the plan: the spur and alias fields and
// the settling's.
struct row_options {
  spur_choice spurs;
  settle_choice settle;
};

// The rows of a sweep with spur, alias or settling columns: the plan's
// fields, then the four spur fields where a phase width is given,
// alias_harmonic and alias_offset_hz where harmonics are, loop_alias_dbc
// with a level, and settle_us, overshoot_hz and relock (bool) with a
// tolerance.
row_layout spur_rows(const row_options& options);

// Plan p's row on board b at at, in the plan's layout.
void put_plan_row(char* at, const board& b, const plan& p);

// The rows of out, an array of count rows of row_bytes each in C order,
// or ValueError where it is not.
char* rows_of(py::array& out, std::size_t row_bytes, std::size_t count);

// Fills rows (the plan's layout) with the plans of desired[0, count) under
// rule r, on threads with the GIL released, a band (values one step
// apart) as plan_band carries it; between two blocks the calling thread
// looks for a signal (Ctrl-C), whose exception it raises.
// signal_after_first_block (0: none) is the tests' way to interrupt at a
// known point: that signal is raised once the first block is made.
void fill_plan_rows(const board& b, const rule& r, const std::int32_t* desired, std::size_t count,
                    char* rows, unsigned threads, int signal_after_first_block);

// Fills rows (spur_rows(options)) with the plans of desired under r and
// their spur, alias and settling fields, as the sweep's columns have them
// (the first row's settling NaN, NaN and false).
void fill_spur_rows(const board& b, const row_options& options, const rule& r,
                    const std::int32_t* desired, std::size_t count, char* rows);

// search_plan(b, desired, s) with the GIL released, made in parts of
// search_part_settings where it weighs more, and between two parts a look
// for a signal, whose exception is raised. signal_after_first_part (0:
// none) is the tests' way to interrupt at a known point: that signal is
// raised once the first part is made. Nothing for what search_plan
// refuses.
std::optional<choice> search_plan_or_signal(const board& b, std::int32_t desired, const search& s,
                                            int signal_after_first_part = 0);

// search_plans(b, desired, s, out, k) and make_hop_table(b, s, desired,
// count, head, words) the same way, a signal looked for between parts.
std::size_t search_plans_or_signal(const board& b, std::int32_t desired, const search& s,
                                   choice* out, std::size_t k, int signal_after_first_part = 0);
hop_status hop_table_or_signal(const board& b, const search* s, const std::int64_t* desired,
                               std::size_t count, hop& head, std::uint32_t* words,
                               int signal_after_first_part = 0);

// Fills rows (searched_rows()) with the search's choices of desired: a
// search of many settings a row each row in parts, as
// search_plan_or_signal makes it.
void fill_search_rows(const board& b, const search& s, const std::int32_t* desired,
                      std::size_t count, char* rows, int signal_after_first_part = 0);

// The ranked choices at rows (ranked_rows()), their ranks from 1.
void put_ranked_rows(char* rows, const board& b, const choice* ranked, std::size_t count);

// Fills rows (hop_rows_layout()) with the hop table head and words make of
// the values (microhertz): the exact errors and steps as their six
// decimals give them.
// With loop, the layout's settling fields too, each step's from the row
// before (the first row's NaN, NaN and false).
void fill_hop_rows(const board& b, const hop& head, const std::vector<std::int64_t>& values,
                   const std::vector<std::uint32_t>& words, char* rows,
                   const std::optional<settle_loop>& loop = std::nullopt);

} // namespace synthplan::python

#endif
