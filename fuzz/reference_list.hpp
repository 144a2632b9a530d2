#ifndef SYNTHPLAN_FUZZ_REFERENCE_LIST_HPP
#define SYNTHPLAN_FUZZ_REFERENCE_LIST_HPP

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace synthplan::fuzz {

// One line of a list as the reference reads it.
struct reference_line {
  enum class kind { skip, value, bad } what;
  std::int64_t value;
  std::string shown; // the first 60 characters
  bool shortened;
};

// The list rules read as plainly as possible, from the whole input at once,
// to check the streaming list_parser against: lines end at "\n" (a "\r"
// before it belongs to the line end), or at the end of a last line that is
// not empty; blank and '#' lines are skipped; a line of blanks, digits and
// blanks is a value, capped at 10^15; anything else is bad.
inline std::vector<reference_line> reference_list(std::string_view input) {
  std::vector<reference_line> lines;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    reference_line read{reference_line::kind::bad, 0, std::string(line.substr(0, 60)),
                        line.size() > 60};
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') {
      read.what = reference_line::kind::skip;
    } else {
      const std::string_view number = line.substr(first, last - first + 1);
      if (number.find_first_not_of("0123456789") == std::string_view::npos) {
        read.what = reference_line::kind::value;
        for (const char c : number) {
          read.value = std::min<std::int64_t>(1'000'000'000'000'000, read.value * 10 + (c - '0'));
        }
      }
    }
    lines.push_back(read);
  }
  return lines;
}

} // namespace synthplan::fuzz

#endif
