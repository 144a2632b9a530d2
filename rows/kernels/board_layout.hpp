#ifndef SYNTHPLAN_ROWS_KERNELS_BOARD_LAYOUT_HPP
#define SYNTHPLAN_ROWS_KERNELS_BOARD_LAYOUT_HPP

// A board's registers as a layout file describes them: the library's load
// records with the storage they point into, the names the tables give
// them, and the counters' own ranges; and what a plan's values must be to
// fit every field.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <synthplan/load.hpp>

namespace synthplan {

// The most registers a layout has, and the longest name one takes, so
// that a row's words have a bound.
inline constexpr std::size_t layout_registers_max = 16;
inline constexpr std::size_t register_name_max = 32;

struct layout_register {
  std::string name;
  std::int32_t bits = 8;
  bool lsb_first = false;
  bool latch = false;
  std::vector<load_field> fields;

  // The library's record, pointing into fields.
  load_register record() const { return {fields.data(), fields.size(), bits, lsb_first, latch}; }
  // Whether a field places value (r1, ndiv or ftw).
  bool holds(load_value value) const;
};

// A counter's range, both ends included.
struct counter_range {
  std::int64_t low, high;
};

struct board_layout {
  std::vector<layout_register> registers;              // in write order, each checked
  std::optional<counter_range> r1_limits, ndiv_limits; // the layout's "limits"
};

// The values of value that every field of it takes (wrapping fields take
// any) within the layout's limits where it gives them: an empty range
// (low > high) where none fits.
counter_range fitting_range(const board_layout& layout, load_value value);

// Where a plan's value does not fit: the register and its field (field is
// none where the value passes the layout's limits instead), the value's
// kind and the value.
struct load_misfit {
  std::size_t reg;
  std::optional<std::size_t> field;
  load_value value;
  std::int64_t given;
};

// The first value of r1, ndiv and ftw, in the layout's order, that does
// not fit, or none where every register packs.
std::optional<load_misfit> misfit_of(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                                     std::uint32_t ftw);

// "ndiv 70000 of the plan for 55000002 Hz does not fit registers[1].fields[0]
// (pll_n: 13 bits, shifted right by 3)", or "... is outside the layout's
// limits.ndiv, 56 to 65535".
std::string misfit_text(const board_layout& layout, const load_misfit& misfit,
                        std::int64_t desired_hz);

// "r1", "ndiv" or "ftw".
const char* load_value_name(load_value value);

// Every register's word for r1, ndiv and ftw into words (room for
// layout_registers_max), or false where one does not fit or r1 or ndiv
// passes the layout's limits.
bool pack_words(const board_layout& layout, std::int32_t r1, std::int32_t ndiv, std::uint32_t ftw,
                std::uint64_t* words);

// Every register's word for the plan of desired_hz at (r1, ndiv, ftw)
// into words, or the message of why not (misfit_text's, or a word outside
// 32 bits): "" where they pack.
std::string words_or_message(const board_layout& layout, std::int32_t r1, std::int32_t ndiv,
                             std::int64_t ftw, std::int64_t desired_hz, std::uint64_t* words);

} // namespace synthplan

#endif
