// synthplan-sweep --layout from the command line: --format hex read back
// by Icarus Verilog's $readmemh into a memory of the register's width,
// and the layout read from a file and from standard input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::process_result;

// The example board's layout, as the documents give it.
std::string example_layout() {
  // A file that does not open gives an empty string here, not an error.
  std::ifstream file(SYNTHPLAN_SOURCE_DIR "/docs/board-layout.json");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Whether a program is on the PATH.
bool on_path(const std::string& program) {
  // command is built into the shell, hence sh; its status is 0 when the name is found.
  return testing::run_host_process("/bin/sh", {"-c", "command -v " + program}).status == 0;
}

// The lines of text, the comment lines left out.
std::vector<std::string> word_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // rfind from position 0 can match at the very start alone, so an indented comment or an empty
    // line would stay.
    if (line.rfind("//", 0) != 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(SweepLayoutCli, HexFilesAsVerilogsReadmemhReadsThem) {
  // iverilog compiles the bench and vvp runs it. Where CI is set, a missing tool fails the test,
  // so the check cannot drop out unnoticed there; elsewhere it is skipped.
  if (!on_path("iverilog") || !on_path("vvp")) {
    if (std::getenv("CI") != nullptr) {
      FAIL() << "Icarus Verilog (Debian: iverilog) is needed to read the hex files back";
    }
    GTEST_SKIP() << "no Icarus Verilog (Debian: iverilog) to read the hex files back";
  }
  testing::scratch_dir dir;
  const std::string layout = dir.file("layout.json", example_layout());
  struct hex_case {
    std::vector<std::string> args;
    int bits;
  };
  // The DDS word of a band across an ndiv step, the divider latch of the
  // same band by the nearest rule, and a hop table's DDS words.
  const hex_case cases[] = {
      {{"--format", "hex", "56925900", "56926000", "10"}, 40},
      {{"--format", "hex", "--register", "pll_n", "--nearest", "56925900", "56926000", "10"}, 24},
      {{"--format", "hex", "--hop", "--r1-range", "1:64", "--tones", "28126000:1.464844:8"}, 40},
  };
  // The words are compared as text, so their width and case count too: %h prints a 40-bit word as
  // 10 digits and a 24-bit one as 6, leading zeros kept, in lower case.
  for (const hex_case& c : cases) {
    std::vector<std::string> args = {"--layout", layout};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const process_result sweep = testing::sweep(args);
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    ASSERT_EQ(sweep.out.rfind("// synthplan-sweep --layout ", 0), 0u) << sweep.out;
    const std::vector<std::string> words = word_lines(sweep.out);
    ASSERT_GT(words.size(), 1u);
    // The whole output is read back, comment lines included, since $readmemh skips them; the
    // stripped words serve for the bench's size and the comparison.
    const std::string hex = dir.file("words.hex", sweep.out);
    std::ostringstream bench;
    bench << "module read_back;\n"
          << "  reg [" << c.bits - 1 << ":0] words [0:" << words.size() - 1 << "];\n"
          << "  integer i;\n"
          << "  initial begin\n"
          << "    $readmemh(\"" << hex << "\", words);\n"
          << "    for (i = 0; i < " << words.size() << "; i = i + 1) $display(\"%h\", words[i]);\n"
          << "    $finish;\n"
          << "  end\n"
          << "endmodule\n";
    const std::string source = dir.file("read_back.v", bench.str());
    const std::string compiled = dir.file("read_back.vvp");
    const process_result built = testing::run_host_process("iverilog", {"-o", compiled, source});
    ASSERT_EQ(built.status, 0) << built.err;
    // -n makes $stop end the run, so vvp cannot wait at a prompt.
    const process_result run = testing::run_host_process("vvp", {"-n", compiled});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> read;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // Lines with other characters are dropped, such as a simulator message. A memory word that
      // the file did not fill prints as x digits and is dropped too, so read comes out shorter
      // than words and the comparison fails.
      if (line.find_first_not_of("0123456789abcdef") == std::string::npos && !line.empty()) {
        read.push_back(line);
      }
    }
    EXPECT_EQ(read, words) << c.args[2];
  }
}

TEST(SweepLayoutCli, TheLayoutFromStandardInputAndItsFaults) {
  const process_result piped =
      testing::sweep({"--layout", "-", "55000000", "55000001"}, example_layout());
  EXPECT_EQ(piped.status, 0) << piped.err;
  // The DDS word ends in ftw written in hex: 575543816 is 0x224e1a08, and 11 more ends in 1a13.
  // Both rows have the same pll_ref and pll_n, so the second lists dds alone under writes, while
  // the first lists all three registers.
  EXPECT_EQ(piped.out,
            "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,pll_ref,pll_n,dds,writes\n"
            "55000000,118,575543816,10720338.970423,54999999.935212,-0.064788,0x00005c,0x000e19,"
            "0x00224e1a08,pll_ref;pll_n;dds\n"
            "55000001,118,575543827,10720339.175314,55000000.986392,-0.013608,0x00005c,0x000e19,"
            "0x00224e1a13,dds\n");
  const process_result missing =
      testing::sweep({"--layout", "/nonexistent/layout.json", "55000000", "55000001"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "synthplan-sweep: cannot open \"/nonexistent/layout.json\": No such file "
                         "or directory\n");
  const process_result both = testing::sweep({"--layout", "-", "--list", "-"}, example_layout());
  EXPECT_EQ(both.status, 2);
  // One stream cannot serve both options, so they conflict even with a good layout on it. The
  // first line of the message is pinned; more may follow it.
  EXPECT_EQ(both.err.rfind("synthplan-sweep: --list and --layout cannot both read standard "
                           "input\n",
                           0),
            0u)
      << both.err;
}

} // namespace
} // namespace synthplan
