/*
 * Turns a layout's JSON text into a board_layout in two passes, stopping at the first fault.
 * strict_reader builds the JSON tree from the parser's events and catches syntax errors and
 * repeated keys; layout_checker then walks that tree from the registers down to their fields and
 * on to the limits, filling the result as it goes. Both carry paths such as registers[1].fields[0]
 * along, so that a message can say where it applies. A fault travels as a false, null or empty
 * return while its text waits in the error member, and read_layout drops a partly filled layout.
 */
#include "rows/options/layout_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "rows/text/c_names.hpp"
#include "rows/text/columns.hpp"
#include "rows/text/quote.hpp"

namespace synthplan {

namespace {

using json = nlohmann::json;

// A SAX reader that builds the document as nlohmann's own does, but
// refuses a key given twice in one object (the library keeps the last),
// naming where; nothing is thrown, so the page's module, built without
// exceptions, reads layouts as the sweep does.
class strict_reader final : public nlohmann::json_sax<json> {
public:
  json root;
  std::string error;

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
  bool string(string_t& v) override { return put(json(std::move(v))); }
  bool binary(binary_t&) override { return false; } // not in JSON's text
  bool start_object(std::size_t) override { return open(json::object()); }
  // The parser reports a key before its value, and only inside an object, so stack_ has that
  // object on top here. The path in the message is the object's, not the key's.
  bool key(string_t& k) override {
    if (stack_.back().value->contains(k)) {
      error = path() + ": " + synthplan::quoted(k) + " is given twice";
      return false;
    }
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ...",
    // without the library's tag.
    const std::string_view what = ex.what();
    const std::size_t tag = what.find("] ");
    error = "not JSON: " + std::string(tag == std::string_view::npos ? what : what.substr(tag + 2));
    return false;
  }

private:
  // An open object or array. The pointer aims into its parent's storage, which stays put while the
  // child is open: a parent grows only when it is on top of the stack again.
  struct level {
    json* value;
    std::string at; // its path
  };
  std::vector<level> stack_;
  // The last key read, used by place() for the next value. A nested object may overwrite it, since
  // that object's own slot was made before its keys arrive.
  std::string key_;

  std::string path() const {
    return stack_.empty() || stack_.back().at.empty() ? "layout" : stack_.back().at;
  }

  // Where a new value goes, and its path.
  std::pair<json*, std::string> place(json v) {
    if (stack_.empty()) {
      root = std::move(v);
      return {&root, {}};
    }
    level& top = stack_.back();
    if (top.value->is_array()) {
      top.value->push_back(std::move(v));
      return {&top.value->back(), top.at + "[" + std::to_string(top.value->size() - 1) + "]"};
    }
    json& slot = (*top.value)[key_];
    slot = std::move(v);
    return {&slot, top.at.empty() ? key_ : top.at + "." + key_};
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json v) {
    // place() must run before the push, as it looks at the top of the stack to find the parent.
    auto [at, path] = place(std::move(v));
    stack_.push_back({at, std::move(path)});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
};

// A value as a message shows it: its JSON, shortened past 40 characters,
// any byte that could move a terminal shown as synthplan::quoted() shows it.
std::string shown(const json& v) {
  const std::string text = v.dump();
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    return s.size() > 40 ? synthplan::quoted(s.substr(0, 40), true) : synthplan::quoted(s);
  }
  return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// The faults of one layout, each read with its path.
class layout_checker {
public:
  std::string error;

  // value's integer within low to high, or none with the fault told.
  std::optional<std::int64_t> integer(const json& v, const std::string& at, std::int64_t low,
                                      std::int64_t high) {
    // Stays empty for an unsigned number above the int64 maximum, which then gets the range
    // message rather than wrapping to a negative.
    std::optional<std::int64_t> n;
    // nlohmann counts unsigned numbers as integers too, so this test has to come first. A 40.0 is
    // a float to it and is refused.
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        n = static_cast<std::int64_t>(u);
      }
    } else if (v.is_number_integer()) {
      n = v.get<std::int64_t>();
    } else {
      return fail(at, shown(v) + " is not an integer");
    }
    if (!n || *n < low || *n > high) {
      return fail(at, shown(v) + " is not " + std::to_string(low) + " to " + std::to_string(high));
    }
    return n;
  }

  std::optional<bool> flag(const json& v, const std::string& at) {
    if (!v.is_boolean()) {
      return fail(at, shown(v) + " is not true or false");
    }
    return v.get<bool>();
  }

  // Whether object v (at at) has only the keys allowed, which what names.
  bool only(const json& v, const std::string& at, std::initializer_list<std::string_view> allowed,
            std::string_view what) {
    if (!v.is_object()) {
      fail(at, "not a JSON object");
      return false;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
        fail(at, "unknown key " + synthplan::quoted(it.key()) + " (" + std::string(what) + ")");
        return false;
      }
    }
    return true;
  }

  // Looks up a required key. The pointer returned is into the parsed tree, and null means the
  // fault is already recorded. Callers run only() first, so v is an object.
  const json* need(const json& v, const std::string& at, const char* key) {
    const auto it = v.find(key);
    if (it == v.end()) {
      fail(at, std::string("no \"") + key + "\"");
      return nullptr;
    }
    return &*it;
  }

  // Keeps the first fault and ignores later ones. Returning nullopt lets a function with an
  // optional result record the fault and leave in one statement.
  std::nullopt_t fail(const std::string& at, const std::string& fault) {
    if (error.empty()) {
      error = (at.empty() ? std::string("layout") : at) + ": " + fault;
    }
    return std::nullopt;
  }

  bool field(const json& v, const std::string& at, std::int32_t reg_bits, load_field& out) {
    if (!only(v, at, {"value", "offset", "shift", "at", "bits", "wrap"},
              "a field has value, offset, shift, at, bits and wrap")) {
      return false;
    }
    // Each lookup waits for the one before, so the missing key named is the first of value, at and
    // bits.
    const json* value = need(v, at, "value");
    const json* at_bit = value ? need(v, at, "at") : nullptr;
    const json* bits = at_bit ? need(v, at, "bits") : nullptr;
    if (bits == nullptr) {
      return false;
    }
    std::optional<std::int64_t> constant;
    if (value->is_string()) {
      const std::string& name = value->get_ref<const std::string&>();
      const load_value kinds[] = {load_value::r1, load_value::ndiv, load_value::ftw};
      const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                     [&](load_value k) { return name == load_value_name(k); });
      if (kind == std::end(kinds)) {
        fail(at + ".value", shown(*value) + " is not \"r1\", \"ndiv\", \"ftw\" or an integer");
        return false;
      }
      out.value = *kind;
    } else if (value->is_number_integer() && !value->is_number_unsigned() &&
               value->get<std::int64_t>() < 0) {
      fail(at + ".value", "the constant " + shown(*value) + " is below 0");
      return false;
    } else {
      constant = integer(*value, at + ".value", 0, std::numeric_limits<std::int64_t>::max());
      if (!constant) {
        return false;
      }
      out.value = load_value::constant;
      out.constant = *constant;
    }
    const auto small = [&](const char* key, std::int64_t low, std::int64_t high,
                           std::int64_t otherwise) -> std::optional<std::int64_t> {
      const auto it = v.find(key);
      return it == v.end() ? std::optional(otherwise) : integer(*it, at + "." + key, low, high);
    };
    const std::optional<std::int64_t> offset =
        small("offset", std::numeric_limits<std::int32_t>::min(),
              std::numeric_limits<std::int32_t>::max(), 0);
    const std::optional<std::int64_t> shift = offset ? small("shift", 0, 63, 0) : std::nullopt;
    const std::optional<std::int64_t> from =
        shift ? integer(*at_bit, at + ".at", 0, 63) : std::nullopt;
    const std::optional<std::int64_t> width =
        from ? integer(*bits, at + ".bits", 1, 64) : std::nullopt;
    // width is set only when offset, shift and from are too, as each was read on the condition of
    // the last. One test thus covers the dereferences below.
    if (!width) {
      return false;
    }
    out.offset = static_cast<std::int32_t>(*offset);
    out.shift = static_cast<std::int32_t>(*shift);
    out.at = static_cast<std::int32_t>(*from);
    out.bits = static_cast<std::int32_t>(*width);
    if (const auto wrap = v.find("wrap"); wrap != v.end()) {
      const std::optional<bool> w = flag(*wrap, at + ".wrap");
      if (!w) {
        return false;
      }
      out.wrap = *w;
    }
    // A field at 30 of 4 bits ends at 34 and so does not fit a 32-bit register. The sum is at most
    // 127.
    if (out.at + out.bits > reg_bits) {
      fail(at, "bits " + std::to_string(out.bits) + " from at " + std::to_string(out.at) +
                   " pass the register's " + std::to_string(reg_bits) + " bits");
      return false;
    }
    // A constant is the same in every plan, so its fit can be settled while reading. This has to
    // follow the assignments above, since the whole field is handed over to be judged.
    if (constant && !load_field_bits(out, 0, 0, 0)) {
      fail(at,
           "the constant " + std::to_string(*constant) +
               (out.offset != 0 ? " offset by " + std::to_string(out.offset) : std::string()) +
               (out.shift != 0 ? " shifted right by " + std::to_string(out.shift) : std::string()) +
               " does not fit " + std::to_string(out.bits) + " bits");
      return false;
    }
    return true;
  }

  // Reads one register into out. before holds the registers already accepted, and is used only to
  // refuse a repeated name.
  bool reg(const json& v, const std::string& at, const board_layout& before, layout_register& out) {
    if (!only(v, at, {"name", "bits", "first", "latch", "fields"},
              "a register has name, bits, first, latch and fields")) {
      return false;
    }
    const json* name = need(v, at, "name");
    const json* bits = name ? need(v, at, "bits") : nullptr;
    const json* fields = bits ? need(v, at, "fields") : nullptr;
    if (fields == nullptr || !name_of(*name, at + ".name", before, out.name)) {
      return false;
    }
    const std::optional<std::int64_t> width = integer(*bits, at + ".bits", 1, 64);
    if (!width) {
      return false;
    }
    out.bits = static_cast<std::int32_t>(*width);
    if (const auto first = v.find("first"); first != v.end()) {
      if (*first != "msb" && *first != "lsb") {
        fail(at + ".first", shown(*first) + " is not \"msb\" or \"lsb\"");
        return false;
      }
      out.lsb_first = *first == "lsb";
    }
    if (const auto latch = v.find("latch"); latch != v.end()) {
      const std::optional<bool> l = flag(*latch, at + ".latch");
      if (!l) {
        return false;
      }
      out.latch = *l;
    }
    if (!fields->is_array()) {
      fail(at + ".fields", "not an array");
      return false;
    }
    if (fields->empty()) {
      fail(at + ".fields", "a register of no field");
      return false;
    }
    std::uint64_t taken = 0;
    for (std::size_t i = 0; i < fields->size(); ++i) {
      const std::string field_at = at + ".fields[" + std::to_string(i) + "]";
      load_field f;
      if (!field((*fields)[i], field_at, out.bits, f)) {
        return false;
      }
      // A shift by 64 is undefined in C++, so a 64-bit field takes all ones directly. Such a field
      // can only sit at 0, because field() has held at + bits to the register's width, 64 at most.
      // For 8 bits at 4 the mask is 0xFF0.
      const std::uint64_t mask =
          (f.bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << f.bits) - 1) << f.at;
      if ((taken & mask) != 0) {
        // Two ranges overlap when each starts before the other ends: 0 to 7 and 4 to 11 do, as 4 <
        // 8 and 0 < 12. A match exists, since taken is built from these same fields.
        const auto other = static_cast<std::size_t>(
            std::find_if(
                out.fields.begin(), out.fields.end(),
                [&](const load_field& g) { return f.at < g.at + g.bits && g.at < f.at + f.bits; }) -
            out.fields.begin());
        fail(field_at, "bits " + std::to_string(f.at) + " to " + std::to_string(f.at + f.bits - 1) +
                           " overlap fields[" + std::to_string(other) + "]'s");
        return false;
      }
      taken |= mask;
      out.fields.push_back(f);
    }
    return true;
  }

  // Accepts a register's name or tells the first reason against it. Each test runs only while
  // fault is empty, so their order decides the message.
  bool name_of(const json& v, const std::string& at, const board_layout& before, std::string& out) {
    if (!v.is_string()) {
      fail(at, shown(v) + " is not a string");
      return false;
    }
    const std::string& name = v.get_ref<const std::string&>();
    std::string fault = c_name_fault(name);
    // The size test comes first because the subtraction would wrap for a name shorter than the
    // ending.
    const auto ends = [&](std::string_view end) {
      return name.size() >= end.size() &&
             name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (fault.empty() && name.size() > register_name_max) {
      fault = "is longer than " + std::to_string(register_name_max) + " characters";
    }
    if (fault.empty() && is_column_name(name)) {
      fault = "is a column's name";
    }
    if (fault.empty() && (ends("_load") || ends("_once"))) {
      fault = "ends as a C table's own names do (..._load, ..._once)";
    }
    for (std::size_t i = 0; fault.empty() && i < before.registers.size(); ++i) {
      if (before.registers[i].name == name) {
        fault = "is registers[" + std::to_string(i) + "]'s name too";
      }
    }
    if (!fault.empty()) {
      fail(at, shown(v) + " " + fault);
      return false;
    }
    out = name;
    return true;
  }

  // Reads an inclusive [low, high] within 1 to most. Equal ends are taken, so [5, 5] allows the
  // single value 5.
  std::optional<counter_range> limit(const json& v, const std::string& at, std::int64_t most) {
    if (!v.is_array() || v.size() != 2) {
      return fail(at, shown(v) + " is not [low, high]");
    }
    const std::optional<std::int64_t> low = integer(v[0], at + "[0]", 1, most);
    const std::optional<std::int64_t> high =
        low ? integer(v[1], at + "[1]", 1, most) : std::nullopt;
    if (!high) {
      return std::nullopt;
    }
    if (*low > *high) {
      return fail(at, shown(v) + " has its low end above its high");
    }
    return counter_range{*low, *high};
  }

  bool layout(const json& v, board_layout& out) {
    if (!only(v, "", {"registers", "limits"}, "a layout has registers and limits")) {
      return false;
    }
    const json* registers = need(v, "", "registers");
    if (registers == nullptr) {
      return false;
    }
    if (!registers->is_array()) {
      fail("registers", "not an array");
      return false;
    }
    if (registers->empty() || registers->size() > layout_registers_max) {
      fail("registers", std::to_string(registers->size()) + " registers, and a layout has 1 to " +
                            std::to_string(layout_registers_max));
      return false;
    }
    // out is passed as the registers so far and r joins it only when whole, so a register is never
    // compared with its own name.
    for (std::size_t i = 0; i < registers->size(); ++i) {
      layout_register r;
      if (!reg((*registers)[i], "registers[" + std::to_string(i) + "]", out, r)) {
        return false;
      }
      out.registers.push_back(std::move(r));
    }
    // limits and both its keys are optional; an absent one leaves its member of out as it was.
    if (const auto limits = v.find("limits"); limits != v.end()) {
      if (!only(*limits, "limits", {"r1", "ndiv"}, "limits has r1 and ndiv")) {
        return false;
      }
      if (const auto r1 = limits->find("r1"); r1 != limits->end()) {
        out.r1_limits = limit(*r1, "limits.r1", 65535);
        if (!out.r1_limits) {
          return false;
        }
      }
      if (const auto ndiv = limits->find("ndiv"); ndiv != limits->end()) {
        out.ndiv_limits = limit(*ndiv, "limits.ndiv", std::numeric_limits<std::int32_t>::max());
        if (!out.ndiv_limits) {
          return false;
        }
      }
    }
    return true;
  }
};

} // namespace

layout_reading read_layout(std::string_view text) {
  // Checked before parsing, so that an oversized text costs no parse. Exactly 1048576 bytes is
  // still taken.
  if (text.size() > layout_bytes_max) {
    return {std::nullopt, "the layout is " + std::to_string(text.size()) +
                              " bytes, above the 1 MiB a layout may take"};
  }
  strict_reader reader;
  // A false from a handler of the reader ends the parse and comes back here as false. Text left
  // over after the root value is a parse error too.
  if (!json::sax_parse(text.begin(), text.end(), &reader)) {
    return {std::nullopt, reader.error.empty() ? std::string("not JSON") : reader.error};
  }
  layout_checker check;
  board_layout layout;
  if (!check.layout(reader.root, layout)) {
    return {std::nullopt, check.error};
  }
  return {std::move(layout), {}};
}

} // namespace synthplan
