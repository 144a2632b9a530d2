// A board's layout: the reader's refusals, each with its JSON path; the
// registers' columns against the tests' own packer for seeded layouts;
// and the sweep's tables with them (bands, threads, lists, searches,
// hop tables, values that do not fit).
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "rows/formats/load_columns.hpp"
#include "rows/options/layout_reader.hpp"
#include "sweep/memory_system.hpp"
#include "sweep/run.hpp"
#include "tests/load_model.hpp"
#include "tests/util.hpp"

namespace synthplan {
namespace {

using testing::model_field;
using testing::model_register;
using testing::model_word;

// The example board: a PLL's reference latch, its divider latch with a
// prescaler's two counters, and a DDS word sent LSB first.
const std::string example = R"({
  "registers": [
    {"name": "pll_ref", "bits": 24, "fields": [
      {"value": "r1", "at": 2, "bits": 14}, {"value": 0, "at": 0, "bits": 2}]},
    {"name": "pll_n", "bits": 24, "fields": [
      {"value": "ndiv", "shift": 3, "at": 8, "bits": 13},
      {"value": "ndiv", "at": 2, "bits": 3, "wrap": true}, {"value": 1, "at": 0, "bits": 2}]},
    {"name": "dds", "bits": 40, "first": "lsb", "fields": [
      {"value": "ftw", "at": 0, "bits": 32}, {"value": 0, "at": 32, "bits": 8}]}
  ],
  "limits": {"ndiv": [56, 65535]}
})";

// One register of one field, for the reader's cases.
std::string one_register(const std::string& reg) { return R"({"registers": [)" + reg + "]}"; }

// Read failures stop the test at the ASSERT, with the reader's message printed, because the lines
// below dereference the optional layout and index its registers. The limits are optionals too: the
// example gives only ndiv's, so r1's must stay empty rather than take on a default range.
TEST(LayoutReader, ReadsTheExample) {
  const layout_reading read = read_layout(example);
  ASSERT_TRUE(read.layout) << read.error;
  const board_layout& l = *read.layout;
  ASSERT_EQ(l.registers.size(), 3u);
  EXPECT_EQ(l.registers[1].name, "pll_n");
  EXPECT_EQ(l.registers[1].fields.size(), 3u);
  EXPECT_EQ(l.registers[1].fields[0].shift, 3);
  EXPECT_TRUE(l.registers[1].fields[1].wrap);
  EXPECT_TRUE(l.registers[2].lsb_first);
  EXPECT_FALSE(l.r1_limits);
  ASSERT_TRUE(l.ndiv_limits);
  EXPECT_EQ(l.ndiv_limits->low, 56);
  // The fields bound r1 to 14 bits and ndiv to 13 above a shift of 3.
  EXPECT_EQ(fitting_range(l, load_value::r1).high, 16383);
  // The low end comes from limits.ndiv, since the fields themselves would take smaller values.
  EXPECT_EQ(fitting_range(l, load_value::ndiv).low, 56);
  // The field above the shift holds up to 8191, so it takes ndiv up to 8191 * 8 + 7 = 65535, the
  // same as the limit's high end. The three-bit field wraps and so must not narrow the range to 7.
  EXPECT_EQ(fitting_range(l, load_value::ndiv).high, 65535);
}

// Every message is compared whole, so a change of wording, path or order of checks in the reader
// shows here. Where a layout has two faults the case also fixes which is told: the register with
// "bits" twice has an empty "fields" as well, and the repeated key wins.
TEST(LayoutReader, RefusesWithThePathAndTheFault) {
  const std::string field = R"({"value": "ftw", "at": 0, "bits": 32})";
  // A register the reader accepts as it stands. Cases splice it or its field in so that the
  // refusal comes from the part the case alters, not from what surrounds it.
  const std::string reg = R"({"name": "dds", "bits": 40, "fields": [)" + field + "]}";
  struct refusal {
    std::string json, message;
  };
  const refusal cases[] = {
      {"{\"registers\": [", "not JSON: parse error at line 1, column 16: syntax error while "
                            "parsing value - unexpected end of input; expected '[', '{', or a "
                            "literal"},
      {"[]", "layout: not a JSON object"},
      {"{}", "layout: no \"registers\""},
      {R"({"registers": [], "extra": 1})",
       "layout: unknown key \"extra\" (a layout has registers and limits)"},
      {R"({"registers": {}})", "registers: not an array"},
      {R"({"registers": []})", "registers: 0 registers, and a layout has 1 to 16"},
      {R"({"registers": [)" + reg + R"(], "registers": [])",
       "layout: \"registers\" is given twice"},
      {one_register(R"({"name": "dds", "bits": 40, "bits": 8, "fields": []})"),
       "registers[0]: \"bits\" is given twice"},
      {one_register(R"({"bits": 40, "fields": [)" + field + "]}"), "registers[0]: no \"name\""},
      {one_register(R"({"name": 5, "bits": 40, "fields": [)" + field + "]}"),
       "registers[0].name: 5 is not a string"},
      {one_register(R"({"name": "int", "bits": 40, "fields": [)" + field + "]}"),
       "registers[0].name: \"int\" is not a C identifier, or is a keyword"},
      {one_register(R"({"name": "ndiv", "bits": 40, "fields": [)" + field + "]}"),
       "registers[0].name: \"ndiv\" is a column's name"},
      {one_register(R"({"name": "writes", "bits": 40, "fields": [)" + field + "]}"),
       "registers[0].name: \"writes\" is a column's name"},
      {one_register(R"({"name": "dds_load", "bits": 40, "fields": [)" + field + "]}"),
       "registers[0].name: \"dds_load\" ends as a C table's own names do (..._load, ..._once)"},
      {one_register(R"({"name": "a23456789012345678901234567890123", "bits": 40, "fields": [)" +
                    field + "]}"),
       "registers[0].name: \"a23456789012345678901234567890123\" is longer than 32 characters"},
      {R"({"registers": [)" + reg + "," + reg + "]}",
       "registers[1].name: \"dds\" is registers[0]'s name too"},
      {one_register(R"({"name": "dds", "bits": 65, "fields": [)" + field + "]}"),
       "registers[0].bits: 65 is not 1 to 64"},
      {one_register(R"({"name": "dds", "bits": 40.0, "fields": [)" + field + "]}"),
       "registers[0].bits: 40.0 is not an integer"},
      {one_register(R"({"name": "dds", "bits": 40, "first": "mid", "fields": [)" + field + "]}"),
       "registers[0].first: \"mid\" is not \"msb\" or \"lsb\""},
      {one_register(R"({"name": "dds", "bits": 40, "latch": 1, "fields": [)" + field + "]}"),
       "registers[0].latch: 1 is not true or false"},
      {one_register(R"({"name": "dds", "bits": 40, "fields": []})"),
       "registers[0].fields: a register of no field"},
      {one_register(R"({"name": "dds", "bits": 40, "fields": [{"value": "ftw", "at": 0}]})"),
       "registers[0].fields[0]: no \"bits\""},
      {one_register(
           R"({"name": "dds", "bits": 40, "fields": [{"value": "n", "at": 0, "bits": 8}]})"),
       "registers[0].fields[0].value: \"n\" is not \"r1\", \"ndiv\", \"ftw\" or an integer"},
      {one_register(
           R"({"name": "dds", "bits": 40, "fields": [{"value": "ftw", "at": 0, "bits": 8, "size": 1}]})"),
       "registers[0].fields[0]: unknown key \"size\" (a field has value, offset, shift, at, bits "
       "and wrap)"},
      {one_register(
           R"({"name": "pll_n", "bits": 24, "fields": [{"value": "ndiv", "at": 20, "bits": 13}]})"),
       "registers[0].fields[0]: bits 13 from at 20 pass the register's 24 bits"},
      {one_register(R"({"name": "r", "bits": 24, "fields": [{"value": "r1", "at": 2, "bits": 14},
                       {"value": 0, "at": 0, "bits": 3}]})"),
       "registers[0].fields[1]: bits 0 to 2 overlap fields[0]'s"},
      {one_register(R"({"name": "r", "bits": 8, "fields": [{"value": 4, "at": 0, "bits": 2}]})"),
       "registers[0].fields[0]: the constant 4 does not fit 2 bits"},
      {one_register(R"({"name": "r", "bits": 8, "fields": [{"value": -1, "at": 0, "bits": 2}]})"),
       "registers[0].fields[0].value: the constant -1 is below 0"},
      {one_register(
           R"({"name": "r", "bits": 8, "fields": [{"value": "r1", "at": 0, "bits": 2, "shift": 64}]})"),
       "registers[0].fields[0].shift: 64 is not 0 to 63"},
      {one_register(
           R"({"name": "r", "bits": 8, "fields": [{"value": "r1", "at": 0, "bits": 2, "wrap": "yes"}]})"),
       "registers[0].fields[0].wrap: \"yes\" is not true or false"},
      {R"({"registers": [)" + reg + R"(], "limits": {"ftw": [1, 2]}})",
       "limits: unknown key \"ftw\" (limits has r1 and ndiv)"},
      {R"({"registers": [)" + reg + R"(], "limits": {"r1": [0, 5]}})",
       "limits.r1[0]: 0 is not 1 to 65535"},
      {R"({"registers": [)" + reg + R"(], "limits": {"ndiv": [70, 56]}})",
       "limits.ndiv: [70,56] has its low end above its high"},
      {R"({"registers": [)" + reg + R"(], "limits": {"ndiv": 56}})",
       "limits.ndiv: 56 is not [low, high]"},
      {std::string(layout_bytes_max + 1, ' '),
       "the layout is 1048577 bytes, above the 1 MiB a layout may take"},
  };
  // A refusal must leave no layout at all as well as give the message; a caller tests the
  // optional, not the error text.
  for (const refusal& c : cases) {
    const layout_reading read = read_layout(c.json);
    EXPECT_FALSE(read.layout) << c.json;
    EXPECT_EQ(read.error, c.message) << c.json;
  }
}

// A seeded layout: the model's registers, and the JSON that describes
// them.
struct seeded_layout {
  std::vector<model_register> registers;
  std::vector<bool> latch;
  std::string json;
  // False once any constant in any register is too wide for its field. This is the one reason the
  // test accepts for the reader to refuse a seeded layout, so whatever else is seeded has to be
  // valid.
  bool constants_fit = true;
};

// Draws registers from the generator and writes the same choices down twice, as model registers
// and as JSON, so that the reader and the model start from one description. The state is taken by
// reference: each call carries on where the last one stopped, and the caller draws its row values
// from the same sequence. Adding or moving a draw changes every later layout.
seeded_layout seed_layout(std::uint64_t& state) {
  const auto next = [&state](std::uint64_t below) {
    // Unsigned arithmetic wraps modulo 2^64, which is the generator's modulus. The low bits of
    // such a generator repeat after short periods, so the next line shifts them off before taking
    // the remainder; below must not be 0.
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 11) % below;
  };
  seeded_layout made;
  std::ostringstream json;
  json << "{\"registers\": [";
  const int count = 1 + static_cast<int>(next(4));
  for (int r = 0; r < count; ++r) {
    model_register reg;
    const std::uint64_t pick = next(8);
    // The two extreme widths, 1 and 64, each get a turn of one in eight on top of their chance in
    // the even draw over 1 to 64, so that the edges of the word are met often.
    reg.bits = pick == 0 ? 1 : pick == 1 ? 64 : static_cast<std::int32_t>(1 + next(64));
    reg.lsb_first = next(2) == 1;
    const bool latch = next(5) == 0;
    json << (r == 0 ? "" : ",") << "{\"name\": \"reg" << r << "\", \"bits\": " << reg.bits
         << ", \"first\": \"" << (reg.lsb_first ? "lsb" : "msb") << "\""
         << (latch ? ", \"latch\": true" : "") << ", \"fields\": [";
    reg.fields = testing::seeded_fields(reg.bits, next, 40);
    for (std::size_t k = 0; k < reg.fields.size(); ++k) {
      const model_field& f = reg.fields[k];
      if (f.value == load_value::constant) {
        // A constant's bits do not depend on the plan, so zeros stand in for r1, ndiv and ftw. The
        // result is accumulated over all registers, as one bad constant refuses the whole layout.
        made.constants_fit = made.constants_fit && testing::model_bits(f, 0, 0, 0).has_value();
      }
      // Indexed by the numeric value of load_value, so the order here must follow the enum's. Slot
      // 0 belongs to constants, which are written as bare numbers and never look their name up.
      const char* const names[] = {"", "\"r1\"", "\"ndiv\"", "\"ftw\""};
      json << (k == 0 ? "" : ",") << "{\"value\": ";
      if (f.value == load_value::constant) {
        json << f.constant;
      } else {
        json << names[static_cast<int>(f.value)];
      }
      // Shift and offset are written even when they are 0, but wrap only when it is true, so the
      // reader's default for a missing wrap is exercised too.
      json << ", \"at\": " << f.at << ", \"bits\": " << f.bits << ", \"shift\": " << f.shift
           << ", \"offset\": " << f.offset << (f.wrap ? ", \"wrap\": true" : "") << "}";
    }
    json << "]}";
    made.registers.push_back(reg);
    // Kept in step with registers: latch[r] belongs to registers[r], whose JSON name is "reg"
    // followed by r.
    made.latch.push_back(latch);
  }
  json << "]}";
  made.json = json.str();
  return made;
}

// The model's hexadecimal word.
std::string model_hex(const model_register& reg, const std::vector<int>& word) {
  // The word holds one bit per element, with the lowest bit at index 0, while the text starts from
  // the highest digit, hence the loop downward. The digit count is the width over 4 rounded up: 24
  // bits give 6 digits, and 5 bits give (5 + 3) / 4 = 2.
  std::string hex = "0x";
  for (int d = (reg.bits + 3) / 4 - 1; d >= 0; --d) {
    int digit = 0;
    for (int b = 0; b < 4; ++b) {
      const int at = 4 * d + b;
      // Where the width is no multiple of 4 the top digit reaches past the word, and those places
      // read as 0. For 5 bits the top digit covers places 4 to 7, and only place 4 is in the
      // vector.
      digit |= (at < reg.bits ? word[static_cast<std::size_t>(at)] : 0) << b;
    }
    hex += "0123456789abcdef"[digit];
  }
  return hex;
}

// For each seeded layout, writes twelve rows through one load_columns and compares each with text
// built from the model: the words, then the list of registers to write. The expected list is
// worked out from the model's own previous words, never from the memo under test.
TEST(LoadColumns, SeededLayoutsAgainstTheModel) {
  std::uint64_t state = 4711;
  int rows = 0, misfits = 0, refused = 0;
  for (int i = 0, count = testing::model_cases(300, 3000); i < count; ++i) {
    const seeded_layout seeded = seed_layout(state);
    const layout_reading read = read_layout(seeded.json);
    // Works in both directions: a layout with a constant that does not fit must be refused, and
    // one without must be read.
    ASSERT_EQ(read.layout.has_value(), seeded.constants_fit) << seeded.json << read.error;
    if (!read.layout) {
      EXPECT_NE(read.error.find("does not fit"), std::string::npos) << read.error;
      ++refused;
      continue;
    }
    const load_columns columns(*read.layout, true, false);
    // Carries what was last written from one row to the next. It is made anew for each layout, so
    // that a layout's first row names every register; one kept across layouts would compare words
    // of unrelated registers.
    load_columns::memo memo;
    std::vector<std::string> before; // the model's words of the row before, if any
    // Rows that repeat their values now and then, so that writes meets
    // both registers that change and registers that stay.
    const auto next = [&state](std::uint64_t below) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      return (state >> 11) % below;
    };
    for (int row = 0; row < 12; ++row) {
      // The ends of the ranges with an ordinary value between them. The largest ones overflow
      // narrow fields that do not wrap, which is where most of the misfits counted below can come
      // from.
      const std::int32_t r1s[] = {1, 23, 65'535};
      const std::int32_t ndivs[] = {1, 129, 2'147'483'647};
      const std::int32_t r1 = r1s[next(3)], ndiv = ndivs[next(3)];
      const std::uint32_t ftw =
          next(2) == 0 ? 574'327'022u : static_cast<std::uint32_t>(next(1ull << 32));
      std::vector<std::string> words;
      bool fits = true;
      for (const model_register& reg : seeded.registers) {
        const std::optional<std::vector<int>> word = model_word(reg, r1, ndiv, ftw);
        // One register that cannot take its value spoils the whole row. The empty string pushed
        // for it only keeps the indices aligned, as words is not used further when fits is false.
        fits = fits && word.has_value();
        words.push_back(word ? model_hex(reg, *word) : "");
      }
      char text[load_columns_max];
      const char* const end = columns.write(text, r1, ndiv, ftw, memo);
      // write answers null when a value does not fit, and otherwise the end of what it wrote.
      // misfit_of, asked about the same plan, has to agree with it in each case.
      ASSERT_EQ(end != nullptr, fits) << seeded.json << " r1 " << r1 << " ndiv " << ndiv;
      ASSERT_EQ(misfit_of(*read.layout, r1, ndiv, ftw).has_value(), !fits);
      if (!fits) {
        // Leaving before untouched here is deliberate bookkeeping: the next row that fits is
        // compared with the last row written, not with the failed one. The test therefore also
        // requires that a failed write does not move the memo on.
        ++misfits;
        continue;
      }
      ++rows;
      // The words, then the registers that changed (every one on the first
      // row), then every latch register where any is written.
      std::string want;
      std::vector<std::string> written;
      for (std::size_t r = 0; r < words.size(); ++r) {
        want += "," + words[r];
        // Registers without a latch come first, in layout order, and only if their word changed.
        // If reg0 is a latch register and only reg1 changes, the cell reads "reg1;reg0".
        if (!seeded.latch[r] && (before.empty() || before[r] != words[r])) {
          written.push_back("reg" + std::to_string(r));
        }
      }
      bool any = !written.empty();
      for (std::size_t r = 0; r < words.size(); ++r) {
        // A latch register whose own word changed also counts as a write, even if no other
        // register did. Every latch register is then listed, including those whose words stayed
        // the same.
        any = any || (seeded.latch[r] && (before.empty() || before[r] != words[r]));
      }
      for (std::size_t r = 0; r < words.size() && any; ++r) {
        if (seeded.latch[r]) {
          written.push_back("reg" + std::to_string(r));
        }
      }
      // The comma is written even if no register changed, so such a row ends in a comma and a line
      // feed: the column is there but empty.
      want += ",";
      for (std::size_t w = 0; w < written.size(); ++w) {
        want += (w == 0 ? "" : ";") + written[w];
      }
      // The text is taken from its start to the returned end, so nothing here relies on a
      // terminating zero in the buffer.
      ASSERT_EQ(std::string(static_cast<const char*>(text), end), want + "\n") << seeded.json;
      before = words;
    }
  }
  // The three outcomes must each turn up often enough; otherwise a change to the seeding could
  // leave the loop passing while it compared almost nothing.
  EXPECT_GT(rows, 100);
  EXPECT_GT(misfits, 50);
  EXPECT_GT(refused, 10);
}

// The sweep in memory with the example layout as layout.json and a list.
struct layout_run {
  memory_system fake;
  int status = 0;
  // Runs the whole sweep during construction, so a test only reads status and the captured text
  // afterwards. The argument views need to live no longer than the constructor call, which lets
  // tests pass literals and temporaries.
  explicit layout_run(const std::vector<std::string_view>& args, const std::string& list = "",
                      const std::string& layout = example) {
    fake.files["layout.json"].text = layout;
    fake.list = list;
    status = run_sweep(args, fake.system());
  }
};

// The CSV rows' fields.
std::vector<std::vector<std::string>> fields_of(const std::string& text) {
  // Row 0 is the header, so loops over data start at 1. Cells are split at plain commas with no
  // handling of quotes, which is enough because the writes cell separates its names with
  // semicolons.
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) {
      fields.push_back(cell);
    }
    // getline yields nothing after a final comma, so an empty last cell would be lost. "a,b,"
    // splits into a and b, and this puts back the third, keeping the row as wide as its header.
    if (!line.empty() && line.back() == ',') {
      fields.emplace_back();
    }
    rows.push_back(fields);
  }
  return rows;
}

// Checks each row's words against the model from the ndiv and ftw printed in that row, and its
// writes cell against the difference between its words and those of the row above. The register
// columns start at index 6, after the six columns of the plan, and writes is the tenth.
TEST(SweepLayout, ABandWhoseDividerChangesWritesItsLatch) {
  // The ordinary rule's ndiv steps from 122 to 123 inside this band.
  const layout_run run({"--layout", "layout.json", "56900000", "57200000", "1000"});
  ASSERT_EQ(run.status, 0) << run.fake.err.text;
  const auto rows = fields_of(run.fake.out.text);
  ASSERT_EQ(rows[0].back(), "writes");
  ASSERT_EQ(rows[0][6], "pll_ref");
  const std::vector<model_register> model = testing::example_registers();
  int divider_steps = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    ASSERT_EQ(row.size(), 10u) << i;
    const auto ndiv = static_cast<std::int32_t>(std::stol(row[1]));
    const auto ftw = static_cast<std::uint32_t>(std::stoul(row[2]));
    for (std::size_t r = 0; r < 3; ++r) {
      // r1 is not printed in this table; the ordinary rule's value is 23. It makes pll_ref 23 << 2
      // = 92, or 0x00005c.
      EXPECT_EQ(row[6 + r], model_hex(model[r], *model_word(model[r], 23, ndiv, ftw))) << i;
    }
    std::string writes;
    if (i == 1) {
      writes = "pll_ref;pll_n;dds";
    } else {
      // Safe from comparing with the header because the first data row takes the other branch. The
      // names come from the header in column order, which suffices as the example has no latch
      // register.
      const auto& before = rows[i - 1];
      for (std::size_t r = 0; r < 3; ++r) {
        if (before[6 + r] != row[6 + r]) {
          writes += (writes.empty() ? "" : ";") + rows[0][6 + r];
        }
      }
      divider_steps += before[1] != row[1];
    }
    EXPECT_EQ(row[9], writes) << i;
  }
  // Without a step of the divider the band would never show pll_n being written again, and the
  // test would miss its point.
  EXPECT_GE(divider_steps, 1);
}

TEST(SweepLayout, AnyNumberOfThreadsWritesTheSameBytes) {
  // More rows than a chunk, so that a thread's first row follows another's.
  const layout_run one({"--layout", "layout.json", "-j", "1", "56900000", "56940000"});
  const layout_run three({"--layout", "layout.json", "-j", "3", "56900000", "56940000"});
  // The search is held to the same rule as the ordinary plan. It must also differ from the
  // ordinary output, which shows that the option took effect and that the two comparisons are not
  // of the same text.
  const layout_run nearest(
      {"--layout", "layout.json", "-j", "3", "--nearest", "56900000", "56940000"});
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(three.fake.out.text, one.fake.out.text);
  EXPECT_NE(nearest.fake.out.text, one.fake.out.text);
  const layout_run nearest_one(
      {"--layout", "layout.json", "-j", "1", "--nearest", "56900000", "56940000"});
  EXPECT_EQ(nearest.fake.out.text, nearest_one.fake.out.text);
}

TEST(SweepLayout, JsonLinesAndTheSearchsRanks) {
  // ndiv 118 is 14 * 8 + 6, so pll_n is 14 << 8 | 6 << 2 | 1 = 0xe19. The dds word is printed as a
  // number, highest digit first, although the register is sent LSB first. From the first row to
  // the second only ftw moves, by 11, so the last digits go from 08 to 13 and writes names dds
  // alone.
  const layout_run json({"--layout", "layout.json", "--format", "jsonl", "55000000", "55000001"});
  EXPECT_EQ(json.fake.out.text,
            "{\"desired_hz\":55000000,\"ndiv\":118,\"ftw\":575543816,\"ddsout_hz\":10720338.970423,"
            "\"pllout_hz\":54999999.935212,\"error_hz\":-0.064788,\"pll_ref\":\"0x00005c\","
            "\"pll_n\":\"0x000e19\",\"dds\":\"0x00224e1a08\",\"writes\":[\"pll_ref\",\"pll_n\","
            "\"dds\"]}\n"
            "{\"desired_hz\":55000001,\"ndiv\":118,\"ftw\":575543827,\"ddsout_hz\":10720339.175314,"
            "\"pllout_hz\":55000000.986392,\"error_hz\":-0.013608,\"pll_ref\":\"0x00005c\","
            "\"pll_n\":\"0x000e19\",\"dds\":\"0x00224e1a13\",\"writes\":[\"dds\"]}\n");
  // Ranks are not steps: no writes, each rank its own words.
  const layout_run ranked({"--layout", "layout.json", "--nearest", "--r1-range", "20:22",
                           "--alternatives", "2", "55000002", "55000002"});
  EXPECT_EQ(ranked.fake.out.text,
            "desired_hz,rank,r1,ndiv,ftw,ddsout_hz,pllout_hz,error_hz,pll_ref,pll_n,dds\n"
            "55000002,1,22,113,574879493,10707964.990288,55000001.995570,-0.004430,0x000058,"
            "0x000e05,0x002243f705\n"
            "55000002,2,21,108,574153635,10694444.831461,55000001.990369,-0.009631,0x000054,"
            "0x000d11,0x002238e3a3\n");
}

TEST(SweepLayout, TheFieldsBoundTheSearchsDividers) {
  // r1 in 4 bits (at most 15) and ndiv at least 200: the search keeps to
  // them.
  const std::string narrow = R"({"registers": [
    {"name": "ref", "bits": 8, "fields": [{"value": "r1", "at": 0, "bits": 4}]},
    {"name": "n", "bits": 32, "fields": [{"value": "ndiv", "at": 0, "bits": 32}]},
    {"name": "dds", "bits": 32, "fields": [{"value": "ftw", "at": 0, "bits": 32}]}],
    "limits": {"ndiv": [200, 65535]}})";
  // The range asked for, 1 to 64, overlaps what the layout takes, so the search is narrowed and
  // goes ahead. Steps of 10 over 100 Hz give 11 rows, 12 with the header.
  const layout_run run({"--layout", "layout.json", "--nearest", "--r1-range", "1:64", "150000000",
                        "150000100", "10"},
                       "", narrow);
  ASSERT_EQ(run.status, 0) << run.fake.err.text;
  const auto rows = fields_of(run.fake.out.text);
  ASSERT_EQ(rows.size(), 12u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_LE(std::stoi(rows[i][1]), 15) << i;
    EXPECT_GE(std::stoi(rows[i][2]), 200) << i;
  }
  // A search none of whose r1 fits is refused before it starts.
  const layout_run none(
      {"--layout", "layout.json", "--nearest", "--r1-range", "16:64", "150000000", "150000100"}, "",
      narrow);
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.fake.out.text, "");
  // The low end is 0 because it is the 4-bit field's own range, with no limits.r1 in the layout to
  // raise it.
  EXPECT_EQ(none.fake.err.text, "synthplan-sweep: the layout's fields and limits take r1 0 to "
                                "15, and the search's r1 runs 16 to 64\n");
}

TEST(SweepLayout, ValuesThatDoNotFitAreNeverWritten) {
  // A band by the ordinary rule whose first row's ndiv passes the limits:
  // refused before any row.
  const layout_run band({"--layout", "layout.json", "-o", "rows.csv", "1000000", "1000010"});
  // With -o the rows would go to a file: it must have received nothing, not even a header, and
  // must not be kept.
  EXPECT_EQ(band.status, 2);
  EXPECT_EQ(band.fake.output.text, "");
  EXPECT_FALSE(band.fake.output_kept);
  EXPECT_EQ(band.fake.err.text, "synthplan-sweep: ndiv 2 of the plan for 1000000 Hz is outside "
                                "the layout's limits.ndiv, 56 to 65535\n");
  // A list: the rows before the first that cannot be written stand.
  const layout_run list({"--layout", "layout.json", "--list", "list.txt"},
                        "55000000\n1000000\n55000001\n");
  EXPECT_EQ(list.status, 2);
  // The header and the row for 55000000. The good value after the failing one is not reached, so a
  // list stops at its first misfit instead of skipping it.
  EXPECT_EQ(fields_of(list.fake.out.text).size(), 2u);
  EXPECT_EQ(list.fake.err.text, "synthplan-sweep: \"list.txt\": ndiv 2 of the plan for 1000000 Hz "
                                "is outside the layout's limits.ndiv, 56 to 65535\n");
  // A field too narrow for the band's highest tuning words (29 bits above
  // an offset of -39,229,089: words up to 576,100,000), which its first
  // and last rows' are not: the rows stop at the first that passes it
  // (56,919,360 Hz, the 1,937th), on any number of threads, and none is
  // wrapped.
  const std::string narrow_ftw = R"({"registers": [
    {"name": "dds", "bits": 32, "fields": [{"value": "ftw", "offset": -39229089, "at": 0, "bits": 29}]}]})";
  // With one thread and with three, the same rows and the same message are required: a later chunk
  // that fails or finishes first must not change where the output ends.
  for (const char* jobs : {"1", "3"}) {
    const layout_run wide({"--layout", "layout.json", "-j", jobs, "56900000", "57200000", "10"}, "",
                          narrow_ftw);
    EXPECT_EQ(wide.status, 2) << jobs;
    const auto rows = fields_of(wide.fake.out.text);
    // Row k, counted from 0, is 56900000 + 10 * k Hz. The failing one has k = 1936, so the last
    // row kept is 56919350 Hz. Its successor's tuning word, 576100016, less 39229089 is 536870927,
    // which is 16 above the 29-bit maximum of 536870911.
    ASSERT_EQ(rows.size(), 1937u) << jobs; // the header and 1,936 rows
    EXPECT_EQ(rows.back()[0], "56919350") << jobs;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      ASSERT_LE(std::stol(rows[i][2]), 576'100'000) << i;
    }
    EXPECT_EQ(wide.fake.err.text,
              "synthplan-sweep: ftw 576100016 of the plan for 56919360 Hz does not fit "
              "registers[0].fields[0] (dds: 29 bits, offset -39229089)\n")
        << jobs;
  }
  // The reader's fault, with the file's name.
  const layout_run bad({"--layout", "layout.json", "55000000", "55000001"}, "", "{\"x\": 1}");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.fake.err.text, "synthplan-sweep: \"layout.json\": layout: unknown key \"x\" (a "
                               "layout has registers and limits)\n");
}

// A hop table keeps r1 and ndiv the same for all its tones, so after the first row sets up the
// three registers each further hop needs the dds word alone.
TEST(SweepLayout, AHopTablesStepWritesOnlyTheDdsWord) {
  const layout_run run(
      {"--layout", "layout.json", "--hop", "--r1-range", "1:64", "--tones", "28126000:1.464844:4"});
  ASSERT_EQ(run.status, 0) << run.fake.err.text;
  const auto rows = fields_of(run.fake.out.text);
  // Four tones and the header.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].back(), "writes");
  EXPECT_EQ(rows[1].back(), "pll_ref;pll_n;dds");
  const std::vector<model_register> model = testing::example_registers();
  for (std::size_t i = 2; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].back(), "dds") << i;
    const auto ftw = static_cast<std::uint32_t>(std::stoul(rows[i][3]));
    // The dds register is made of ftw and a constant, so r1 and ndiv can be 0 here. The columns
    // lie further right than in the ordinary band's table: ftw at 3 rather than 2, and dds at 10
    // rather than 8.
    EXPECT_EQ(rows[i][10], model_hex(model[2], *model_word(model[2], 0, 0, ftw))) << i;
  }
}

} // namespace
} // namespace synthplan
