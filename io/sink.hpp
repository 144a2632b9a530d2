#ifndef SYNTHPLAN_IO_SINK_HPP
#define SYNTHPLAN_IO_SINK_HPP

#include <string_view>

namespace synthplan {

// Where a command writes text: a stream and the function that writes to it,
// which returns false when the write fails. Both commands write through
// sinks, so that the tests, the fuzzers and the page give them memory in
// place of the standard streams.
struct sink {
  void* stream;
  bool (*write)(void* stream, std::string_view text);
};

} // namespace synthplan

#endif
