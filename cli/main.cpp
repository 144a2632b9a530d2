// synthplan [DESIRED_HZ]: prints the DDS and PLL settings for a desired PLL
// output frequency.
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/run.hpp"
#include "io/stdio_sink.hpp"

int main(int argc, char** argv) {
  // Only the first argument is read; any others are ignored.
  const std::optional<std::string_view> argument =
      argc > 1 ? std::optional<std::string_view>(argv[1]) : std::nullopt;
  // Standard output is buffered and standard error is not: what went to
  // standard output is flushed before a message, so that the header comes
  // first on a terminal too, as it was written.
  const synthplan::sink err = {stderr, [](void* stream, std::string_view text) {
                                 std::fflush(stdout);
                                 return synthplan::write_stdio(stream, text);
                               }};
  const int status = synthplan::run(argument, synthplan::stdout_sink(), err);
  // A write that failed in the buffer fails the run too.
  if (!synthplan::flush_stdout()) {
    std::fputs(synthplan::cannot_write_message("synthplan").c_str(), stderr);
    return 1;
  }
  return status;
}
