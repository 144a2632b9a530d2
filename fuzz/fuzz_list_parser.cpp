// Any bytes as a frequency list, fed to the streaming list parser in blocks
// of random sizes: it reads every line as the plain reference reads the
// whole input at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.hpp"
#include "fuzz/reference_list.hpp"
#include "rows/options/list_parser.hpp"

namespace {

using synthplan_fuzz::require;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) {
    return -1;
  }
  // The first four bytes seed the block sizes; the rest is the list.
  std::uint32_t state = (std::uint32_t{data[0]} << 24 | std::uint32_t{data[1]} << 16 |
                         std::uint32_t{data[2]} << 8 | data[3]) |
                        1;
  const std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);

  std::vector<synthplan::list_line> got;
  std::vector<std::string> shown;
  const auto on_line = [&](const synthplan::list_line& line) {
    got.push_back(line);
    shown.emplace_back(line.shown); // the parser's view ends with the next line
    return true;
  };
  constexpr std::int64_t value_max = 2'147'483'647;
  synthplan::list_parser parser(value_max);
  for (std::size_t at = 0; at < input.size();) {
    state ^= state << 13; // xorshift32
    state ^= state >> 17;
    state ^= state << 5;
    const std::size_t block = 1 + state % 97;
    require(parser.feed(input.substr(at, block), on_line), "feed goes through");
    at += block;
  }
  require(parser.finish(on_line), "finish goes through");

  const std::vector<synthplan::fuzz::reference_line> expected =
      synthplan::fuzz::reference_list(input, value_max);
  require(got.size() == expected.size(), "as many lines as the reference");
  for (std::size_t i = 0; i < got.size(); ++i) {
    const synthplan::list_line& line = got[i];
    const synthplan::fuzz::reference_line& want = expected[i];
    require(line.number == i + 1, "lines numbered from 1");
    require(static_cast<int>(line.kind) == static_cast<int>(want.what), "the kind of each line");
    require(line.kind != synthplan::list_line::line_kind::value || line.value == want.value,
            "the value of each line");
    require(shown[i] == want.shown && line.shortened == want.shortened, "the line as shown");
  }
  return 0;
}
