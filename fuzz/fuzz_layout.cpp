// The layout reader on any bytes: it never fails but with a message, and
// a layout it takes packs as the library packs: for a plan's r1, ndiv and
// ftw (from the input's first ten bytes), the columns fit where every register
// packs and the limits hold, their words are pack()'s, and a C table's
// bytes are load_bytes()'s of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <synthplan/load.hpp>

#include "fuzz/fuzz_check.hpp"
#include "rows/formats/load_columns.hpp"
#include "rows/options/layout_reader.hpp"

using synthplan_fuzz::require;
using synthplan_fuzz::take;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) {
    return 0;
  }
  // A plan's values: r1 1 to 65535, ndiv 1 to 2^31 - 1, any 32-bit word.
  const std::int32_t r1 = std::max<std::int32_t>(1, take<std::uint16_t>(data));
  const std::int32_t ndiv =
      std::max<std::int32_t>(1, static_cast<std::int32_t>(take<std::uint32_t>(data) & 0x7fffffff));
  const auto ftw = take<std::uint32_t>(data);
  const std::string_view text(reinterpret_cast<const char*>(data), size - 10);
  const synthplan::layout_reading read = synthplan::read_layout(text);
  require(read.layout.has_value() != !read.error.empty(), "a layout or a message, never both");
  if (!read.layout) {
    require(read.error.find('\n') == std::string::npos, "a message of one line");
    return 0;
  }
  const synthplan::board_layout& layout = *read.layout;
  std::uint64_t words[synthplan::layout_registers_max];
  const bool packs = synthplan::pack_words(layout, r1, ndiv, ftw, words);
  require(packs == !synthplan::misfit_of(layout, r1, ndiv, ftw).has_value(),
          "a misfit where and only where the words do not pack");
  const synthplan::load_columns columns(layout, true, false);
  require(columns.fits(r1, ndiv, ftw) == packs, "the columns fit where the words pack");
  if (!packs) {
    return 0;
  }
  synthplan::load_columns::memo memo;
  char text_out[synthplan::load_columns_max];
  const char* const end = columns.write(text_out, r1, ndiv, ftw, memo);
  require(end != nullptr, "a row that fits is written");
  std::string want, c_want = "{";
  for (std::size_t i = 0; i < layout.registers.size(); ++i) {
    const synthplan::layout_register& reg = layout.registers[i];
    char hex[20];
    std::snprintf(hex, sizeof hex, ",0x%0*llx", (reg.bits + 3) / 4,
                  static_cast<unsigned long long>(words[i]));
    want += hex;
    std::uint8_t bytes[synthplan::load_bytes_max];
    const std::size_t count = synthplan::load_bytes(reg.record(), words[i], bytes, sizeof bytes);
    c_want += i == 0 ? "{" : ", {";
    for (std::size_t k = 0; k < count; ++k) {
      std::snprintf(hex, sizeof hex, "%s0x%02x", k == 0 ? "" : ", ", bytes[k]);
      c_want += hex;
    }
    c_want += "}";
  }
  c_want += "}";
  const std::string written(static_cast<const char*>(text_out), end);
  require(written.compare(0, want.size(), want) == 0, "the columns' words are pack()'s");
  char c_out[synthplan::load_columns_max];
  const char* const c_end = columns.write_c_bytes(c_out, r1, ndiv, ftw, 0);
  require(c_end != nullptr && std::string(static_cast<const char*>(c_out), c_end) == c_want,
          "a C row's bytes are load_bytes()'s");
  return 0;
}
