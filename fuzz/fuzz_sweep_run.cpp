// Any bytes as synthplan-sweep's arguments and list, through its whole run
// with standard output in memory: it returns 0, 1 or 2, writes nothing to
// standard error when it returns 0, and writes only whole rows, each the
// row of its plan.
//
// The input: a byte that sets how many bytes standard output takes before
// it fails (0: no limit), then up to six NUL-terminated arguments, a
// newline, and the list's bytes. Bands of more than 20,000 rows (500 under
// a limit on the in-loop spur, whose rows are planned one by one) are left
// out, so that each run stays short.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <synthplan/plan.hpp>
#include <synthplan/spur.hpp>

#include "fuzz/fuzz_check.hpp"
#include "io/stdio_sink.hpp"
#include "rows/formats/c_table.hpp"
#include "rows/formats/csv_row.hpp"
#include "rows/formats/json_row.hpp"
#include "rows/formats/spur_columns.hpp"
#include "sweep/memory_system.hpp"
#include "sweep/run.hpp"
#include "sweep/sweep_args.hpp"

namespace {

using synthplan_fuzz::require;

// Each row of out, after the header, is the row of its own plan, made and
// written the plainest way: for the board, whatever it is.
void require_whole_rows(std::string_view out, const synthplan::sweep_args& args) {
  if (out.empty()) {
    return;
  }
  require(out.back() == '\n', "the output ends with a whole line");
  const bool json = args.format == synthplan::sweep_format::jsonl;
  const bool csv = args.format == synthplan::sweep_format::csv || json;
  if (json) {
    // No header: every line an object.
  } else if (csv) {
    std::string header(args.in_band ? synthplan::csv_header_in_band : synthplan::csv_header);
    if (args.spurs.phase_bits != 0) {
      header.insert(header.size() - 1, synthplan::spur_header);
    }
    require(out.substr(0, header.size()) == header, "the header");
    out.remove_prefix(header.size());
  } else {
    const std::size_t rows = out.find("[] = {\n");
    require(rows != std::string_view::npos, "the table's start");
    out.remove_prefix(rows + 7);
  }
  while (!out.empty() && out.substr(0, 3) != "};\n") {
    const std::string_view line = out.substr(0, out.find('\n') + 1);
    out.remove_prefix(line.size());
    std::int64_t desired = 0;
    for (const char c : line.substr(json ? 14 : csv ? 0 : 3)) {
      if (c < '0' || c > '9') {
        break;
      }
      desired = desired * 10 + (c - '0');
    }
    require(desired >= synthplan::lowest_desired_of(args.plan_board) && desired <= 2'147'483'647,
            "a row's desired");
    const auto d = static_cast<std::int32_t>(desired);
    const synthplan::plan p =
        args.spurs.max_loop_spur
            ? *synthplan::make_nearest_plan(args.plan_board, d,
                                            synthplan::spur_limit{args.spurs.phase_bits,
                                                                  *args.spurs.loop_bw_hz,
                                                                  *args.spurs.max_loop_spur})
            : *synthplan::make_plan(args.plan_board, d,
                                    args.nearest ? synthplan::plan_rule::nearest
                                                 : synthplan::plan_rule::ordinary);
    char row[synthplan::csv_row_max];
    char* end = csv ? synthplan::write_board_csv_row(row, p) : synthplan::write_c_row(row, p);
    if (csv && args.in_band) {
      end[-1] = ',';
      *end++ = synthplan::in_band(args.plan_board, p) ? '1' : '0';
      *end++ = '\n';
    }
    if (csv && args.spurs.phase_bits != 0) {
      // The library's spurs of the plan, one call each.
      const std::optional<synthplan::spur> in_loop =
          args.spurs.loop_bw_hz ? synthplan::loop_spur(args.plan_board, p, args.spurs.phase_bits,
                                                       *args.spurs.loop_bw_hz)
                                : std::nullopt;
      end = synthplan::write_spur_fields(
          end - 1, synthplan::worst_spur(args.plan_board, p.ftw, args.spurs.phase_bits, 0),
          in_loop);
      *end++ = '\n';
    }
    char object[synthplan::json_row_max];
    if (json) {
      end = synthplan::write_json_row(object, row, end, args.in_band);
    }
    const char* const text = json ? object : row;
    require(line == std::string_view(text, static_cast<std::size_t>(end - text)), "a row's text");
  }
  require(out.empty() || out == synthplan::c_table_end(args.name), "the table's end");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) {
    return -1;
  }
  synthplan::memory_system memory;
  if (data[0] != 0) {
    memory.out.room = std::size_t{data[0]} * 97;
  }
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> args;
  while (args.size() < 6 && !rest.empty() && rest.front() != '\n') {
    const std::size_t end = rest.find('\0');
    args.push_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  if (!rest.empty() && rest.front() == '\n') {
    rest.remove_prefix(1);
  }
  memory.list = std::string(rest);
  memory.piece = 61;
  memory.unopened_list = "missing";
  const synthplan::sweep_args parsed = synthplan::parse_sweep_args(args);
  if (parsed.action == synthplan::sweep_action::band &&
      (std::int64_t{parsed.to} - parsed.from) / parsed.step >
          (parsed.spurs.max_loop_spur ? 500 : 20'000)) {
    return -1;
  }

  const int status = synthplan::run_sweep(args, memory.system());

  require(status == 0 || status == 1 || status == 2, "the status is 0, 1 or 2");
  if (status == 0 && parsed.action == synthplan::sweep_action::calibrate) {
    // A fit says what it is on standard error, one line (none with -q),
    // then any warnings.
    std::string_view err = memory.err.text;
    bool first = true;
    while (!err.empty()) {
      const std::string_view line = err.substr(0, err.find('\n') + 1);
      const bool summary = line.rfind("synthplan-sweep: fitted clock ", 0) == 0;
      require(line.back() == '\n' && (summary ? first && !parsed.quiet
                                              : line.rfind("synthplan-sweep: warning: ", 0) == 0),
              "a fit writes its summary, then its warnings, on standard error");
      first = false;
      err.remove_prefix(line.size());
    }
    require(parsed.quiet || memory.err.text.rfind("synthplan-sweep: fitted clock ", 0) == 0,
            "a fit writes its summary unless quiet");
  } else {
    require(status != 0 || memory.err.text.empty(), "success writes nothing to standard error");
  }
  if (status == 1) {
    const std::string message = synthplan::cannot_write_message("synthplan-sweep");
    const std::string& err = memory.err.text;
    require(err.size() >= message.size() &&
                err.compare(err.size() - message.size(), message.size(), message) == 0,
            "a failed write ends with its message");
    return 0;
  }
  // The rows this model writes the plainest way: the ordinary and nearest
  // rules, with spur columns. Hop tables, searches and alias columns have
  // fuzzers and tests of their own.
  const bool rows = (parsed.action == synthplan::sweep_action::band ||
                     parsed.action == synthplan::sweep_action::list) &&
                    !parsed.hop && !parsed.searched && parsed.spurs.harmonics == 0;
  if (rows && parsed.output.empty()) {
    require_whole_rows(memory.out.text, parsed);
  }
  if (rows && !parsed.output.empty()) {
    require(memory.out.text.empty(), "--output writes nothing to standard output");
    require(memory.output_kept == (status == 0), "--output keeps the file exactly on success");
    require_whole_rows(memory.output.text, parsed);
  }
  return 0;
}
