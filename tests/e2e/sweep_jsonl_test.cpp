// synthplan-sweep --format jsonl as a process: one JSON object a row, no
// header, the keys in the CSV header's order and every number as the CSV
// writes it, for bands, lists, boards, the band check, -o, -j and the
// nearest rule; bad input as for CSV.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/process.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::process_result;

using testing::sweep;

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, at);) {
    parts.push_back(part);
  }
  return parts;
}

// The JSON lines that the CSV rows stand for, written here the plainest way.
std::string as_json(const std::string& csv) {
  std::vector<std::string> lines = split(csv, '\n');
  const std::vector<std::string> keys = split(lines[0], ',');
  std::string json;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = split(lines[i], ',');
    json += "{";
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const std::string value =
          keys[f] == "in_band" ? (fields[f] == "1" ? "true" : "false") : fields[f];
      json += (f ? "," : "") + ("\"" + keys[f] + "\":") + value;
    }
    json += "}\n";
  }
  return json;
}

TEST(SweepJsonl, RowsAreTheCsvRowsFieldForField) {
  testing::scratch_dir dir;
  const std::string list = dir.file("list.txt", "60000000\n# a comment\n462813\n");
  const std::vector<std::vector<std::string>> runs = {
      {"462813", "462900"},
      {"2147483600", "2147483647"},
      {"--in-band", "--ppb", "-1500", "49999990", "50000010", "3"},
      {"--nearest", "--in-band", "2147483000", "2147483100"},
      {"-j", "3", "462813", "1462813", "7"},
      {"--list", list},
      {"--r1", "46", "--base", "21289382", "--in-band", "--list", list},
  };
  for (const std::vector<std::string>& args : runs) {
    std::vector<std::string> jsonl = {"--format", "jsonl"};
    jsonl.insert(jsonl.end(), args.begin(), args.end());
    const process_result rows = sweep(jsonl);
    ASSERT_EQ(rows.status, 0) << rows.err;
    EXPECT_EQ(rows.out, as_json(sweep(args).out)) << args.back();
  }
  // Into a file, the same lines.
  const std::string file = dir.file("rows.jsonl");
  ASSERT_EQ(sweep({"--format=jsonl", "-o", file, "462813", "462820"}).status, 0);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            sweep({"--format=jsonl", "462813", "462820"}).out);
}

TEST(SweepJsonl, BadInputAsForCsv) {
  testing::scratch_dir dir;
  const std::string list = dir.file("bad.txt", "60000000\nabc\n");
  const process_result json = sweep({"--format", "jsonl", "--list", list});
  const process_result csv = sweep({"--list", list});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json.err, csv.err);
  EXPECT_EQ(json.out, as_json(csv.out)); // the rows before the bad line
  EXPECT_EQ(sweep({"--format", "jsonl", "--name", "t", "1", "2"}).err.substr(0, 50),
            "synthplan-sweep: --name names a C table: give --fo");
}

} // namespace
} // namespace synthplan
