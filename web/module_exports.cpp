// The page's WebAssembly module: synthplan's own plan, six-decimal text,
// command run and sweep, compiled from the library's, the command's and the
// sweep's sources, so the page shows the digits and writes the tables that
// the commands and the firmware do.
//
// The module keeps no state between calls, and imports only the WASI
// stream calls that libc++ makes when it aborts (page.js answers them). The
// page takes its buffers from web_alloc and frees them, and the text the
// module writes for it, with web_free.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <synthplan/plan.h>
#include <synthplan/plan.hpp>

#include "cli/parse_desired.hpp"
#include "cli/run.hpp"
#include "sweep/run.hpp"
#include "sweep/sweep_args.hpp"

// The page reads struct synthplan_plan and struct synthplan_board through a
// DataView at these offsets (page.js, its function plan and board's fields);
// they hold for any C ABI with 8-byte aligned 64-bit fields, as wasm32 has.
static_assert(offsetof(synthplan_plan, desired) == 0 && offsetof(synthplan_plan, ftwbase) == 8 &&
                  offsetof(synthplan_plan, ftwwant) == 16 &&
                  offsetof(synthplan_plan, ftwscaled) == 24 &&
                  offsetof(synthplan_plan, ndiv) == 32 && offsetof(synthplan_plan, ftw) == 40 &&
                  offsetof(synthplan_plan, ddsout) == 48 &&
                  offsetof(synthplan_plan, pllout) == 56 && sizeof(synthplan_plan) == 64,
              "the page's view of the plan record");
static_assert(offsetof(synthplan::board, ddsclk_mhz) == 0 &&
                  offsetof(synthplan::board, ddsbase) == 8 &&
                  offsetof(synthplan::board, r1) == 12 &&
                  offsetof(synthplan::board, ddscenter) == 16 &&
                  offsetof(synthplan::board, ddsbw) == 20 && sizeof(synthplan::board) == 24,
              "the page's view of the board");

namespace {

// Text that the module hands the page: bytes from malloc, which the page
// reads and then gives to web_free.
struct web_text {
  char* data;
  std::uint32_t size;
};
static_assert(sizeof(web_text) == 8, "the page reads a web_text as two 32-bit words");

// A sink's stream: text gathered in a buffer that grows. A write that finds
// no memory fails, as a full disk fails the commands' writes.
struct growing_text {
  char* data = nullptr;
  std::size_t size = 0;
  std::size_t room = 0;

  // The text, handed over to the page (which frees it).
  web_text release() {
    const web_text text{data, static_cast<std::uint32_t>(size)};
    data = nullptr;
    size = room = 0;
    return text;
  }
  ~growing_text() { std::free(data); }
};

bool append(void* stream, std::string_view text) {
  auto* buffer = static_cast<growing_text*>(stream);
  if (text.size() > buffer->room - buffer->size) {
    const std::size_t room = std::max(buffer->size + text.size(), 2 * buffer->room + 256);
    char* grown = static_cast<char*>(std::realloc(buffer->data, room));
    if (grown == nullptr) {
      return false;
    }
    buffer->data = grown;
    buffer->room = room;
  }
  if (!text.empty()) {
    std::memcpy(buffer->data + buffer->size, text.data(), text.size());
  }
  buffer->size += text.size();
  return true;
}

std::optional<std::string_view> argument_of(const char* argument, std::uint32_t size,
                                            std::int32_t given) {
  if (given == 0) {
    return std::nullopt;
  }
  return std::string_view{argument, size};
}

// Arguments laid out one after another, each ended by a NUL.
std::vector<std::string_view> arguments_of(const char* text, std::uint32_t size) {
  std::vector<std::string_view> args;
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\0') {
      args.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  return args;
}

// The sweep's system in the page: the list is the text given as standard
// input; there are no files, terminal or clock.
struct page_system {
  std::string_view input;
  growing_text out, err;
};

synthplan::sweep_system system_of(page_system& page) {
  synthplan::sweep_system system;
  system.context = &page;
  system.out = {&page.out, append};
  system.err = {&page.err, append};
  system.flush_out = [](void*) { return true; };
  system.open_list = [](void*, const std::string& name, synthplan::list_file& file,
                        std::string& reason) {
    if (name != "-") {
      reason = "the page reads its list only";
      return false;
    }
    file.handle = 0;
    return true;
  };
  system.read_list = [](void* context, const synthplan::list_file&, char* into, std::size_t room,
                        std::string&) -> std::ptrdiff_t {
    std::string_view& input = static_cast<page_system*>(context)->input;
    const std::size_t n = std::min(room, input.size());
    std::memcpy(into, input.data(), n);
    input.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
  };
  system.close_list = [](void*, const synthplan::list_file&) {};
  system.open_output = [](void*, const std::string&, synthplan::sink&, std::string& reason) {
    reason = "the page writes to its links only";
    return false;
  };
  system.close_output = [](void*, bool, std::string&) { return true; };
  system.now = [](void*) { return synthplan::progress_meter::clock::time_point{}; };
  return system;
}

const synthplan::board& board_or_nominal(const synthplan::board* b) {
  return b != nullptr ? *b : synthplan::nominal_board;
}

// What the plans of one pixel column of the page's plot span.
struct error_column {
  double in_low, in_high;   // pllout - desired of the plans whose ddsout is in the band
  double out_low, out_high; // and of those outside it
  std::int32_t in_count, out_count;
  std::int32_t ndiv_first, ndiv_last; // of the column's first and last plan
};
static_assert(sizeof(error_column) == 48 && offsetof(error_column, in_count) == 32,
              "the page reads an error_column at these offsets");

} // namespace

extern "C" {

void* web_alloc(std::uint32_t size) { return std::malloc(size); }
void web_free(void* data) { std::free(data); }

// The board that synthplan-sweep's board options give (--clock, --ppb, --r1,
// --base, --center, --bw, each followed by its value; the arguments one
// after another, each ended by a NUL) into *out: 1, or 0 with the sweep's
// message in *error.
std::int32_t web_board(const char* options, std::uint32_t size, synthplan::board* out,
                       web_text* error) {
  std::vector<std::string_view> args = arguments_of(options, size);
  args.push_back("--list");
  args.push_back("-");
  const synthplan::sweep_args parsed = synthplan::parse_sweep_args(args);
  if (parsed.action != synthplan::sweep_action::list) {
    growing_text text;
    append(&text,
           parsed.action == synthplan::sweep_action::error ? parsed.error : "not a board option\n");
    *error = text.release();
    return 0;
  }
  *out = parsed.plan_board;
  return 1;
}

// synthplan with one argument of size bytes (given != 0), or with none, for
// board (null: the nominal board): its standard output into *out and its
// standard error into *err. Returns the command's exit status.
std::int32_t web_run(const char* argument, std::uint32_t size, std::int32_t given,
                     const synthplan::board* board, web_text* out, web_text* err) {
  growing_text out_text, err_text;
  const int status = synthplan::run(argument_of(argument, size, given), board_or_nominal(board),
                                    {&out_text, append}, {&err_text, append});
  *out = out_text.release();
  *err = err_text.release();
  return status;
}

// The desired frequency that the command plans for an argument of size
// bytes (given != 0), or for none.
std::int32_t web_desired(const char* argument, std::uint32_t size, std::int32_t given) {
  return given != 0 ? synthplan::parse_desired({argument, size}) : synthplan::default_desired;
}

// synthplan-sweep with its arguments (one after another, each ended by a
// NUL) and input as its standard input: its standard output into *out and
// its standard error into *err. Returns its exit status.
std::int32_t web_sweep(const char* args, std::uint32_t args_size, const char* input,
                       std::uint32_t input_size, web_text* out, web_text* err) {
  page_system page;
  page.input = {input, input_size};
  const int status = synthplan::run_sweep(arguments_of(args, args_size), system_of(page));
  *out = page.out.release();
  *err = page.err.release();
  return status;
}

// The plan for desired on board (null: the nominal board) into *out, and
// whether it is in the board's band: 1 in band, 0 outside, -1 for no plan.
std::int32_t web_plan(const synthplan::board* board, std::int32_t desired, synthplan_plan* out) {
  const synthplan::board& b = board_or_nominal(board);
  const std::optional<synthplan::plan> p = synthplan::make_plan(b, desired);
  if (!p) {
    return -1;
  }
  *out = {p->desired, p->ftwbase, p->ftwwant, p->ftwscaled, p->ndiv, p->ftw, p->ddsout, p->pllout};
  return synthplan::in_band(b, *p) ? 1 : 0;
}

// Every whole-hertz plan from first to last on board (null: the nominal
// board), gathered into count columns of equal width, column i taking the
// frequencies from first + i * width up to the next column's.
void web_error_columns(const synthplan::board* board, std::int32_t first, std::int32_t last,
                       std::int32_t count, error_column* columns) {
  const synthplan::board& b = board_or_nominal(board);
  const std::int64_t span = std::int64_t{last} - first + 1;
  for (std::int32_t i = 0; i < count; ++i) {
    error_column& column = columns[i];
    column = {0, 0, 0, 0, 0, 0, 0, 0};
    const std::int64_t from = first + span * i / count;
    const std::int64_t to = first + span * (i + 1) / count; // not included
    for (std::int64_t desired = from; desired < to; ++desired) {
      const std::optional<synthplan::plan> p =
          synthplan::make_plan(b, static_cast<std::int32_t>(desired));
      if (!p) {
        continue;
      }
      const double error = p->pllout - p->desired;
      const bool inside = synthplan::in_band(b, *p);
      double& low = inside ? column.in_low : column.out_low;
      double& high = inside ? column.in_high : column.out_high;
      std::int32_t& seen = inside ? column.in_count : column.out_count;
      if (seen == 0 || error < low) {
        low = error;
      }
      if (seen == 0 || error > high) {
        high = error;
      }
      ++seen;
      if (column.in_count + column.out_count == 1) {
        column.ndiv_first = p->ndiv;
      }
      column.ndiv_last = p->ndiv;
    }
  }
}

} // extern "C"
