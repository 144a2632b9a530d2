// synthplan-sweep: the plan of every desired frequency in a band or a list,
// as CSV or as a C table on standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan.hpp"
#include "sweep/c_table.hpp"
#include "sweep/csv_row.hpp"
#include "sweep/list_parser.hpp"
#include "sweep/progress.hpp"
#include "sweep/sweep_args.hpp"

#ifndef O_BINARY
#define O_BINARY 0 // only Windows tells text files from binary ones
#endif

namespace {

using synthplan::plan;
using synthplan::sweep_args;

constexpr std::string_view help =
    "Plans every desired PLL output from FROM to TO hertz, both included, STEP\n"
    "hertz apart (default 1), or each one in a list, and writes one row per plan:\n"
    "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz\n"
    "FROM is at least 462813, TO at most 2147483647.\n"
    "\n"
    "  --list FILE     plan the frequencies in FILE, one per line, in its order;\n"
    "                  - is standard input; blank lines and # comments are skipped\n"
    "  --format csv|c  write CSV rows (the default) or a C99 header with a table\n"
    "                  of desired_hz, ndiv and ftw\n"
    "  --quiet         no progress line on a terminal\n"
    "  --help          write this help and exit\n"
    "  --version       write the version and exit\n";

bool put(std::string_view text, std::FILE* stream) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// Rows are gathered in one block and written a block at a time, so the
// memory stays the same however long the sweep.
class block_output {
public:
  static constexpr std::size_t size = 1 << 17;
  static constexpr std::size_t row_room = synthplan::csv_row_max;

  // Where the next row goes; it has room for row_room characters.
  char* cursor() const { return out_; }

  // Takes the text up to end, and writes the block once it is nearly full.
  void advance(char* end) {
    out_ = end;
    if (out_ >= flush_at_) {
      flush();
    }
  }

  void append(std::string_view text) {
    for (std::size_t done = 0; done < text.size();) {
      const std::size_t part =
          std::min(text.size() - done, static_cast<std::size_t>(block_ + size - out_));
      std::memcpy(out_, text.data() + done, part);
      done += part;
      advance(out_ + part);
      if (out_ == block_ + size) {
        flush();
      }
    }
  }

  // Writes what is gathered; false once any write has failed.
  bool flush() {
    written_ = written_ && put({block_, static_cast<std::size_t>(out_ - block_)}, stdout);
    out_ = block_;
    return written_;
  }

  bool written() const { return written_; }

  // Drops what is gathered and not yet written.
  void discard() { out_ = block_; }

private:
  char block_[size];
  char* out_ = block_;
  char* const flush_at_ = block_ + size - row_room;
  bool written_ = true;
};

// The progress line on standard error, when it is a terminal.
class terminal_progress {
public:
  terminal_progress(bool wanted, std::uint64_t total_rows, std::uint64_t total_bytes)
      : on_(wanted && isatty(STDERR_FILENO) == 1),
        meter_(synthplan::progress_meter::clock::now(), total_rows, total_bytes) {}

  void tick(std::uint64_t rows, std::uint64_t bytes) {
    if (on_) {
      put(meter_.update(synthplan::progress_meter::clock::now(), rows, bytes), stderr);
    }
  }

  ~terminal_progress() {
    if (on_) {
      put(meter_.clear(), stderr);
    }
  }

  terminal_progress(const terminal_progress&) = delete;
  terminal_progress& operator=(const terminal_progress&) = delete;

private:
  bool on_;
  synthplan::progress_meter meter_;
};

// How often, in rows, the clock is read for the progress line.
constexpr std::uint64_t rows_per_tick = 1 << 16;

// Writes the rows in the chosen format: the header, then a row per plan.
struct row_format {
  char* (*row)(char*, const plan&);
  std::string start;
  std::string_view end;
};

row_format format_of(const sweep_args& a, const std::vector<std::string_view>& command) {
  if (a.format == synthplan::sweep_format::c) {
    return {synthplan::write_c_row, synthplan::c_table_start(command), synthplan::c_table_end};
  }
  return {synthplan::write_csv_row, std::string(synthplan::csv_header), {}};
}

template <char* (*Row)(char*, const plan&)>
void write_band(const sweep_args& a, block_output& output) {
  const std::uint64_t total =
      static_cast<std::uint64_t>((std::int64_t{a.to} - a.from) / a.step) + 1;
  terminal_progress progress(!a.quiet, total, 0);
  std::uint64_t rows = 0;
  // Each plan is made a row ahead: its long chain of dependent steps (a
  // division, then the doubles) then runs while the row before is written.
  plan next = *synthplan::make_plan(a.from);
  for (std::int64_t desired = a.from; desired <= a.to; desired += a.step) {
    const plan current = next;
    if (desired + a.step <= a.to) {
      next = *synthplan::make_plan(static_cast<std::int32_t>(desired + a.step));
    }
    output.advance(Row(output.cursor(), current));
    if (++rows % rows_per_tick == 0) {
      if (!output.written()) {
        return;
      }
      progress.tick(rows, 0);
    }
  }
}

// The line as a message shows it, in quotes: printable characters as they
// are, the rest escaped, so a terminal shows it safely.
std::string quoted(const synthplan::list_line& line) {
  std::string text = "\"";
  for (const char c : line.shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\r') {
      text += "\\r";
    } else if (byte < 0x20 || byte >= 0x7f) {
      constexpr char hex[] = "0123456789abcdef";
      text += "\\x";
      text += hex[byte >> 4];
      text += hex[byte & 15];
    } else {
      text += c;
    }
  }
  text += line.shortened ? "\"..." : "\"";
  return text;
}

// Plans each line of the list; returns the exit status.
int write_list(const sweep_args& a, const row_format& format, block_output& output) {
  const bool standard_input = a.list == "-";
  const std::string name = standard_input ? "standard input" : a.list;
  const int fd = standard_input ? STDIN_FILENO : open(a.list.c_str(), O_RDONLY | O_BINARY);
  if (fd < 0) {
    const int error = errno;
    put("synthplan-sweep: cannot open " + name + ": " + std::strerror(error) + "\n", stderr);
    return 2;
  }
  struct stat file = {};
  const bool known = fstat(fd, &file) == 0;
  if (known && S_ISDIR(file.st_mode)) {
    put("synthplan-sweep: cannot open " + name + ": " + std::strerror(EISDIR) + "\n", stderr);
    close(fd);
    return 2;
  }
  const bool sized = known && S_ISREG(file.st_mode) && file.st_size > 0;
  terminal_progress progress(!a.quiet, 0, sized ? static_cast<std::uint64_t>(file.st_size) : 0);

  output.append(format.start);
  synthplan::list_parser parser;
  std::uint64_t rows = 0, bytes = 0;
  std::string failure;
  const auto on_line = [&](const synthplan::list_line& line) {
    static_assert(synthplan::lowest_desired == 462'813, "the message names the lowest frequency");
    const std::string where = "synthplan-sweep: " + name + ":" + std::to_string(line.number) + ": ";
    switch (line.what) {
    case synthplan::list_line::kind::skip:
      return true;
    case synthplan::list_line::kind::bad:
      failure = where + "not plain decimal digits: " + quoted(line) + "\n";
      return false;
    case synthplan::list_line::kind::value:
      break;
    }
    if (line.value < synthplan::lowest_desired) {
      failure = where + "no plan exists below 462813 Hz: " + quoted(line) + "\n";
      return false;
    }
    if (line.value > std::numeric_limits<std::int32_t>::max()) {
      failure = where + "above 2147483647 Hz: " + quoted(line) + "\n";
      return false;
    }
    output.advance(
        format.row(output.cursor(), *synthplan::make_plan(static_cast<std::int32_t>(line.value))));
    if (++rows % rows_per_tick == 0) {
      progress.tick(rows, bytes);
    }
    return output.written();
  };

  char chunk[1 << 16];
  bool going = true;
  while (going) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      const int error = errno;
      failure = "synthplan-sweep: cannot read " + name + ": " + std::strerror(error) + "\n";
      break;
    }
    if (n == 0) {
      parser.finish(on_line);
      break;
    }
    bytes += static_cast<std::uint64_t>(n);
    going = parser.feed({chunk, static_cast<std::size_t>(n)}, on_line);
    progress.tick(rows, bytes); // a slow pipe shows progress between rows too
  }
  if (!standard_input) {
    close(fd);
  }
  if (!failure.empty()) {
    // The rows before the bad line stand; the table is not closed.
    output.flush();
    put(failure, stderr);
    return 2;
  }
  if (rows == 0 && !format.end.empty()) {
    output.discard();
    put("synthplan-sweep: " + name + " has no frequencies, and a C table cannot be empty\n",
        stderr);
    return 2;
  }
  output.append(format.end);
  return 0;
}

// The rows of a band or a list; returns the exit status.
int write_sweep(const sweep_args& a, const std::vector<std::string_view>& command) {
  block_output output;
  const row_format format = format_of(a, command);
  int status = 0;
  if (a.what == sweep_args::action::list) {
    status = write_list(a, format, output);
  } else {
    output.append(format.start);
    if (a.format == synthplan::sweep_format::c) {
      write_band<synthplan::write_c_row>(a, output);
    } else {
      write_band<synthplan::write_csv_row>(a, output);
    }
    output.append(format.end);
  }
  // A full disk or a closed pipe may show only when the last block goes out.
  if (!output.flush() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    put("synthplan-sweep: cannot write to standard output\n", stderr);
    return 1;
  }
  return status;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The command as a C table names it: by its name, not the path it ran from.
  std::vector<std::string_view> command = {"synthplan-sweep"};
  command.insert(command.end(), args.begin(), args.end());
  const sweep_args a = synthplan::parse_sweep_args(args);
  bool written = true;
  switch (a.what) {
  case sweep_args::action::error:
    put(a.error, stderr);
    put(synthplan::sweep_usage, stderr);
    return 2;
  case sweep_args::action::help:
    written = put(synthplan::sweep_usage, stdout) && put(help, stdout);
    break;
  case sweep_args::action::version:
    written = put("synthplan-sweep " SYNTHPLAN_VERSION "\n", stdout);
    break;
  case sweep_args::action::band:
  case sweep_args::action::list:
    return write_sweep(a, command);
  }
  if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    put("synthplan-sweep: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}
