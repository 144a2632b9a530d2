#ifndef SYNTHPLAN_IO_STDIO_SINK_HPP
#define SYNTHPLAN_IO_STDIO_SINK_HPP

#include <cstdio>
#include <string>
#include <string_view>

#include "io/sink.hpp"

namespace synthplan {

// Writes text to the std::FILE* stream; false when it did not all go out.
bool write_stdio(void* stream, std::string_view text);

inline sink stdout_sink() { return {stdout, write_stdio}; }
inline sink stderr_sink() { return {stderr, write_stdio}; }

// Flushes standard output. It is buffered, so a full disk or a closed pipe
// often shows only here. Returns false when any write to it has failed.
bool flush_stdout();

// What a command says when its output could not be written:
// "PROGRAM: cannot write to standard output", newline included. Inline, so
// that the sweep's run, which the page's module takes, links no stdio.
inline std::string cannot_write_message(std::string_view program) {
  return std::string(program) + ": cannot write to standard output\n";
}

} // namespace synthplan

#endif
