// synthplan [DESIRED_HZ]: prints the DDS and PLL settings for a desired PLL
// output frequency.
#include <cstdio>
#include <optional>
#include <string_view>

#include "cli/run.hpp"

namespace {

bool write_stream(void* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), static_cast<std::FILE*>(stream)) == text.size();
}

} // namespace

int main(int argc, char** argv) {
  // Only the first argument is read; any others are ignored.
  const std::optional<std::string_view> argument =
      argc > 1 ? std::optional<std::string_view>(argv[1]) : std::nullopt;
  int status = synthplan::run(argument, {stdout, write_stream}, {stderr, write_stream});
  // Standard output is buffered: a full disk or a closed pipe often shows
  // only here, and the run has then failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("synthplan: cannot write to standard output\n", stderr);
    status = 1;
  }
  return status;
}
