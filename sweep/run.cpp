#include "sweep/run.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <synthplan/plan.hpp>

#include "io/stdio_sink.hpp" // cannot_write_message
#include "rows/band_plans.hpp"
#include "rows/board_options.hpp"
#include "rows/c_table.hpp"
#include "rows/calibration.hpp"
#include "rows/csv_row.hpp"
#include "rows/json_row.hpp"
#include "rows/list_parser.hpp"
#include "rows/quote.hpp"
#include "rows/spur_columns.hpp"
#include "sweep/block_output.hpp"
#include "sweep/parallel_band.hpp"
#include "sweep/sweep_args.hpp"
#include "sweep/terminal_progress.hpp"

namespace synthplan {

namespace {

constexpr std::string_view program = sweep_program;

bool write_text(sink to, std::string_view text) { return to.write(to.stream, text); }

// "synthplan-sweep: TEXT", one line on standard error.
void report(const sweep_system& system, std::string_view text) {
  write_text(system.err, std::string(program).append(": ").append(text).append("\n"));
}

// How often, in rows, the clock is read for the progress line.
constexpr std::uint64_t rows_per_tick = 1 << 16;

// The rule the arguments ask for: --nearest, under --max-loop-spur where
// it is given.
rule rule_of(const sweep_args& args) {
  rule r{args.nearest ? plan_rule::nearest : plan_rule::ordinary, std::nullopt};
  if (args.max_loop_spur) {
    r.loop_spur = spur_limit{args.phase_bits, *args.loop_bw_hz, *args.max_loop_spur};
  }
  return r;
}

// Writes the rows in the chosen format: the header, then a row per plan.
struct row_format {
  const sweep_args& args;
  std::string start;
  std::string end;
  planner plans;
  // The spur columns, with --phase-bits in CSV and JSON Lines.
  std::optional<spur_columns> spurs;
  rule chosen_rule = rule_of(args);

  plan plan_of(std::int32_t desired) const { return plan_under(plans, chosen_rule, desired); }

  char* write(char* out, const plan& p) const {
    if (args.format == sweep_format::c) {
      return write_c_row(out, p);
    }
    // JSON Lines: the CSV row first, then its fields as an object.
    char csv[csv_row_max];
    char* const row = args.format == sweep_format::jsonl ? csv : out;
    char* end = write_csv_row(plans, row, p);
    if (args.in_band) {
      end[-1] = ','; // over the newline
      *end++ = in_band(args.plan_board, p) ? '1' : '0';
      *end++ = '\n';
    }
    if (spurs) {
      end = spurs->write(end - 1, p); // over the newline
      *end++ = '\n';
    }
    return args.format == sweep_format::jsonl ? write_json_row(out, csv, end, args.in_band) : end;
  }
};

row_format format_of(const sweep_args& args, const std::vector<std::string_view>& command) {
  const planner plans = planner_for(args.plan_board);
  if (args.format == sweep_format::c) {
    return {args, c_table_start(command, args.name), c_table_end(args.name), plans, {}};
  }
  std::optional<spur_columns> spurs;
  if (args.phase_bits != 0) {
    spurs.emplace(plans, args.phase_bits, args.loop_bw_hz);
  }
  if (args.format == sweep_format::jsonl) {
    return {args, {}, {}, plans, spurs}; // no header: every line an object
  }
  std::string header(args.in_band ? csv_header_in_band : csv_header);
  if (spurs) {
    header.insert(header.size() - 1, spur_header);
  }
  return {args, header, {}, plans, spurs};
}

// What the rows go to, and whether all of it went out so far.
struct row_output {
  const sweep_system& system;
  block_output& block;

  // Every row so far out of the block and of any buffer below it.
  bool flush() { return block.flush() && system.flush_out(system.context); }
};

// The rows of a band, each written by Row(out, plan).
template <class Row>
void write_band(const sweep_args& args, const sweep_system& system, block_output& output,
                const row_format& format, Row row) {
  const std::uint64_t total =
      static_cast<std::uint64_t>((std::int64_t{args.to} - args.from) / args.step) + 1;
  const band_block band{args.from, args.step, static_cast<std::int64_t>(total)};
  terminal_progress progress(system, !args.quiet, total, 0);
  if (args.jobs > 1) {
    write_band_parallel(band, args.jobs, output, progress, format.plans, format.chosen_rule, row);
    return;
  }
  std::uint64_t rows = 0;
  plan_band(format.plans, format.chosen_rule, band, [&](const plan& p) {
    output.advance(row(output.cursor(), p));
    if (++rows % rows_per_tick == 0) {
      if (!output.all_written()) {
        return false;
      }
      progress.tick(rows, 0);
    }
    return true;
  });
}

// The band in the format asked for, by the rule asked for: the nominal
// board's CSV rows and any C rows straight, every other the format's own
// way.
void write_band_rows(const sweep_args& args, const sweep_system& system, block_output& output,
                     const row_format& format) {
  if (format.plans.nominal() && !args.in_band && !format.spurs &&
      args.format == sweep_format::csv) {
    write_band(args, system, output, format,
               [](char* out, const plan& p) { return write_csv_row(out, p); });
  } else if (args.format == sweep_format::c) {
    write_band(args, system, output, format,
               [](char* out, const plan& p) { return write_c_row(out, p); });
  } else {
    write_band(args, system, output, format,
               [&format](char* out, const plan& p) { return format.write(out, p); });
  }
}

// What is wrong with a list line, or "" for a line to plan or skip; lowest
// is the lowest frequency with a plan on b.
std::string fault_of(const list_line& line, const board& b, std::int32_t lowest) {
  const std::string shown = quoted(line.shown, line.shortened);
  switch (line.kind) {
  case list_line::line_kind::skip:
    return {};
  case list_line::line_kind::bad:
    return "not plain decimal digits: " + shown;
  case list_line::line_kind::too_large:
    return "above 2147483647 Hz: " + shown;
  case list_line::line_kind::too_long:
    return "more than 20 digits: " + shown;
  case list_line::line_kind::value:
    break;
  }
  if (line.value < lowest) {
    return no_plan_below(b) + ": " + shown;
  }
  return {};
}

// The list or readings file as messages name it.
std::string list_name(const sweep_args& args) {
  return args.list == "-" ? "standard input" : quoted(args.list);
}

// Opens args.list, or says why not.
bool open_list_file(const sweep_args& args, const sweep_system& system, const std::string& name,
                    list_file& file) {
  std::string reason;
  if (!system.open_list(system.context, args.list, file, reason)) {
    report(system, "cannot open " + name + ": " + reason);
    return false;
  }
  return true;
}

// Plans each line of the list; returns the exit status.
int write_list(const sweep_args& args, const sweep_system& system, const row_format& format,
               row_output output) {
  const std::string name = list_name(args);
  list_file file;
  std::string reason;
  if (!open_list_file(args, system, name, file)) {
    return 2;
  }
  terminal_progress progress(system, !args.quiet, 0, file.size);

  list_parser parser(std::numeric_limits<std::int32_t>::max());
  const std::int32_t lowest = lowest_desired_of(args.plan_board);
  std::uint64_t rows = 0, bytes = 0;
  std::string failure;
  const auto on_line = [&](const list_line& line) {
    failure = fault_of(line, args.plan_board, lowest);
    if (!failure.empty()) {
      failure = name + ":" + std::to_string(line.number) + ": " + failure;
      return false;
    }
    if (line.kind == list_line::line_kind::skip) {
      return true;
    }
    output.block.advance(
        format.write(output.block.cursor(), format.plan_of(static_cast<std::int32_t>(line.value))));
    if (++rows % rows_per_tick == 0) {
      progress.tick(rows, bytes);
    }
    return output.block.all_written();
  };

  char chunk[1 << 16];
  bool going = true;
  bool started = false; // the format's start written, once the list could be read
  while (going) {
    // Rows go out before a read that may wait, so each shows as soon as its
    // line has come, and a sweep stopped while it waits has written them.
    if (started && file.may_wait && !output.flush()) {
      break;
    }
    const std::ptrdiff_t n = system.read_list(system.context, file, chunk, sizeof chunk, reason);
    if (n < 0) {
      failure = "cannot read " + name + ": " + reason;
      break;
    }
    if (!started) {
      output.block.append(format.start);
      started = true;
    }
    if (n == 0) {
      parser.finish(on_line);
      break;
    }
    bytes += static_cast<std::uint64_t>(n);
    going = parser.feed({chunk, static_cast<std::size_t>(n)}, on_line);
    progress.tick(rows, bytes); // a slow pipe shows progress between rows too
  }
  system.close_list(system.context, file);
  if (!failure.empty()) {
    // The rows before the bad line stand, and go out before the message;
    // the table is not closed.
    output.flush();
    report(system, failure);
    return 2;
  }
  if (rows == 0 && !format.end.empty() && output.block.all_written()) {
    output.block.discard();
    report(system, name + " has no frequencies, and a C table cannot be empty");
    return 2;
  }
  output.block.append(format.end);
  return 0;
}

// Fits the board's clock to the readings in args.list and writes it and
// the residuals; returns the exit status. Nothing goes to standard output
// unless every reading is good and the fit is taken.
int write_calibration(const sweep_args& args, const sweep_system& system, block_output& output) {
  const std::string name = list_name(args);
  list_file file;
  std::string reason;
  if (!open_list_file(args, system, name, file)) {
    return 2;
  }
  // Readings are few: the file whole, up to 16 MiB.
  constexpr std::size_t text_max = std::size_t{1} << 24;
  std::string text;
  char chunk[1 << 16];
  bool read = true;
  for (;;) {
    const std::ptrdiff_t n = system.read_list(system.context, file, chunk, sizeof chunk, reason);
    if (n <= 0) {
      read = n == 0;
      break;
    }
    text.append(chunk, static_cast<std::size_t>(n));
    if (text.size() > text_max) {
      reason = "more than 16 MiB of readings";
      read = false;
      break;
    }
  }
  system.close_list(system.context, file);
  if (!read) {
    report(system, "cannot read " + name + ": " + reason);
    return 2;
  }
  const calibration_readings readings = read_calibration(text, name, args.plan_board);
  if (!readings.error.empty()) {
    report(system, readings.error);
    return 2;
  }
  const plan_rule rule = args.nearest ? plan_rule::nearest : plan_rule::ordinary;
  std::int64_t fitted = 0;
  const std::string fault = fit_readings(args.plan_board, rule, readings.readings, fitted);
  if (!fault.empty()) {
    report(system, name + ": " + fault);
    return 2;
  }
  if (args.max_offset_milli_ppm) {
    const std::string far = offset_fault(args.plan_board, fitted, *args.max_offset_milli_ppm);
    if (!far.empty()) {
      report(system, name + ": " + far);
      return 2;
    }
  }
  // Through the block, as every row: a write that fails is told as theirs,
  // and then the fit says nothing of itself.
  output.append(calibration_text(args.plan_board, rule, readings.readings, fitted));
  if (!output.flush() || !system.flush_out(system.context)) {
    return 0;
  }
  const fit_summary summary = summarize_fit(args.plan_board, rule, readings.readings, fitted, name);
  if (!args.quiet) {
    report(system, summary.line);
  }
  for (const std::string& warning : summary.warnings) {
    report(system, warning);
  }
  return 0;
}

// Standard output written out, or the status 1 with its message.
int finish_output(const sweep_system& system, bool written, int status) {
  if (written && system.flush_out(system.context)) {
    return status;
  }
  write_text(system.err, cannot_write_message(program));
  return 1;
}

// The rows of a band or a list, to standard output or the --output file;
// returns the exit status.
int write_sweep(const sweep_args& args, const sweep_system& system,
                const std::vector<std::string_view>& command) {
  sink out = system.out;
  if (!args.output.empty()) {
    std::string reason;
    if (!system.open_output(system.context, args.output, out, reason)) {
      report(system, "cannot write " + quoted(args.output) + ": " + reason);
      return 1; // an output that cannot be written, as a failed write
    }
  }
  block_output block(out);
  const row_format format = format_of(args, command);
  int status = 0;
  if (args.action == sweep_action::calibrate) {
    status = write_calibration(args, system, block);
  } else if (args.action == sweep_action::list) {
    status = write_list(args, system, format, {system, block});
  } else {
    block.append(format.start);
    write_band_rows(args, system, block, format);
    block.append(format.end);
  }
  // A full disk or a closed pipe may show only when the last block goes out.
  const bool written = block.flush();
  if (args.output.empty()) {
    return finish_output(system, written, status);
  }
  const bool flushed = written && system.flush_out(system.context);
  std::string reason;
  const bool kept = system.close_output(system.context, flushed && status == 0, reason);
  if (!flushed) {
    report(system, "cannot write " + quoted(args.output));
    return 1;
  }
  if (status == 0 && !kept) {
    report(system, "cannot write " + quoted(args.output) + ": " + reason);
    return 1;
  }
  return status;
}

} // namespace

int run_sweep(const std::vector<std::string_view>& args, const sweep_system& system) {
  // The command as a C table names it: by its name, not the path it ran
  // from, and with only the arguments that make the table.
  std::vector<std::string_view> command = {program};
  const std::vector<std::string_view> words = table_words(args);
  command.insert(command.end(), words.begin(), words.end());
  sweep_args parsed = parse_sweep_args(args);
  // One thread where threads are missing and for lists, whose rows go out
  // as their lines come; else as asked, or as many as the CPUs.
  if (!SYNTHPLAN_SWEEP_THREADS || parsed.action != sweep_action::band) {
    parsed.jobs = 1;
  } else if (parsed.jobs == 0) {
    parsed.jobs = std::max(1u, std::min(system.cpu_count, sweep_jobs_max));
  }
  bool written = true;
  switch (parsed.action) {
  case sweep_action::error:
    write_text(system.err, parsed.error);
    write_text(system.err, sweep_usage);
    return 2;
  case sweep_action::help:
    written = write_text(system.out, sweep_usage) && write_text(system.out, sweep_help);
    break;
  case sweep_action::version:
    written = write_text(system.out, "synthplan-sweep " SYNTHPLAN_VERSION "\n");
    break;
  case sweep_action::band:
  case sweep_action::list:
  case sweep_action::calibrate:
    return write_sweep(parsed, system, command);
  }
  return finish_output(system, written, 0);
}

} // namespace synthplan
