/*
 * Carries sink writes to stdio, reporting failures as false.
 */
#include "io/stdio_sink.hpp"

namespace synthplan {

bool write_stdio(void* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), static_cast<std::FILE*>(stream)) == text.size();
}

// The sticky ferror flag catches earlier failures fflush can miss.
bool flush_stdout() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

} // namespace synthplan
