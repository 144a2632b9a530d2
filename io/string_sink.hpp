#ifndef SYNTHPLAN_IO_STRING_SINK_HPP
#define SYNTHPLAN_IO_STRING_SINK_HPP

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/sink.hpp"

namespace synthplan {

// Text gathered in memory, for the tests, the fuzzers and the page. A write
// that would take the text past room bytes fails whole, as a write onto a
// full disk does, and leaves the text as it was.
struct string_sink {
  std::string text;
  std::size_t room = std::string::npos;
  std::vector<std::size_t> writes; // the size of each write that went out

  sink as_sink() { return {this, write}; }

  static bool write(void* stream, std::string_view text) {
    auto& self = *static_cast<string_sink*>(stream);
    if (text.size() > self.room || self.text.size() > self.room - text.size()) {
      return false;
    }
    self.text.append(text);
    self.writes.push_back(text.size());
    return true;
  }
};

} // namespace synthplan

#endif
