// Any eight bytes as a double: write_fixed6 writes what std::to_chars with
// six fixed decimals writes, whatever the magnitude.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <synthplan/plan.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  double value = 0;
  if (size != sizeof value) {
    return -1; // not a double: keep it out of the corpus
  }
  std::memcpy(&value, data, sizeof value);
  char written[synthplan::fixed6_max];
  char expected[synthplan::fixed6_max];
  const std::string_view a(written, synthplan::write_fixed6(written, value) - written);
  const std::string_view b(
      expected,
      std::to_chars(expected, expected + sizeof expected, value, std::chars_format::fixed, 6).ptr -
          expected);
  if (a != b) {
    std::fprintf(stderr, "write_fixed6 wrote %.*s, to_chars %.*s\n", static_cast<int>(a.size()),
                 a.data(), static_cast<int>(b.size()), b.data());
    std::abort();
  }
  return 0;
}
