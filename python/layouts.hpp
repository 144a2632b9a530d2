#ifndef SYNTHPLAN_PYTHON_LAYOUTS_HPP
#define SYNTHPLAN_PYTHON_LAYOUTS_HPP

// The package's board layouts: read by the rows' one reader, and the words
// and bytes of its registers for plans and for arrays of rows, in the
// reader's and the sweep's words.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include <synthplan/board.hpp>

#include "rows/kernels/board_layout.hpp"

namespace synthplan::python {

namespace py = pybind11;

// The layout of a JSON text, or ValueError in the reader's words.
board_layout read_layout_text(const std::string& text);

// What a layout is, as a tuple of plain values: equal layouts, equal keys.
py::tuple layout_key(const board_layout& layout);

// The registers' names in write order.
py::tuple layout_names(const board_layout& layout);

// Each register's word for (r1, ndiv, ftw), as ints, or ValueError in the
// sweep's words where a value does not fit (desired names the plan).
py::list layout_words(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                      std::int64_t ftw, std::int64_t desired);

// The same as bytes in the order they are sent.
py::list layout_bytes(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                      std::int64_t ftw, std::int64_t desired);

// Every row's words into words (rows x registers, uint64) from the rows'
// r1 (one value, or one a row), ndiv, ftw and desired (for the message);
// ValueError at the first row that does not fit.
void layout_columns(const board_layout& layout, const py::array& r1, const py::array& ndiv,
                    const py::array& ftw, const py::array& desired,
                    py::array_t<std::uint64_t> words);

// The search (r1_low, r1_high, ndiv_low, ndiv_high) a rule takes on board
// b under layout, from the one asked for (r1_low 0 for none); None where
// it takes none; ValueError where no divider fits.
py::object layout_search(const board& b, const board_layout& layout, bool choosing,
                         std::int32_t r1_low, std::int32_t r1_high, std::int32_t ndiv_low,
                         std::int32_t ndiv_high);

} // namespace synthplan::python

#endif
