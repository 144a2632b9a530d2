#include "sweep/run.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <synthplan/detail/decimal_digits.hpp>
#include <synthplan/hop.hpp>
#include <synthplan/search.hpp>

#include <synthplan/plan.hpp>

#include "io/stdio_sink.hpp" // cannot_write_message
#include "rows/formats/alias_columns.hpp"
#include "rows/formats/c_table.hpp"
#include "rows/formats/calibration_text.hpp"
#include "rows/formats/csv_row.hpp"
#include "rows/formats/hop_rows.hpp"
#include "rows/formats/json_row.hpp"
#include "rows/formats/load_columns.hpp"
#include "rows/formats/settle_columns.hpp"
#include "rows/formats/spur_columns.hpp"
#include "rows/kernels/band_plans.hpp"
#include "rows/kernels/search_band.hpp"
#include "rows/kernels/search_cost.hpp"
#include "rows/kernels/search_parts.hpp"
#include "rows/kernels/search_rows.hpp"
#include "rows/options/board_options.hpp"
#include "rows/options/calibration.hpp"
#include "rows/options/hop_set.hpp"
#include "rows/options/layout_bounds.hpp"
#include "rows/options/layout_reader.hpp"
#include "rows/options/list_parser.hpp"
#include "rows/options/rule_options.hpp"
#include "rows/options/search_options.hpp"
#include "rows/text/quote.hpp"
#include "rows/text/search_reasons.hpp"
#include "sweep/block_output.hpp"
#include "sweep/parallel_band.hpp"
#include "sweep/sweep_args.hpp"
#include "sweep/terminal_progress.hpp"
#include "sweep/work_note.hpp"

namespace synthplan {

namespace {

constexpr std::string_view program = sweep_program;

bool write_text(sink to, std::string_view text) { return to.write(to.stream, text); }

// "synthplan-sweep: TEXT", one line on standard error.
void report(const sweep_system& system, std::string_view text) {
  write_text(system.err, std::string(program).append(": ").append(text).append("\n"));
}

// A long run's note of its work, where there is one and -q is not given.
void tell_work(const sweep_args& args, const sweep_system& system, const std::string& note) {
  if (!note.empty() && !args.quiet) {
    report(system, note);
  }
}

// How often, in rows, the clock is read for the progress line.
constexpr std::uint64_t rows_per_tick = 1 << 16;

// What the notes of several threads' rows are held by.
#if SYNTHPLAN_SWEEP_THREADS
using note_mutex = std::mutex;
#else
struct note_mutex { // one thread: nothing to hold
  void lock() {}
  void unlock() {}
};
#endif

struct held_note {
  explicit held_note(note_mutex& m) : m_(m) { m_.lock(); }
  ~held_note() { m_.unlock(); }
  held_note(const held_note&) = delete;
  held_note& operator=(const held_note&) = delete;
  note_mutex& m_;
};

// What one sequence of rows keeps from one row to the next for its
// columns: the settling's step and the registers' words before.
struct row_memo {
  settle_columns::memo steps;
  load_columns::memo words;
};

// The first row whose values do not fit the layout's fields, which is
// not written and ends the table: a band's least desired value (each
// thread's rows stop at their own first), a list's first.
class misfit_note {
public:
  void saw(std::int64_t desired, std::int32_t r1, const plan& p) {
    const held_note hold(lock_);
    if (!first_ || desired < first_->desired) {
      first_ = row{desired, r1, p.ndiv, p.ftw};
    }
  }
  bool any() const {
    const held_note hold(lock_);
    return first_.has_value();
  }
  // The message of the first, in the layout's words.
  std::string text(const board_layout& layout) const {
    const held_note hold(lock_);
    std::uint64_t words[layout_registers_max];
    return words_or_message(layout, first_->r1, first_->ndiv, first_->ftw, first_->desired, words);
  }

private:
  struct row {
    std::int64_t desired;
    std::int32_t r1, ndiv;
    std::int64_t ftw; // below 2^32, as every plan's
  };
  mutable note_mutex lock_;
  std::optional<row> first_;
};

// Writes the rows in the chosen format: the header, then a row per plan.
struct row_format {
  const sweep_args& args;
  std::string start;
  std::string end;
  planner board_planner;
  // The spur columns, with --phase-bits in CSV and JSON Lines.
  std::optional<spur_columns> spurs;
  // The alias columns, with --harmonics in CSV and JSON Lines.
  std::optional<alias_columns> aliases;
  // The settling columns, with --settle: each row's from the row before.
  std::optional<settle_columns> settle = settle_of(args);
  rule chosen_rule = rule_of(args.nearest, args.spurs);
  std::optional<search> searched = search_of(args.searched, args.spurs);
  // The registers' columns, with --layout: each row's words, and with no
  // alternatives the registers a step writes.
  std::optional<load_columns> load = load_of(args);
  std::unique_ptr<misfit_note> misfits = std::make_unique<misfit_note>();
  // In a C table, the registers written once and left out of its rows
  // (every one where the rows hold none).
  std::uint32_t c_once = ~0u;

  plan plan_of(std::int32_t desired) const {
    return plan_under(board_planner, chosen_rule, desired);
  }

  // The row of a search's choice: its rank (with --alternatives) and r1
  // (with --r1-range) after desired_hz, then the row of its plan.
  char* write_choice(char* out, std::size_t rank, const choice& c, row_memo* memo = nullptr) const {
    if (args.format == sweep_format::hex) {
      return write(out, c.p, c.r1, nullptr, memo);
    }
    if (args.format == sweep_format::c) {
      return with_c_bytes(args.r1_column ? write_c_r1_row(out, c.r1, c.p) : write_c_row(out, c.p),
                          c.p, c.r1);
    }
    char row[loaded_row_max];
    const char* const row_end = write(row, c.p, c.r1, nullptr, memo);
    if (row_end == nullptr) {
      return nullptr;
    }
    const auto* comma =
        static_cast<const char*>(std::memchr(row, ',', static_cast<std::size_t>(row_end - row)));
    const auto head = static_cast<std::size_t>(comma + 1 - row);
    std::memcpy(out, row, head);
    out += head;
    const bool json = args.format == sweep_format::jsonl;
    const auto field = [&](std::string_view name, std::uint32_t value) {
      if (json) {
        *out++ = '"';
        std::memcpy(out, name.data(), name.size());
        out += name.size();
        *out++ = '"';
        *out++ = ':';
      }
      out = detail::digits::put_decimal32(out, value);
      *out++ = ',';
    };
    if (args.alternatives != 0) {
      field(rank_column_name, static_cast<std::uint32_t>(rank));
    }
    if (args.r1_column) {
      field(r1_column_name, static_cast<std::uint32_t>(c.r1));
    }
    const auto tail = static_cast<std::size_t>(row_end - (comma + 1));
    std::memcpy(out, comma + 1, tail);
    return out + tail;
  }

  // last, where given, keeps the alias fields from one row to the next of
  // one thread's rows; memo, which --settle and --layout need, the row
  // before. Nothing (nullptr) for a row whose values do not fit the
  // layout's fields, which misfits is told of.
  char* write(char* out, const plan& p, std::int32_t r1 = 0, alias_columns::memo* last = nullptr,
              row_memo* memo = nullptr) const {
    if (args.format == sweep_format::c) {
      return with_c_bytes(write_c_row(out, p), p, r1);
    }
    if (args.format == sweep_format::hex) {
      const std::int32_t divider = r1_of(r1);
      char* const end = load->write_hex(out, args.hex_register, divider, p.ndiv, p.ftw);
      if (end == nullptr) {
        misfits->saw(p.desired, divider, p);
      }
      return end;
    }
    // JSON Lines: the CSV row first, then its fields as an object.
    char csv[csv_row_max];
    char* const row = args.format == sweep_format::jsonl ? csv : out;
    char* end = write_csv_row(board_planner, row, p);
    if (args.in_band) {
      end[-1] = ','; // over the newline
      *end++ = in_band(args.plan_board, p) ? '1' : '0';
      *end++ = '\n';
    }
    if (spurs) {
      end = spurs->write(end - 1, p, r1); // over the newline
      *end++ = '\n';
    }
    if (aliases) {
      end =
          last != nullptr ? aliases->write(end - 1, p, r1, *last) : aliases->write(end - 1, p, r1);
      *end++ = '\n';
    }
    if (settle) {
      end = settle->write(end - 1, setting_of(p, r1), memo->steps, p.desired);
      *end++ = '\n';
    }
    const bool json = args.format == sweep_format::jsonl;
    if (json) {
      end = write_json_row(out, csv, end,
                           row_columns{args.in_band, spurs.has_value(), aliases.has_value(),
                                       aliases && aliases->loop_level(), settle.has_value()});
    }
    return load ? write_words(end - (json ? 2 : 1), p, r1, *memo) : end;
  }

  // A C row written up to end ("},\n"), its registers' bytes put in
  // before its closing brace where the rows hold them; or nullptr with the
  // misfit told.
  char* with_c_bytes(char* end, const plan& p, std::int32_t r1) const {
    if (!load) {
      return end;
    }
    const std::int32_t divider = r1_of(r1);
    if (!load->fits(divider, p.ndiv, p.ftw)) {
      misfits->saw(p.desired, divider, p);
      return nullptr;
    }
    if (c_once == ~0u) {
      return end;
    }
    char* out = end - 3;
    *out++ = ',';
    *out++ = ' ';
    out = load->write_c_bytes(out, divider, p.ndiv, p.ftw, c_once);
    std::memcpy(out, "},\n", 3);
    return out + 3;
  }

  // The registers' columns over the row's end (its newline, or the JSON
  // object's closing brace), or nullptr with the misfit told.
  char* write_words(char* at, const plan& p, std::int32_t r1, row_memo& memo) const {
    const std::int32_t divider = r1_of(r1);
    char* const end = load->write(at, divider, p.ndiv, p.ftw, memo.words);
    if (end == nullptr) {
      misfits->saw(p.desired, divider, p);
    }
    return end;
  }

  // The most a row takes.
  std::size_t row_bytes() const { return load ? loaded_row_max : row_max; }

  // A row's r1: a search's, or (0) the board's own.
  std::int32_t r1_of(std::int32_t r1) const { return r1 != 0 ? r1 : args.plan_board.r1; }

  // What the loop is loaded with for plan p at r1 (0: the board's own).
  loop_setting setting_of(const plan& p, std::int32_t r1) const {
    return {r1_of(r1), p.ndiv, p.ftw, p.ddsout};
  }

  static std::optional<load_columns> load_of(const sweep_args& args) {
    if (!args.registers) {
      return std::nullopt;
    }
    return load_columns(*args.registers, args.alternatives == 0,
                        args.format == sweep_format::jsonl);
  }

  static std::optional<settle_columns> settle_of(const sweep_args& args) {
    if (!args.settle_hz || args.hop) {
      return std::nullopt; // a hop table's rows write their own
    }
    return settle_columns(args.plan_board.ddsclk_millihertz,
                          {*args.spurs.loop_bw_hz, args.phase_margin_deg, *args.settle_hz});
  }
};

row_format format_of(const sweep_args& args, const std::vector<std::string_view>& command) {
  const planner board_planner = planner_for(args.plan_board);
  if (args.format == sweep_format::c) {
    if (!args.registers) {
      return {args,
              c_table_start(command, args.name, args.r1_column),
              c_table_end(args.name),
              board_planner,
              {},
              {}};
    }
    // With a layout each row holds its registers' bytes, but those of
    // the registers it does not vary, which are written once.
    const std::uint32_t varies = 1u << static_cast<int>(load_value::ndiv) |
                                 1u << static_cast<int>(load_value::ftw) |
                                 (args.r1_column ? 1u << static_cast<int>(load_value::r1) : 0u);
    const std::uint32_t once = c_once_registers(*args.registers, varies);
    const bool loaded_rows = once + 1 != 1u << args.registers->registers.size();
    const std::string types = load_columns(*args.registers, false, false)
                                  .c_types(args.name, once, args.plan_board.r1, 0, 0);
    row_format format{args,
                      c_table_start(command, args.name, args.r1_column, types, loaded_rows),
                      c_table_end(args.name),
                      board_planner,
                      {},
                      {}};
    format.c_once = loaded_rows ? once : ~0u;
    return format;
  }
  std::optional<spur_columns> spurs;
  if (args.spurs.phase_bits != 0) {
    spurs.emplace(board_planner, args.spurs.phase_bits, args.spurs.loop_bw_hz);
  }
  std::optional<alias_columns> aliases;
  if (args.spurs.harmonics != 0) {
    aliases.emplace(board_planner, args.spurs.harmonics, args.spurs.loop_bw_hz,
                    args.spurs.harmonic_dbc);
  }
  if (args.format == sweep_format::jsonl) {
    return {args, {}, {}, board_planner, spurs, aliases}; // no header: every line an object
  }
  if (args.format == sweep_format::hex) {
    return {args, hex_file_start(command), {}, board_planner, {}, {}};
  }
  std::string header(args.in_band ? csv_header_in_band : csv_header);
  if (spurs) {
    header.insert(header.size() - 1, spur_header);
  }
  if (aliases) {
    header.insert(header.size() - 1, alias_header);
    if (aliases->loop_level()) {
      header.insert(header.size() - 1, loop_alias_header);
    }
  }
  if (args.settle_hz && !args.hop) {
    header.insert(header.size() - 1, settle_header);
  }
  // A search's columns, after desired_hz.
  std::string search_columns;
  if (args.alternatives != 0) {
    search_columns.append(",").append(rank_column_name);
  }
  if (args.r1_column) {
    search_columns.append(",").append(r1_column_name);
  }
  header.insert(column_names[0].size(), search_columns);
  if (args.registers) {
    header.insert(header.size() - 1,
                  load_columns(*args.registers, args.alternatives == 0, false).header());
  }
  return {args, header, {}, board_planner, spurs, aliases};
}

// What the rows go to, and whether all of it went out so far.
struct row_output {
  const sweep_system& system;
  block_output& block;

  // Every row so far out of the block and of any buffer below it.
  bool flush() { return block.flush() && system.flush_out(system.context); }
};

// The desired values a search kept no setting for: how many, and the
// first with its reason, packed as desired * 8 + reason. A band's first is
// its least, however its chunks finish; a list's rows are added in the
// list's order, on one thread, and its first is the first added.
struct fallback_tally {
  bool in_list_order = false;
  std::atomic<std::uint64_t> count{0};
  std::atomic<std::uint64_t> first{std::numeric_limits<std::uint64_t>::max()};

  void add(const choice& c) {
    if (c.reason == search_reason::kept) {
      return;
    }
    const std::uint64_t before = count.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t key =
        static_cast<std::uint64_t>(c.p.desired) * 8 + static_cast<std::uint64_t>(c.reason);
    if (in_list_order) {
      if (before == 0) {
        first.store(key, std::memory_order_relaxed);
      }
      return;
    }
    std::uint64_t seen = first.load(std::memory_order_relaxed);
    while (key < seen && !first.compare_exchange_weak(seen, key, std::memory_order_relaxed)) {
    }
  }

  // "N of TOTAL frequencies ...", once, where any row took the fallback.
  void report_to(const sweep_system& system, const search& s, std::uint64_t total) const {
    const std::uint64_t none = count.load();
    if (none == 0) {
      return;
    }
    const std::uint64_t key = first.load();
    const auto reason = static_cast<search_reason>(key % 8);
    report(system, std::to_string(none) + " of " + std::to_string(total) +
                       " frequencies have no setting the search keeps, the first " +
                       std::to_string(key / 8) + " Hz: " + search_reason_text(reason, s) +
                       "; their rows are the board's ordinary plans");
  }
};

// A band's rows in the format's own way, with what its alias and settling
// columns keep from one row to the next.
struct format_row {
  const row_format* format;
  std::optional<alias_columns::memo> aliases;
  row_memo memo;

  format_row(const row_format& f, slow_pfd_sink* note)
      : format(&f), aliases(f.aliases ? std::optional(f.aliases->new_memo(!f.chosen_rule.nearest()))
                                      : std::nullopt) {
    memo.steps.note = note;
  }
  char* operator()(char* out, const plan& p) {
    return format->write(out, p, 0, aliases ? &*aliases : nullptr, &memo);
  }
};

// The nominal board's CSV rows straight, and the registers' columns after
// them.
struct loaded_csv_row {
  const row_format* format;
  row_memo memo;
  char* operator()(char* out, const plan& p) {
    return format->write_words(write_csv_row(out, p) - 1, p, 0, memo);
  }
};

// Whether a band's rows may be refused (nullptr: a value that does not
// fit the layout's fields), which only those that write load words are.
template <class Row> constexpr bool row_may_fail = false;
template <> constexpr bool row_may_fail<format_row> = true;
template <> constexpr bool row_may_fail<loaded_csv_row> = true;

// Rows that start after a band's first: the row before them, for those
// that keep it.
template <class Row> void begin_after(Row&, const row_format&, const plan&) {}
void begin_after(row_memo& memo, const row_format& format, const plan& before, std::int32_t r1) {
  if (format.settle) {
    memo.steps.before = format.setting_of(before, r1);
  }
  if (format.load) {
    format.load->begin_after(format.r1_of(r1), before.ndiv, before.ftw, memo.words);
  }
}
void begin_after(format_row& row, const row_format& format, const plan& before) {
  begin_after(row.memo, format, before, 0);
}
void begin_after(loaded_csv_row& row, const row_format& format, const plan& before) {
  begin_after(row.memo, format, before, 0);
}

// The table's first row whose phase detector ran below ten times the
// loop's bandwidth, of whichever thread's rows: each sequence of rows tells
// its own first.

class slow_pfd_note final : public slow_pfd_sink {
public:
  void saw(std::int64_t order, double pfd_hz) override {
    const held_note hold(lock_);
    if (order < first_) {
      first_ = order;
      pfd_hz_ = pfd_hz;
    }
  }
  // Says it once, after the rows, where there was one.
  void tell(const sweep_system& system) const {
    const held_note hold(lock_);
    if (first_ == std::numeric_limits<std::int64_t>::max()) {
      return;
    }
    char text[fixed6_max];
    report(system, "note: the PFD of " + std::string(text, write_fixed6(text, pfd_hz_)) +
                       " Hz is less than ten times --loop-bw: the settling figures are a "
                       "continuous loop's, which it no longer is");
  }

private:
  mutable note_mutex lock_;
  std::int64_t first_ = std::numeric_limits<std::int64_t>::max();
  double pfd_hz_ = 0;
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
    write_band_parallel(band, args.jobs, output, progress, 1, format.row_bytes(),
                        [&](band_block chunk, char* out) -> chunk_end {
                          // Each chunk its own copy of row, and of what it keeps from one row
                          // to the next, which is the row before the chunk where it needs it.
                          Row own = row;
                          if (chunk.from != band.from) {
                            begin_after(
                                own, format,
                                format.plan_of(static_cast<std::int32_t>(chunk.from - chunk.step)));
                          }
                          bool cut = false; // at a row that cannot be written
                          plan_band(format.board_planner, format.chosen_rule, chunk,
                                    [&out, &own, &cut](const plan& p) {
                                      char* const end = own(out, p);
                                      cut = end == nullptr;
                                      out = cut ? out : end;
                                      return !cut;
                                    });
                          return {out, cut};
                        });
    return;
  }
  // A tick's rows at a time, so that the row's loop keeps no count of its
  // own in memory: the rows' writes may alias anything it keeps there.
  block_output* const into = &output;
  bool cut = false; // at a row that cannot be written
  for (std::uint64_t rows = 0; rows < total;) {
    const std::uint64_t count = std::min<std::uint64_t>(rows_per_tick, total - rows);
    const band_block block{band.from + static_cast<std::int64_t>(rows) * band.step, band.step,
                           static_cast<std::int64_t>(count)};
    if constexpr (row_may_fail<Row>) {
      plan_band(format.board_planner, format.chosen_rule, block, [into, &row, &cut](const plan& p) {
        char* const end = row(into->cursor(), p);
        if (end == nullptr) {
          cut = true;
          return false;
        }
        into->advance(end);
        return true;
      });
    } else {
      // Rows that are always written, with no look at each: a band's
      // plain rows take a few nanoseconds, and a test a row shows.
      plan_band(format.board_planner, format.chosen_rule, block, [into, &row](const plan& p) {
        into->advance(row(into->cursor(), p));
        return true;
      });
    }
    rows += count;
    if (count < rows_per_tick || cut) {
      return; // the last rows: no look, as every tick's rows are whole
    }
    if (!output.all_written()) {
      return;
    }
    progress.tick(rows, 0);
  }
}

// The rows of a band under a search: each desired value's choices, best
// first, and the fallbacks told once at the end.
void write_search_band(const sweep_args& args, const sweep_system& system, block_output& output,
                       const row_format& format) {
  const search& s = *format.searched;
  const std::uint64_t total =
      static_cast<std::uint64_t>((std::int64_t{args.to} - args.from) / args.step) + 1;
  const band_block band{args.from, args.step, static_cast<std::int64_t>(total)};
  // The band's top row weighs the most.
  const std::int64_t top = args.from + static_cast<std::int64_t>(total - 1) * args.step;
  tell_work(args, system,
            search_work_note(search_settings_of(args.plan_board, s, static_cast<double>(top)),
                             static_cast<double>(total)));
  terminal_progress progress(system, !args.quiet, total, 0);
  fallback_tally fallbacks;
  // The rows of one desired value's choices.
  // Or nullptr where a row cannot be written.
  const auto rows_of = [&](char* out, const choice* best_first, std::size_t count,
                           row_memo& memo) -> char* {
    fallbacks.add(best_first[0]);
    for (std::size_t i = 0; i < count && out != nullptr; ++i) {
      out = format.write_choice(out, i + 1, best_first[i], &memo);
    }
    return out;
  };
  // With --settle or --layout (rank 1 alone) each row's step from the one
  // before.
  slow_pfd_note note;
  row_memo memo;
  memo.steps.note = &note;
  // Rows that each weigh more than a part (0.1 s or more a row, or a
  // desired value's alternatives): on one thread each desired value's
  // search in parts, the progress line drawn between them; on threads a
  // desired value a chunk, so that few rows are still shared among the
  // threads.
  const bool slow_rows = search_settings_of(args.plan_board, s, static_cast<double>(top)) >
                         system.search_part_settings;
  const auto per_desired =
      slow_rows ? chunk_rows
                : static_cast<std::int64_t>(std::max<std::size_t>(1, args.alternatives));
  bool written = true;
  if (slow_rows && args.jobs == 1) {
    std::uint64_t rows = 0;
    for (std::int64_t desired = band.from; rows < total && written; desired += band.step) {
      const auto between = [&](double) {
        progress.tick(rows, 0);
        return true;
      };
      const auto d = static_cast<std::int32_t>(desired);
      // The best alone, or the alternatives ranked, each in parts.
      choice ranked[search_plans_max];
      std::size_t count = 1;
      if (args.alternatives == 0) {
        ranked[0] =
            *search_plan_in_parts(args.plan_board, d, s, system.search_part_settings, between);
      } else {
        count = search_plans_in_parts(args.plan_board, d, s, ranked, args.alternatives,
                                      system.search_part_settings, between);
      }
      fallbacks.add(ranked[0]);
      for (std::size_t i = 0; i < count && written; ++i) {
        char* const end = format.write_choice(output.cursor(), i + 1, ranked[i], &memo);
        written = end != nullptr;
        if (written) {
          output.advance(end);
          written = output.all_written();
        }
      }
      progress.tick(++rows, 0);
    }
    written = written && output.all_written();
  } else if (args.jobs > 1) {
    written = write_band_parallel(
        band, args.jobs, output, progress, per_desired, format.row_bytes(),
        [&](band_block chunk, char* out) -> chunk_end {
          // Each chunk's steps from the row before it.
          row_memo own = memo;
          if ((format.settle || format.load) && args.alternatives == 0 && chunk.from != band.from) {
            const choice before = *search_plan(
                args.plan_board, static_cast<std::int32_t>(chunk.from - chunk.step), s);
            begin_after(own, format, before.p, before.r1);
          }
          bool cut = false; // at a row that cannot be written
          plan_search_band(format.board_planner, s, args.alternatives, chunk,
                           [&](const choice* best, std::size_t count) {
                             char* const end = rows_of(out, best, count, own);
                             cut = end == nullptr;
                             out = cut ? out : end;
                             return !cut;
                           });
          return {out, cut};
        });
  } else {
    std::uint64_t rows = 0;
    plan_search_band(format.board_planner, s, args.alternatives, band,
                     [&](const choice* best, std::size_t count) {
                       // A row at a time: the block has room for one.
                       fallbacks.add(best[0]);
                       for (std::size_t i = 0; i < count; ++i) {
                         char* const end =
                             format.write_choice(output.cursor(), i + 1, best[i], &memo);
                         if (end == nullptr) {
                           written = false;
                           return false;
                         }
                         output.advance(end);
                       }
                       if (++rows % rows_per_tick == 0) {
                         if (!output.all_written()) {
                           written = false;
                           return false;
                         }
                         progress.tick(rows, 0);
                       }
                       return true;
                     });
    written = written && output.all_written();
  }
  // The fallbacks are told once every row is out: after a failed write the
  // only word is that it failed.
  if (written && output.flush()) {
    fallbacks.report_to(system, s, total);
    note.tell(system);
  }
}

// The band in the format asked for, by the rule asked for: the nominal
// board's CSV rows and any C rows straight, every other the format's own
// way.
void write_band_rows(const sweep_args& args, const sweep_system& system, block_output& output,
                     const row_format& format) {
  if (format.searched) {
    write_search_band(args, system, output, format);
  } else if (format.board_planner.nominal() && !args.in_band && !format.spurs && !format.aliases &&
             !format.settle && !format.load && args.format == sweep_format::csv) {
    write_band(args, system, output, format,
               [](char* out, const plan& p) { return write_csv_row(out, p); });
  } else if (format.board_planner.nominal() && !args.in_band && !format.spurs && !format.settle &&
             !format.load && args.format == sweep_format::csv) {
    // The nominal board's rows and their alias fields, straight; by the
    // ordinary rule a word holds for several rows, and so do its fields.
    const alias_columns& aliases = *format.aliases;
    write_band(args, system, output, format,
               [&aliases, last = aliases.new_memo(!format.chosen_rule.nearest())](
                   char* out, const plan& p) mutable {
                 char* const end = aliases.write(write_csv_row(out, p) - 1, p, 0, last);
                 *end = '\n';
                 return end + 1;
               });
  } else if (format.board_planner.nominal() && !args.in_band && !format.spurs && !format.aliases &&
             !format.settle && args.format == sweep_format::csv) {
    write_band(args, system, output, format, loaded_csv_row{&format, {}});
  } else if (args.format == sweep_format::c && !format.load) {
    write_band(args, system, output, format,
               [](char* out, const plan& p) { return write_c_row(out, p); });
  } else {
    slow_pfd_note note;
    write_band(args, system, output, format, format_row(format, &note));
    if (output.all_written() && !format.misfits->any()) {
      note.tell(system);
    }
  }
}

// Takes a row written up to end: false, taking nothing, for a row that
// could not be written (nullptr).
bool advance_row(block_output& output, char* end) {
  if (end == nullptr) {
    return false;
  }
  output.advance(end);
  return true;
}

// The rows of one desired value under the search, best first: the best
// alone by the list's kernel, or where it weighs more than a part (of
// part_settings) in parts, tick() called between them; alternatives by
// search_plans, in parts too where they weigh more. False where a row
// could not be written.
template <class Tick>
bool write_search_rows(const row_format& format, search_rows& searches, block_output& output,
                       std::int32_t desired, fallback_tally& fallbacks, row_memo& memo,
                       double part_settings, Tick&& tick) {
  const board& b = format.board_planner.board_of();
  const search& s = *format.searched;
  if (format.args.alternatives == 0) {
    const choice best = search_settings_of(b, s, desired) > part_settings
                            ? *search_plan_in_parts(b, desired, s, part_settings,
                                                    [&tick](double) {
                                                      tick();
                                                      return true;
                                                    })
                            : searches.plan_of(desired);
    fallbacks.add(best);
    return advance_row(output, format.write_choice(output.cursor(), 1, best, &memo));
  }
  choice ranked[search_plans_max];
  const std::size_t count =
      search_settings_of(b, s, desired) > part_settings
          ? search_plans_in_parts(b, desired, s, ranked, format.args.alternatives, part_settings,
                                  [&tick](double) {
                                    tick();
                                    return true;
                                  })
          : search_plans(b, desired, s, ranked, format.args.alternatives);
  if (count > 0) { // none only for a search refused, which the options never make
    fallbacks.add(ranked[0]);
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!advance_row(output, format.write_choice(output.cursor(), i + 1, ranked[i], &memo))) {
      return false;
    }
  }
  return true;
}

// What is wrong with a list line, or "" for a line to plan or skip; lowest
// is the lowest frequency with a plan on b, in the line's units. decimals:
// the parser's, 0 for whole hertz or 6 for a hop table's microhertz.
std::string fault_of(const list_line& line, const board& b, std::int64_t lowest, int decimals = 0) {
  const std::string shown = quoted(line.shown, line.shortened);
  switch (line.kind) {
  case list_line::line_kind::skip:
    return {};
  case list_line::line_kind::bad:
    return (decimals == 0 ? "not plain decimal digits: "
                          : "not a frequency in hertz, digits with up to 6 decimals: ") +
           shown;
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
  fallback_tally fallbacks;
  fallbacks.in_list_order = true;
  std::optional<search_rows> searches;
  if (format.searched) {
    searches.emplace(format.board_planner, *format.searched);
  }
  double weighed = 0; // the search's settings, about, until they are told
  slow_pfd_note note; // with --settle or --layout, each row's step from the line before
  row_memo memo;
  memo.steps.note = &note;
  const auto on_line = [&](const list_line& line) {
    failure = fault_of(line, args.plan_board, lowest);
    if (!failure.empty()) {
      failure = name + ":" + std::to_string(line.number) + ": " + failure;
      return false;
    }
    if (line.kind == list_line::line_kind::skip) {
      return true;
    }
    const auto desired = static_cast<std::int32_t>(line.value);
    if (format.searched) {
      if (weighed <= large_work_settings) {
        const double per_row = search_settings_of(args.plan_board, *format.searched, desired);
        weighed += per_row;
        if (weighed > large_work_settings) {
          tell_work(args, system, list_work_note(weighed, per_row, line.number));
        }
      }
      if (!write_search_rows(format, *searches, output.block, desired, fallbacks, memo,
                             system.search_part_settings, [&] { progress.tick(rows, bytes); })) {
        return false;
      }
    } else if (!advance_row(output.block,
                            format.write(output.block.cursor(), format.plan_of(desired), 0, nullptr,
                                         &memo))) {
      return false;
    }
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
  if (failure.empty() && format.misfits->any()) {
    failure = name + ": " + format.misfits->text(*args.registers);
  }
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
  // What is told of the rows is told once they are out.
  if ((format.searched || format.settle) && output.block.flush()) {
    if (format.searched) {
      fallbacks.report_to(system, *format.searched, rows);
    }
    note.tell(system);
  }
  return 0;
}

// The values of a hop table, in microhertz: the list's lines (each with up
// to six decimals), the band's or the tones'; the whole set is read before
// a row is written. Or false with the message.
bool hop_values(const sweep_args& args, const sweep_system& system,
                std::vector<std::int64_t>& values, std::string& failure) {
  if (args.action == sweep_action::tones) {
    for (std::int64_t i = 0; i < args.tones.count; ++i) {
      values.push_back(args.tones.base_microhertz + i * args.tones.step_microhertz);
    }
    return true;
  }
  if (args.action == sweep_action::band) {
    for (std::int64_t d = args.from; d <= args.to; d += args.step) {
      values.push_back(d * 1'000'000);
    }
    return true;
  }
  const std::string name = list_name(args);
  list_file file;
  std::string reason;
  if (!system.open_list(system.context, args.list, file, reason)) {
    failure = "cannot open " + name + ": " + reason;
    return false;
  }
  list_parser parser(hop_value_most_microhertz, 6);
  const std::int64_t lowest = std::int64_t{lowest_desired_of(args.plan_board)} * 1'000'000;
  const auto on_line = [&](const list_line& line) {
    failure = fault_of(line, args.plan_board, lowest, 6);
    if (failure.empty() && line.kind == list_line::line_kind::skip) {
      return true;
    }
    if (failure.empty() && values.size() < hop_values_max) {
      values.push_back(line.value);
      return true;
    }
    if (failure.empty()) {
      failure = "more than " + hop_values_max_text() + " frequencies, the most --hop takes";
    }
    failure = name + ":" + std::to_string(line.number) + ": " + failure;
    return false;
  };
  char chunk[1 << 16];
  for (bool going = true; going;) {
    const std::ptrdiff_t n = system.read_list(system.context, file, chunk, sizeof chunk, reason);
    if (n < 0) {
      failure = "cannot read " + name + ": " + reason;
      break;
    }
    going = n == 0 ? (parser.finish(on_line), false)
                   : parser.feed({chunk, static_cast<std::size_t>(n)}, on_line);
  }
  system.close_list(system.context, file);
  if (failure.empty() && values.empty()) {
    failure = name + " has no frequencies";
  }
  return failure.empty();
}

// The hop table of the set: one divider for every value, the rows in the
// format asked for, or a message of why there is none; returns the exit
// status. Nothing goes to standard output unless the table is made.
int write_hop(const sweep_args& args, const sweep_system& system, const row_format& format,
              block_output& output, const std::vector<std::string_view>& command) {
  std::vector<std::int64_t> values;
  std::string failure;
  if (!hop_values(args, system, values, failure)) {
    report(system, failure);
    return 2;
  }
  const board& b = args.plan_board;
  // The search's ranges and limits; the limits alone at the board's r1.
  std::optional<search> s = search_of(args.searched, args.spurs);
  if (!s && (args.spurs.max_loop_spur || args.spurs.min_alias_offset_hz)) {
    s = search_of(search{b.r1, b.r1}, args.spurs);
  }
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const double settings = hop_settings_of(
      b, s ? s->r1_low : b.r1, s ? s->r1_high : b.r1, static_cast<double>(*low) / 1e6,
      static_cast<double>(*high) / 1e6, static_cast<double>(values.size()));
  tell_work(args, system, hop_work_note(settings));
  hop head{};
  std::vector<std::uint32_t> words(values.size());
  hop_status status = hop_status::refused;
  {
    // The table's search in parts, its progress in the settings weighed
    // (the walk's count: the parts skipped go by at once).
    terminal_progress progress(system, !args.quiet, static_cast<std::uint64_t>(settings), 0,
                               "settings");
    status = *hop_table_in_parts(b, s ? &*s : nullptr, values.data(), values.size(), head,
                                 words.data(), system.search_part_settings, [&](double weighed) {
                                   progress.tick(static_cast<std::uint64_t>(weighed), 0);
                                   return true;
                                 });
  }
  if (status != hop_status::made) {
    report(system, hop_failure_text(status, b, s ? &*s : nullptr, values));
    return 2;
  }
  if (args.format == sweep_format::c) {
    std::optional<hop_settling> settling;
    if (args.settle_hz) {
      settling = hop_settling{*args.spurs.loop_bw_hz, args.phase_margin_deg, *args.settle_hz};
    }
    std::string load_words;
    if (format.load) {
      // Only the DDS's registers change from word to word.
      const std::uint32_t once =
          c_once_registers(format.load->layout(), 1u << static_cast<int>(load_value::ftw));
      load_words = "\n" + format.load->c_types(args.name, once, head.r1, head.ndiv, 0);
      if (once + 1 != 1u << format.load->layout().registers.size()) {
        load_words += "static const struct " + args.name + "_load " + args.name + "_load[] = {\n";
        for (const std::uint32_t w : words) {
          char text[load_columns_max];
          load_words.append("  ");
          load_words.append(text, format.load->write_c_bytes(text, head.r1, head.ndiv, w, once));
          load_words.append(",\n");
        }
        load_words += "};\n";
      }
    }
    output.append(hop_c_table(command, args.name, head, values, words, settling,
                              args.plan_board.ddsclk_millihertz, load_words));
    return 0;
  }
  hop_row_options options;
  options.r1_column = args.r1_column;
  options.in_band = args.in_band;
  options.spurs = format.spurs ? &*format.spurs : nullptr;
  options.aliases = format.aliases ? &*format.aliases : nullptr;
  options.json = args.format == sweep_format::jsonl;
  if (args.settle_hz) {
    options.settling = hop_settling{*args.spurs.loop_bw_hz, args.phase_margin_deg, *args.settle_hz};
  }
  const hop_rows rows(b, head, options);
  // With a layout, every row's words before the first row is written: the
  // set is whole, and one divider holds for all of it.
  if (format.load) {
    std::uint64_t packed[layout_registers_max];
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string message = words_or_message(format.load->layout(), head.r1, head.ndiv,
                                                   words[i], values[i] / 1'000'000, packed);
      if (!message.empty()) {
        report(system, message);
        return 2;
      }
    }
  }
  if (args.format == sweep_format::hex) {
    output.append(format.start);
    for (std::size_t i = 0; i < values.size() && output.all_written(); ++i) {
      output.advance(
          format.load->write_hex(output.cursor(), args.hex_register, head.r1, head.ndiv, words[i]));
    }
    return 0;
  }
  if (!options.json) {
    std::string header = rows.header();
    if (format.load) {
      header.insert(header.size() - 1, format.load->header());
    }
    output.append(header);
  }
  load_columns::memo loaded;
  // A row's text, and the registers' words after it where asked.
  const auto with_words = [&](std::string row, std::uint32_t w) {
    if (!format.load) {
      return row;
    }
    char text[load_columns_max];
    const char* const end = format.load->write(text, head.r1, head.ndiv, w, loaded);
    row.resize(row.size() - (options.json ? 2 : 1)); // its newline, or its brace and newline
    return row.append(text, static_cast<std::size_t>(end - text));
  };
  // The model is a continuous loop's: it holds while the phase detector
  // runs well above the bandwidth, ten times or more. With one divider the
  // least word has the slowest detector: where it is fast enough, every
  // row's is, and no row need be weighed again.
  const double pfd_least = 10 * args.spurs.loop_bw_hz.value_or(0);
  const std::size_t slowest =
      static_cast<std::size_t>(std::min_element(words.begin(), words.end()) - words.begin());
  bool pfd_to_tell =
      args.settle_hz && rows.plan_of(values[slowest], words[slowest]).ddsout / head.r1 < pfd_least;
  for (std::size_t i = 0; i < values.size() && output.all_written(); ++i) {
    output.append(with_words(i == 0 ? rows.row(values[i], words[i], std::nullopt, std::nullopt)
                                    : rows.row(values[i], words[i], values[i - 1], words[i - 1]),
                             words[i]));
    if (pfd_to_tell) {
      const double pfd = rows.plan_of(values[i], words[i]).ddsout / head.r1;
      if (pfd < pfd_least) {
        pfd_to_tell = false; // once
        char text[fixed6_max];
        report(system, "note: the PFD of " + std::string(text, write_fixed6(text, pfd)) +
                           " Hz is less than ten times --loop-bw: the settling figures are a "
                           "continuous loop's, which it no longer is");
      }
    }
  }
  return 0;
}

// The file at path (name: as messages call it) whole into text, the
// reading stopped once it passes most bytes; or false with the message.
bool read_whole(const sweep_system& system, const std::string& path, const std::string& name,
                std::size_t most, std::string& text, std::string& failure) {
  list_file file;
  std::string reason;
  if (!system.open_list(system.context, path, file, reason)) {
    failure = "cannot open " + name + ": " + reason;
    return false;
  }
  char chunk[1 << 16];
  for (;;) {
    const std::ptrdiff_t n = system.read_list(system.context, file, chunk, sizeof chunk, reason);
    if (n < 0) {
      failure = "cannot read " + name + ": " + reason;
      break;
    }
    if (n == 0) {
      break;
    }
    text.append(chunk, static_cast<std::size_t>(n));
    if (text.size() > most) {
      break;
    }
  }
  system.close_list(system.context, file);
  return failure.empty();
}

// Fits the board's clock to the readings in args.list and writes it and
// the residuals; returns the exit status. Nothing goes to standard output
// unless every reading is good and the fit is taken.
int write_calibration(const sweep_args& args, const sweep_system& system, block_output& output) {
  const std::string name = list_name(args);
  // Readings are few: the file whole, up to 16 MiB.
  constexpr std::size_t text_max = std::size_t{1} << 24;
  std::string text, failure;
  if (!read_whole(system, args.list, name, text_max, text, failure)) {
    report(system, failure);
    return 2;
  }
  if (text.size() > text_max) {
    report(system, "cannot read " + name + ": more than 16 MiB of readings");
    return 2;
  }
  const calibration_readings readings = read_calibration(text, name, args.plan_board);
  if (!readings.error.empty()) {
    report(system, readings.error);
    return 2;
  }
  // Readings of searched plans are fitted against the same plans.
  const readings_planned rule(args.nearest ? plan_rule::nearest : plan_rule::ordinary,
                              search_of(args.searched, args.spurs));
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

// The layout's file whole (up to one byte past the most a layout takes,
// which the reader refuses), or false with the message.
bool read_layout_file(const sweep_args& args, const sweep_system& system, std::string& text,
                      std::string& failure) {
  const std::string name = args.layout == "-" ? "standard input" : quoted(args.layout);
  return read_whole(system, args.layout, name, layout_bytes_max, text, failure);
}

// The rule bounded by the layout: args.searched narrowed, or made.
std::string bound_by_layout(sweep_args& args) {
  // The outputs the run plans, where known before it starts: a band's,
  // the tones'; else any the board plans.
  std::int64_t low = lowest_desired_of(args.plan_board), high = 2147483647;
  if (args.action == sweep_action::band) {
    low = args.from;
    high = args.to;
  } else if (args.action == sweep_action::tones) {
    low = args.tones.base_microhertz / 1'000'000;
    high = (args.tones.base_microhertz + args.tones.step_microhertz * (args.tones.count - 1)) /
               1'000'000 +
           1;
  }
  layout_bound bound = bound_by_layout(args.plan_board, *args.registers, args.searched,
                                       args.nearest || args.hop, low, high);
  args.searched = bound.searched;
  return bound.error;
}

// A band's plans by the ordinary rule that cannot be written, known before
// the first row: its divider grows with the desired value, so its least
// and its most are the band's first and last rows'. The message, or "".
std::string ordinary_band_misfit(const sweep_args& args) {
  const planner board_planner = planner_for(args.plan_board);
  const std::int64_t top = args.from + (std::int64_t{args.to} - args.from) / args.step * args.step;
  for (const std::int64_t desired : {std::int64_t{args.from}, top}) {
    const plan p = *board_planner.plan_of(static_cast<std::int32_t>(desired));
    std::uint64_t words[layout_registers_max];
    std::string message =
        words_or_message(*args.registers, args.plan_board.r1, p.ndiv, p.ftw, desired, words);
    if (!message.empty()) {
      return message;
    }
  }
  return {};
}

// The register --format hex writes, into args.hex_register: --register's,
// or the one that holds ftw. The fault, or "".
std::string hex_register_of(sweep_args& args) {
  const std::vector<layout_register>& registers = args.registers->registers;
  std::string names, holding;
  std::size_t holders = 0;
  for (std::size_t i = 0; i < registers.size(); ++i) {
    names += (i == 0 ? "" : ", ") + registers[i].name;
    if (!args.register_name.empty() && registers[i].name == args.register_name) {
      args.hex_register = i;
      return {};
    }
    if (registers[i].holds(load_value::ftw)) {
      holding += (holders++ == 0 ? "" : ", ") + registers[i].name;
      args.hex_register = i;
    }
  }
  if (!args.register_name.empty()) {
    return "--register " + quoted(args.register_name) + " is not a register of the layout (" +
           names + ")";
  }
  if (holders == 1) {
    return {};
  }
  return holders == 0 ? "no register of the layout holds ftw: name the one --format hex writes "
                        "with --register (" +
                            names + ")"
                      : "several registers of the layout hold ftw (" + holding +
                            "): name the one --format hex writes with --register";
}

// Reads --layout into args.registers and bounds the rule by it; the
// message of why the run cannot start, or "".
std::string take_layout(sweep_args& args, const sweep_system& system) {
  std::string text, failure;
  if (!read_layout_file(args, system, text, failure)) {
    return failure;
  }
  const std::string name = args.layout == "-" ? "standard input" : quoted(args.layout);
  layout_reading reading = read_layout(text);
  if (!reading.layout) {
    return name + ": " + reading.error;
  }
  args.registers = std::move(reading.layout);
  if (args.format == sweep_format::hex) {
    failure = hex_register_of(args);
    if (!failure.empty()) {
      return failure;
    }
  }
  failure = bound_by_layout(args);
  if (failure.empty() && args.action == sweep_action::band && !args.nearest && !args.hop &&
      !args.searched) {
    failure = ordinary_band_misfit(args);
  }
  return failure;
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
int write_sweep(sweep_args args, const sweep_system& system,
                const std::vector<std::string_view>& command) {
  if (!args.layout.empty()) {
    const std::string failure = take_layout(args, system);
    if (!failure.empty()) {
      report(system, failure);
      return 2;
    }
  }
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
  if (args.hop) {
    status = write_hop(args, system, format, block, command);
  } else if (args.action == sweep_action::calibrate) {
    status = write_calibration(args, system, block);
  } else if (args.action == sweep_action::list) {
    status = write_list(args, system, format, {system, block});
  } else {
    block.append(format.start);
    write_band_rows(args, system, block, format);
    if (!format.misfits->any()) {
      block.append(format.end);
    } else {
      // A row that could not be written ends the table, the rows before
      // it out before the message.
      block.flush();
      report(system, format.misfits->text(*args.registers));
      status = 2;
    }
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
  case sweep_action::tones:
  case sweep_action::calibrate:
    return write_sweep(parsed, system, command);
  }
  return finish_output(system, written, 0);
}

} // namespace synthplan
