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
  enum class kind { skip, value, bad, too_large, too_long } what;
  std::int64_t value;
  std::string shown; // the first 60 characters
  bool shortened;
};

// The list rules read as plainly as possible, from the whole input at once,
// to check the streaming list_parser against. A UTF-8 byte-order mark at the
// start is passed over. Lines end at "\n" (a "\r" before it belongs to the
// line end), or at the end of a last line that is not empty (where a last
// "\r" belongs to the line end too). A line is
// blanks, then either nothing or a comment from '#' (skipped), or digits,
// blanks and an optional comment (a value). Anything else is bad, for the
// first reason met from the left: a character out of place, the digits so
// far worth more than value_max, or more than 20 digits.
inline std::vector<reference_line> reference_list(std::string_view input, std::int64_t value_max) {
  if (input.substr(0, 3) == "\xef\xbb\xbf") {
    input.remove_prefix(3);
  }
  std::vector<reference_line> lines;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    reference_line read{reference_line::kind::value, 0, std::string(line.substr(0, 60)),
                        line.size() > 60};
    const std::size_t first = std::min(line.find_first_not_of(" \t"), line.size());
    const std::size_t digits_end =
        std::min(line.find_first_not_of("0123456789", first), line.size());
    if (first == line.size() || line[first] == '#') {
      read.what = reference_line::kind::skip;
    } else if (digits_end == first) {
      read.what = reference_line::kind::bad;
    } else {
      // Where each reason would first be met.
      std::size_t too_large = line.size(), too_long = line.size(), bad = line.size();
      std::int64_t value = 0;
      for (std::size_t i = first; i < digits_end && too_large == line.size(); ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > value_max) {
          too_large = i;
        } else if (i - first + 1 > 20 && too_long == line.size()) {
          too_long = i;
        }
      }
      const std::size_t after = std::min(line.find_first_not_of(" \t", digits_end), line.size());
      if (after < line.size() && line[after] != '#') {
        bad = after;
      }
      const std::size_t fault = std::min({too_large, too_long, bad});
      if (fault == line.size()) {
        read.value = value;
      } else {
        read.what = fault == too_large  ? reference_line::kind::too_large
                    : fault == too_long ? reference_line::kind::too_long
                                        : reference_line::kind::bad;
      }
    }
    lines.push_back(read);
  }
  return lines;
}

} // namespace synthplan::fuzz

#endif
