/*
 * Packs a row's r1, ndiv and ftw into the word of each register of a board's layout, and writes
 * the words as hexadecimal columns, $readmemh lines or C initializers. The constructor turns the
 * layout into merged constant bits and a flat list of placed fields, from which word_of builds
 * every word. word_of checks nothing itself, so the row writers call fits first and return nullptr
 * on a misfit. What carries over between rows lives in the caller's memo: a sequence's rows go
 * through write in order with one memo, either fresh or prepared by begin_after.
 */
#include "rows/formats/load_columns.hpp"

#include <cstring>

#include "rows/formats/c_table.hpp"

namespace synthplan {

namespace {

// The narrowest range of an int32 value: what fitting_range allows of it.
counter_range clamped(counter_range range, std::int64_t low, std::int64_t high) {
  // Intersects the two ranges: -5 to 100 against 1 to 65535 gives 1 to 100. Ranges that do not
  // meet come out with low above high, and then fits accepts no value.
  return {range.low < low ? low : range.low, range.high > high ? high : range.high};
}

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The two hexadecimal digits of each byte.
struct hex_pairs {
  // Byte value b has its digits at 2 * b and 2 * b + 1: 0x3a is 58, so '3' is at 116 and 'a' at
  // 117.
  char digits[512] = {};
  constexpr hex_pairs() {
    constexpr char hex[] = "0123456789abcdef";
    for (int i = 0; i < 256; ++i) {
      digits[2 * i] = hex[i >> 4];
      digits[2 * i + 1] = hex[i & 15];
    }
  }
};
constexpr hex_pairs pairs;

// word as count hexadecimal digits, from the last a byte at a time.
char* put_hex(char* out, std::uint64_t word, std::int32_t count) {
  // Filling from the right keeps leading zeros and drops bits above count digits. With 0xabc and
  // count 3, the loop puts "bc" in the last two places and leaves 0xa for the odd digit.
  char* at = out + count;
  for (; at - out >= 2; word >>= 8) {
    at -= 2;
    std::memcpy(at, pairs.digits + 2 * (word & 0xff), 2);
  }
  // One place is left when count is odd; the second character of a pair is the low digit.
  if (at > out) {
    *--at = pairs.digits[2 * (word & 15) + 1];
  }
  return out + count;
}

} // namespace

std::string hex_file_start(const std::vector<std::string_view>& command) {
  // "/* COMMAND */\n" as "// COMMAND\n": no character of it ends a line.
  const std::string comment = c_command_comment(command);
  return "//" + comment.substr(2, comment.size() - 6) + "\n";
}

load_columns::load_columns(const board_layout& layout, bool writes, bool json)
    : layout_(layout), writes_(writes), json_(json),
      r1_(clamped(fitting_range(layout, load_value::r1), 1, 65535)),
      ndiv_(clamped(fitting_range(layout, load_value::ndiv), 1, 2147483647)),
      ftw_(clamped(fitting_range(layout, load_value::ftw), 0, 4294967295)) {
  for (const layout_register& reg : layout_.registers) {
    // Digits round up, so 14 bits take 4 and 24 bits take 6. The empty start is zero-filled, which
    // gives column_of's fixed-size copy defined characters past the text. last_field is set once
    // the fields are placed.
    reg_columns columns{
        fields_.size(), 0, 0, (reg.bits + 3) / 4, reg.holds(load_value::ftw), {}, 0};
    // The JSON start leaves the word's quote open for column_of to close. It adds 7 characters to
    // the name, within the 8 that start_room allows.
    const std::string start = json_ ? ",\"" + reg.name + "\":\"0x" : std::string(",0x");
    std::memcpy(columns.start, start.data(), start.size());
    columns.start_size = start.size();
    for (const load_field& f : reg.fields) {
      // Shifting a 64-bit value by 64 is undefined, so a full-width field gets its mask
      // separately; 8 bits give 0xff.
      const std::uint64_t mask =
          f.bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << f.bits) - 1;
      if (f.value == load_value::constant) {
        columns.constant_bits |= *load_field_bits(f, 0, 0, 0) << f.at; // the reader checked it
      } else {
        fields_.push_back({static_cast<std::int32_t>(f.value), f.offset, f.shift, f.at, mask});
      }
    }
    // A register's fields lie together in fields_, from first_field up to but not including
    // last_field; the two are equal where it has constants alone.
    columns.last_field = fields_.size();
    regs_.push_back(std::move(columns));
  }
}

std::uint32_t c_once_registers(const board_layout& layout, std::uint32_t varies) {
  std::uint32_t once = 0;
  for (std::size_t i = 0; i < layout.registers.size(); ++i) {
    const layout_register& reg = layout.registers[i];
    // Starting from latch keeps a latch register out of the result even when all its fields are
    // constant, since its bytes must be sent again at every step.
    bool varied = reg.latch;
    for (const load_field& f : reg.fields) {
      varied = varied || (varies >> static_cast<int>(f.value) & 1) != 0;
    }
    once |= static_cast<std::uint32_t>(!varied) << i;
  }
  return once;
}

namespace {

// "{0x.., 0x..}": a register's bytes in the order they are sent.
char* put_c_bytes(char* out, const layout_register& reg, std::uint64_t word) {
  std::uint8_t bytes[load_bytes_max];
  const std::size_t count = load_bytes(reg.record(), word, bytes, sizeof bytes);
  *out++ = '{';
  for (std::size_t k = 0; k < count; ++k) {
    out = put(out, k == 0 ? "0x" : ", 0x");
    out = put_hex(out, bytes[k], 2);
  }
  *out++ = '}';
  return out;
}

} // namespace

char* load_columns::write_c_bytes(char* out, std::int32_t r1, std::int32_t ndiv, std::int64_t ftw,
                                  std::uint32_t once) const {
  if (!fits(r1, ndiv, ftw)) {
    return nullptr;
  }
  *out++ = '{';
  // A flag rather than i == 0 decides the separator, because the first registers may be left out
  // as written once.
  bool first = true;
  for (std::size_t i = 0; i < regs_.size(); ++i) {
    if ((once >> i & 1) == 0) {
      out = put(out, first ? "" : ", ");
      out = put_c_bytes(out, layout_.registers[i], word_of(regs_[i], r1, ndiv, ftw));
      first = false;
    }
  }
  *out++ = '}';
  return out;
}

std::string load_columns::c_types(std::string_view name, std::uint32_t once, std::int32_t r1,
                                  std::int32_t ndiv, std::int64_t ftw) const {
  const std::string n(name);
  std::string stepped, latched, written_once;
  for (std::size_t i = 0; i < layout_.registers.size(); ++i) {
    const layout_register& reg = layout_.registers[i];
    // once is tested before latch, so each register lands in exactly one list and the comment
    // agrees with the structs below.
    std::string& list = (once >> i & 1) != 0 ? written_once : reg.latch ? latched : stepped;
    list.append(list.empty() ? "" : ", ").append(reg.name);
  }
  std::string text = "/* " + n + "'s load words: each register's bytes in the order they are sent";
  if (!stepped.empty()) {
    text += ". A step writes " +
            (stepped.find(',') == std::string::npos ? stepped + " where its"
                                                    : "each of " + stepped + " where their") +
            " bytes differ from the row before's";
    if (!latched.empty()) {
      text += ", then " + latched;
    }
  } else if (!latched.empty()) {
    text += ". A step writes " + latched;
  }
  if (!written_once.empty()) {
    text += "; " + written_once + " the same on every row, written once from " + n + "_load_once";
  }
  text += ". */";
  // Wrapped at 80 columns, each line after the first under " * ".
  std::string wrapped;
  std::size_t line = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Searching from at + 1 steps over the space that begins each piece after the first. A piece
    // therefore brings its own space, and " *" followed by " word" needs none added.
    const std::size_t space = text.find(' ', at + 1);
    const std::size_t end = space == std::string::npos ? text.size() : space;
    if (line + (end - at) > 80 && line > 3) {
      wrapped += "\n *";
      line = 2;
    }
    wrapped.append(text, at, end - at);
    line += end - at;
    at = end;
  }
  text = wrapped + "\n";
  // Members follow the layout's register order, the same order in which write_c_bytes and the
  // object below emit initializers; C matches the two by position. Sizes round up to whole bytes,
  // so 14 bits take 2.
  const auto members = [&](bool of_once) {
    std::string body;
    for (std::size_t i = 0; i < layout_.registers.size(); ++i) {
      const layout_register& reg = layout_.registers[i];
      if (((once >> i & 1) != 0) == of_once) {
        body += "  uint8_t " + reg.name + "[" + std::to_string((reg.bits + 7) / 8) + "];\n";
      }
    }
    return body;
  };
  const std::string in_rows = members(false);
  // Standard C has no empty struct, so none is declared when every register is written once.
  if (!in_rows.empty()) {
    text += "struct " + n + "_load {\n" + in_rows + "};\n";
  }
  if (!written_once.empty()) {
    text += "struct " + n + "_load_once {\n" + members(true) + "};\n";
    text += "static const struct " + n + "_load_once " + n + "_load_once = {";
    bool first = true;
    for (std::size_t i = 0; i < regs_.size(); ++i) {
      if ((once >> i & 1) != 0) {
        // Eight bytes take 48 characters: 32 for the bytes, 14 for the separators and 2 for the
        // braces.
        char bytes[64];
        text += first ? "" : ", ";
        text.append(bytes,
                    put_c_bytes(bytes, layout_.registers[i], word_of(regs_[i], r1, ndiv, ftw)));
        first = false;
      }
    }
    text += "};\n";
  }
  return text;
}

std::string load_columns::header() const {
  std::string text;
  for (const layout_register& reg : layout_.registers) {
    text.append(",").append(reg.name);
  }
  if (writes_) {
    text.append(",writes");
  }
  return text;
}

inline std::uint64_t load_columns::word_of(const reg_columns& reg, std::int32_t r1,
                                           std::int32_t ndiv, std::int64_t ftw) const {
  // Every value fits (fits() said so), so a field is its bits: value +
  // offset, floor-shifted (the sum is not below 0 unless the field wraps),
  // its low bits kept.
  const std::int64_t values[] = {0, r1, ndiv, ftw};
  std::uint64_t word = reg.constant_bits;
  // values is indexed by the field's load_value, so its order must follow that enumeration. As an
  // example, value 100, offset -1, shift 2, an 8-bit mask and at 8 give 99, then 24, then 0x1800
  // in the word.
  for (std::size_t j = reg.first_field; j < reg.last_field; ++j) {
    const placed& f = fields_[j];
    const std::int64_t sum = values[f.value] + f.offset;
    // Negative sums are shifted through a non-negative number, which rounds down without shifting
    // a negative: -5 by 1 gives -(4 >> 1) - 1 = -3. The mask then cuts the sign bits, so -1 in 8
    // bits is 255.
    const std::int64_t shifted = sum >= 0 ? sum >> f.shift : -((-(sum + 1)) >> f.shift) - 1;
    word |= (static_cast<std::uint64_t>(shifted) & f.mask) << f.at;
  }
  return word;
}

void load_columns::words_of(std::int32_t r1, std::int32_t ndiv, std::int64_t ftw,
                            std::uint64_t* words) const {
  for (std::size_t i = 0; i < regs_.size(); ++i) {
    words[i] = word_of(regs_[i], r1, ndiv, ftw);
  }
}

inline char* load_columns::column_of(char* out, std::size_t i, std::uint64_t word,
                                     memo& last) const {
  const reg_columns& reg = regs_[i];
  // The whole room copied, the start's size taken: a copy of fixed size
  // is a few moves, and the row has room past its end.
  char* const start = out;
  std::memcpy(out, reg.start, start_room);
  out = put_hex(out + reg.start_size, word, reg.digits);
  if (json_) {
    *out++ = '"';
  }
  // The copy is of fixed size and may take characters past the column's end; column_size says how
  // many count. Registers with ftw are left out because their column can change on every row.
  if (!reg.holds_ftw) {
    std::memcpy(last.columns[i], start, column_room);
    last.column_size[i] = static_cast<std::size_t>(out - start);
  }
  return out;
}

char* load_columns::write_hex(char* out, std::size_t reg, std::int32_t r1, std::int32_t ndiv,
                              std::int64_t ftw) const {
  if (!fits(r1, ndiv, ftw)) {
    return nullptr;
  }
  out = put_hex(out, word_of(regs_[reg], r1, ndiv, ftw), regs_[reg].digits);
  *out++ = '\n';
  return out;
}

void load_columns::begin_after(std::int32_t r1, std::int32_t ndiv, std::int64_t ftw,
                               memo& last) const {
  // On a misfit the memo stays as it was, so a fresh one still treats the next row as a sequence's
  // first.
  if (fits(r1, ndiv, ftw)) {
    words_of(r1, ndiv, ftw, last.words);
    // The text written here is thrown away; the call is for the columns it stores in last. Without
    // them, a next row with the same dividers would copy empty columns.
    char room[column_room * 2];
    for (std::size_t i = 0; i < regs_.size(); ++i) {
      column_of(room, i, last.words[i], last);
    }
    last.first = false;
    last.r1 = r1;
    last.ndiv = ndiv;
  }
}

void load_columns::make_writes(std::uint32_t changed, memo::writes_column& column) const {
  char* out = column.text;
  out = put(out, json_ ? ",\"writes\":[" : ",");
  bool any = false;
  const auto name = [&](std::size_t i) {
    if (any) {
      *out++ = json_ ? ',' : ';';
    }
    any = true;
    if (json_) {
      *out++ = '"';
    }
    out = put(out, layout_.registers[i].name);
    if (json_) {
      *out++ = '"';
    }
  };
  const std::size_t count = layout_.registers.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Latches wait for the second pass, whatever their place in the layout, so that the names
    // stand in write order.
    if (!layout_.registers[i].latch && (changed >> i & 1) != 0) {
      name(i);
    }
  }
  // A latch register is written after the others, where any is written
  // (itself included, where its own word changes).
  if (changed != 0) {
    for (std::size_t i = 0; i < count; ++i) {
      if (layout_.registers[i].latch) {
        name(i);
      }
    }
  }
  if (json_) {
    *out++ = ']';
  }
  column.size = static_cast<std::size_t>(out - column.text);
  column.written = changed;
  column.made = true;
}

char* load_columns::write(char* out, std::int32_t r1, std::int32_t ndiv, std::int64_t ftw,
                          memo& last) const {
  if (!fits(r1, ndiv, ftw)) {
    return nullptr;
  }
  // A register that holds no ftw keeps its word, and its column, while
  // r1 and ndiv stay.
  const bool same_dividers = !last.first && r1 == last.r1 && ndiv == last.ndiv;
  std::uint32_t changed = 0;
  // Held in locals: the row's character writes may alias the members.
  const reg_columns* const regs = regs_.data();
  const std::size_t count = regs_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const reg_columns& reg = regs[i];
    // Skipping leaves this register's bit in changed at 0, which is right because its word cannot
    // have changed, and last.words still holds it.
    if (same_dividers && !reg.holds_ftw) {
      std::memcpy(out, last.columns[i], column_room); // whole: the row has room past its end
      out += last.column_size[i];
      continue;
    }
    const std::uint64_t word = word_of(reg, r1, ndiv, ftw);
    changed |= static_cast<std::uint32_t>(last.first || word != last.words[i]) << i;
    last.words[i] = word;
    out = column_of(out, i, word, last);
  }
  // Cleared after the loop, since every register of a first row must see it set to count as
  // changed.
  last.first = false;
  last.r1 = r1;
  last.ndiv = ndiv;
  if (writes_) {
    std::size_t slot = last.writes_last;
    // made is needed beside written because 0 is also a real set, that of a row which changes no
    // word.
    if (!last.writes[slot].made || last.writes[slot].written != changed) {
      // The other slot is tried next and, if it does not match either, overwritten, so the set
      // used last survives. Rows that alternate between two sets build each text once.
      slot = 1 - slot;
      if (!last.writes[slot].made || last.writes[slot].written != changed) {
        make_writes(changed, last.writes[slot]);
      }
      last.writes_last = slot;
    }
    const memo::writes_column& column = last.writes[slot];
    constexpr std::size_t short_writes = 32; // most steps' writes, copied whole
    // The copy may run past the column's text, but out advances by size alone, so what follows
    // overwrites the excess.
    if (column.size <= short_writes) {
      std::memcpy(out, column.text, short_writes);
    } else {
      std::memcpy(out, column.text, column.size);
    }
    out += column.size;
  }
  if (json_) {
    *out++ = '}';
  }
  *out++ = '\n';
  return out;
}

} // namespace synthplan
