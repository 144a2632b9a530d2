#ifndef SYNTHPLAN_ROWS_OPTIONS_LAYOUT_READER_HPP
#define SYNTHPLAN_ROWS_OPTIONS_LAYOUT_READER_HPP

// The one reader of a board's layout, the JSON that says which bits of
// which register each of r1, ndiv and ftw is loaded into:
//   {"registers": [{"name": "dds", "bits": 40, "first": "lsb", "latch": false,
//                   "fields": [{"value": "ftw", "at": 0, "bits": 32}, ...]}, ...],
//    "limits": {"r1": [1, 16383], "ndiv": [56, 65535]}}
// The sweep, the page and the Python package all read layouts here, so
// their messages are the same.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rows/kernels/board_layout.hpp"

namespace synthplan {

// The most bytes a layout's text may take.
inline constexpr std::size_t layout_bytes_max = std::size_t{1} << 20;

// The layout, or the message of its first fault (no newline): where in
// the JSON it is, as "registers[1].fields[0]", and what is wrong there.
struct layout_reading {
  std::optional<board_layout> layout;
  std::string error;
};
layout_reading read_layout(std::string_view text);

} // namespace synthplan

#endif
