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
  const int status = synthplan::run(argument, synthplan::stdout_sink(), synthplan::stderr_sink());
  // A write that failed in the buffer fails the run too.
  if (!synthplan::flush_stdout()) {
    std::fputs(synthplan::cannot_write_message("synthplan").c_str(), stderr);
    return 1;
  }
  return status;
}
