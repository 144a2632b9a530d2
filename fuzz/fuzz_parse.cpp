// Any bytes as the argument: parse_desired never crashes and reads them as
// the plain reading of the rules does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/parse_desired.hpp"
#include "fuzz/reference_parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (synthplan::parse_desired(text) != synthplan::fuzz::reference_parse(text)) {
    std::fprintf(stderr, "parse_desired disagrees with the reference reading\n");
    std::abort();
  }
  return 0;
}
