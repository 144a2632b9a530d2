#ifndef SYNTHPLAN_ROWS_FORMATS_LOAD_COLUMNS_HPP
#define SYNTHPLAN_ROWS_FORMATS_LOAD_COLUMNS_HPP

// The columns a board's layout adds after every other: each register's
// word for the row's r1, ndiv and ftw, as 0x and ceil(bits / 4)
// hexadecimal digits, then writes: the registers whose word differs from
// the row before's (every register on a sequence's first row), and every
// latch register after them where any is written, in write order, joined
// by ';'. JSON Lines has the same keys, the words as strings and writes
// an array.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rows/kernels/board_layout.hpp"

namespace synthplan {

// The most the columns take: each register's name (in JSON), word and
// punctuation, and writes naming every register; and room past them for
// the copies of fixed size that make them (a name's room).
inline constexpr int load_columns_max =
    static_cast<int>(layout_registers_max * (register_name_max + 24) + 12 +
                     layout_registers_max * (register_name_max + 3) + register_name_max + 32);

// "// COMMAND\n": the first line of a $readmemh file, the command shown as
// a C table's comment shows it.
std::string hex_file_start(const std::vector<std::string_view>& command);

// The registers a C table writes once, a bit each: those whose fields
// hold none of the values it varies (varies: a bit at each varied
// load_value's index) and that are no latch, which every step writes.
std::uint32_t c_once_registers(const board_layout& layout, std::uint32_t varies);

class load_columns {
public:
  // writes: whether the rows are steps, which the writes column tells
  // (not a search's ranks); json: JSON Lines rather than CSV.
  load_columns(const board_layout& layout, bool writes, bool json);

  // ",pll_ref,pll_n,dds,writes", the CSV header's part.
  std::string header() const;

  // What one sequence of rows keeps from one row to the next: the words
  // before and the dividers they were packed for, and the writes column
  // of the last set of registers written, which a band's rows repeat.
  // A register's column as written: its start, digits and quote.
  static constexpr std::size_t column_room = register_name_max + 32;
  struct memo {
    bool first = true;
    std::int32_t r1 = 0, ndiv = 0;
    std::uint64_t words[layout_registers_max] = {};
    // The columns of the registers that hold no ftw, which stay while r1
    // and ndiv do.
    char columns[layout_registers_max][column_room] = {};
    std::size_t column_size[layout_registers_max] = {};
    // The writes columns of the last two sets of registers written (a
    // band's rows mostly step between the DDS's word alone and none).
    struct writes_column {
      std::uint32_t written = 0; // the registers whose words changed, a bit each
      bool made = false;
      std::size_t size = 0;
      char text[layout_registers_max * (register_name_max + 3) + 12] = {};
    };
    writes_column writes[2];
    std::size_t writes_last = 0; // the one used last
  };

  // Whether r1, ndiv and ftw fit every field and the layout's limits.
  bool fits(std::int32_t r1, std::int32_t ndiv, std::int64_t ftw) const {
    return r1 >= r1_.low && r1 <= r1_.high && ndiv >= ndiv_.low && ndiv <= ndiv_.high &&
           ftw >= ftw_.low && ftw <= ftw_.high;
  }

  // The columns at out, which is where the row's newline (CSV) or closing
  // brace (JSON) was, and that ending after them; or nullptr, writing
  // nothing, where a value does not fit (misfit_of says which). last
  // becomes this row's words.
  char* write(char* out, std::int32_t r1, std::int32_t ndiv, std::int64_t ftw, memo& last) const;

  // Register reg's word alone, as ceil(bits / 4) hexadecimal digits and a
  // newline (a line of a $readmemh file), or nullptr where a value does
  // not fit.
  char* write_hex(char* out, std::size_t reg, std::int32_t r1, std::int32_t ndiv,
                  std::int64_t ftw) const;

  // The words before a sequence's first row, where the row before it is
  // known (a thread's chunk after another's).
  void begin_after(std::int32_t r1, std::int32_t ndiv, std::int64_t ftw, memo& last) const;

  // C tables, whose registers written once (once, a bit each) are left
  // out of the rows.
  // "{{0x00, 0x0e, 0x19}, {...}}": each register's bytes in the order they
  // are sent, but once's; or nullptr where a value does not fit.
  char* write_c_bytes(char* out, std::int32_t r1, std::int32_t ndiv, std::int64_t ftw,
                      std::uint32_t once) const;

  // The types of a table NAME's load words, under a comment that says
  // what a step writes: struct NAME_load (the registers of a row, but
  // once's), and where any is written once struct NAME_load_once and its
  // object NAME_load_once, packed for r1, ndiv and ftw (which those
  // registers do not vary by).
  std::string c_types(std::string_view name, std::uint32_t once, std::int32_t r1, std::int32_t ndiv,
                      std::int64_t ftw) const;

  const board_layout& layout() const { return layout_; }

private:
  // A field that places r1, ndiv or ftw: value + offset, floor-shifted,
  // masked and placed.
  struct placed {
    std::int32_t value; // load_value's index
    std::int64_t offset;
    std::int32_t shift, at;
    std::uint64_t mask;
  };
  static constexpr std::size_t start_room = register_name_max + 8;
  struct reg_columns {
    std::size_t first_field, last_field; // of fields_
    std::uint64_t constant_bits;         // the constants' fields, placed
    std::int32_t digits;
    bool holds_ftw;
    // ",0x", or in JSON ",\"NAME\":\"0x", copied whole however short.
    char start[start_room];
    std::size_t start_size;
  };
  std::uint64_t word_of(const reg_columns& reg, std::int32_t r1, std::int32_t ndiv,
                        std::int64_t ftw) const;
  void words_of(std::int32_t r1, std::int32_t ndiv, std::int64_t ftw, std::uint64_t* words) const;
  // Register i's column for word at out, kept in last where it holds no
  // ftw; the column's end.
  char* column_of(char* out, std::size_t i, std::uint64_t word, memo& last) const;
  // The writes column of the registers whose words changed.
  void make_writes(std::uint32_t changed, memo::writes_column& column) const;

  board_layout layout_;
  bool writes_, json_;
  counter_range r1_, ndiv_, ftw_;
  std::vector<placed> fields_;
  std::vector<reg_columns> regs_;
};

} // namespace synthplan

#endif
