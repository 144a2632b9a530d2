// Any bytes as the command-line argument, through the whole run to the
// report text: nothing for a negative value; the header alone, with one
// message, where no plan exists; else the header and two well-formed lines.
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/run.hpp"
#include "fuzz/fuzz_check.hpp"
#include "fuzz/reference_parse.hpp"
#include "io/string_sink.hpp"

namespace {

using synthplan_fuzz::require;

// Consumes text from the front of line if it is there.
bool take(std::string_view& line, std::string_view text) {
  if (line.substr(0, text.size()) != text) {
    return false;
  }
  line.remove_prefix(text.size());
  return true;
}

// Consumes a frequency with at least one integer digit and six decimals.
bool take_fixed6(std::string_view& line) {
  const std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos || line[digits] != '.') {
    return false;
  }
  const std::string_view decimals = line.substr(digits + 1, 6);
  if (decimals.size() != 6 || decimals.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  line.remove_prefix(digits + 7);
  return true;
}

const std::string_view header = "dds center = 10700 kHz, dds bw = 110 kHz, r1 = 23\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A real argument ends at its first NUL byte.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string argument(bytes.substr(0, bytes.find('\0')));
  synthplan::string_sink out_sink, err_sink;
  const int status = synthplan::run(argument, out_sink.as_sink(), err_sink.as_sink());
  const std::string& out = out_sink.text;
  const std::string& err = err_sink.text;
  if (argument == "--help" || argument == "--version") {
    require(status == 0 && err.empty() && !out.empty() && out.back() == '\n', "help and version");
    return 0;
  }
  const std::int64_t desired = synthplan::fuzz::reference_parse(argument);

  if (desired < 0) {
    require(out.empty() && err.empty() && status == 1, "a negative value writes nothing");
    return 0;
  }
  require(out.substr(0, header.size()) == header, "the header comes first");
  if (desired < 462'813) {
    require(out == header && !err.empty() && status == 1, "no plan: the header and one message");
    return 0;
  }
  std::string_view rest = std::string_view(out).substr(header.size());
  require(take(rest, "ddsout = ") && take_fixed6(rest) && take(rest, " Hz\n"), "the DDS line");
  require(take(rest, "pllout = ") && take_fixed6(rest) && take(rest, " Hz (desired = ") &&
              take(rest, std::to_string(desired) + ".000000 Hz)\n"),
          "the PLL line");
  require(rest.empty() && err.empty() && status == 0, "three lines and success");
  return 0;
}
