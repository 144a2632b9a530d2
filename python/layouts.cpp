/*
 * Gives Python a board layout's names, a key of its values, its registers' words and bytes, and
 * the search it allows. A text becomes a board_layout once, and the other functions take that
 * layout and keep nothing between calls. The code they call reports a failure as a message in its
 * result, which is raised here as ValueError. Words for one plan and for arrays of rows go through
 * the same words_or_raise, so both fail in the same words.
 */
#include "layouts.hpp"

#include <optional>

#include <synthplan/load.hpp>

#include "rows/options/layout_bounds.hpp"
#include "rows/options/layout_reader.hpp"

namespace synthplan::python {

board_layout read_layout_text(const std::string& text) {
  layout_reading read = read_layout(text);
  if (!read.layout) {
    throw py::value_error(read.error);
  }
  return std::move(*read.layout);
}

// Inner lists are turned into tuples, since a list anywhere inside would make the key unhashable.
// A field left out here cannot tell two layouts apart, so one added to a register or its fields
// belongs here too.
py::tuple layout_key(const board_layout& layout) {
  py::list registers;
  for (const layout_register& reg : layout.registers) {
    py::list fields;
    for (const load_field& f : reg.fields) {
      fields.append(py::make_tuple(static_cast<int>(f.value), f.constant, f.offset, f.shift, f.at,
                                   f.bits, f.wrap));
    }
    registers.append(
        py::make_tuple(reg.name, reg.bits, reg.lsb_first, reg.latch, py::tuple(fields)));
  }
  // An absent range becomes None, which equals no (low, high) pair.
  const auto limits = [](const std::optional<counter_range>& r) -> py::object {
    return r ? py::object(py::make_tuple(r->low, r->high)) : py::none();
  };
  return py::make_tuple(py::tuple(registers), limits(layout.r1_limits), limits(layout.ndiv_limits));
}

py::tuple layout_names(const board_layout& layout) {
  py::list names;
  for (const layout_register& reg : layout.registers) {
    names.append(reg.name);
  }
  return py::tuple(names);
}

namespace {

// The words of (r1, ndiv, ftw), or ValueError in the sweep's words.
void words_or_raise(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                    std::int64_t ftw, std::int64_t desired, std::uint64_t* words) {
  // An empty message means that the words are filled in; callers read them only after this
  // returns.
  const std::string message = words_or_message(layout, r1, ndiv, ftw, desired, words);
  if (!message.empty()) {
    throw py::value_error(message);
  }
}

} // namespace

py::list layout_words(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                      std::int64_t ftw, std::int64_t desired) {
  // Needs a layout of at most layout_registers_max registers; only the first registers.size()
  // words are read.
  std::uint64_t words[layout_registers_max];
  words_or_raise(layout, r1, ndiv, ftw, desired, words);
  py::list out;
  for (std::size_t i = 0; i < layout.registers.size(); ++i) {
    out.append(py::int_(words[i]));
  }
  return out;
}

py::list layout_bytes(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                      std::int64_t ftw, std::int64_t desired) {
  std::uint64_t words[layout_registers_max];
  words_or_raise(layout, r1, ndiv, ftw, desired, words);
  py::list out;
  for (std::size_t i = 0; i < layout.registers.size(); ++i) {
    std::uint8_t bytes[load_bytes_max];
    const std::size_t count =
        load_bytes(layout.registers[i].record(), words[i], bytes, sizeof bytes);
    // The count is passed because a register's bytes may hold zeros, at which a plain C string
    // would end.
    out.append(py::bytes(reinterpret_cast<const char*>(bytes), count));
  }
  return out;
}

void layout_columns(const board_layout& layout, const py::array& r1, const py::array& ndiv,
                    const py::array& ftw, const py::array& desired,
                    py::array_t<std::uint64_t> words) {
  // Each input becomes contiguous and of the type read below, so that data()[i] is row i whatever
  // the caller's strides.
  const auto r1s = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>::ensure(r1);
  const auto ndivs =
      py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>::ensure(ndiv);
  const auto ftws =
      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(ftw);
  const auto wanted =
      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(desired);
  const auto rows = static_cast<std::size_t>(ndivs.size());
  const std::size_t count = layout.registers.size();
  // For 3 rows and 2 registers, words must be 3 x 2 and r1 hold 1 or 3 values. The loop's reads
  // and writes are unchecked and rest on this test.
  if (ftws.size() != ndivs.size() || wanted.size() != ndivs.size() ||
      (r1s.size() != 1 && r1s.size() != ndivs.size()) || words.ndim() != 2 ||
      static_cast<std::size_t>(words.shape(0)) != rows ||
      static_cast<std::size_t>(words.shape(1)) != count) {
    throw py::value_error("the rows' fields and the words' array differ in size");
  }
  auto out = words.mutable_unchecked<2>();
  for (std::size_t i = 0; i < rows; ++i) {
    const auto at = static_cast<py::ssize_t>(i);
    // A row is made whole before it is copied out: one that fails leaves its own row of words
    // untouched, with the rows before it already written.
    std::uint64_t row[layout_registers_max];
    words_or_raise(layout, r1s.data()[r1s.size() == 1 ? 0 : at], ndivs.data()[at], ftws.data()[at],
                   wanted.data()[at], row);
    for (std::size_t r = 0; r < count; ++r) {
      out(at, static_cast<py::ssize_t>(r)) = row[r];
    }
  }
}

py::object layout_search(const board& b, const board_layout& layout, bool choosing,
                         std::int32_t r1_low, std::int32_t r1_high, std::int32_t ndiv_low,
                         std::int32_t ndiv_high) {
  std::optional<search> asked;
  // With r1_low 0 the other three bounds are ignored.
  if (r1_low != 0) {
    asked = search{r1_low, r1_high, ndiv_low, ndiv_high};
  }
  const layout_bound bound = bound_by_layout(b, layout, asked, choosing);
  // Looked at before searched, so that None means no search is taken and not that no divider fits.
  if (!bound.error.empty()) {
    throw py::value_error(bound.error);
  }
  if (!bound.searched) {
    return py::none();
  }
  return py::make_tuple(bound.searched->r1_low, bound.searched->r1_high, bound.searched->ndiv_low,
                        bound.searched->ndiv_high);
}

} // namespace synthplan::python
