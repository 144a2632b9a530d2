// synthplan-sweep FROM TO [STEP]: the plan of every desired frequency in a
// band, as CSV on standard output.
#include <cstdio>
#include <string_view>
#include <vector>

#include "plan/plan.hpp"
#include "sweep/csv_row.hpp"
#include "sweep/sweep_args.hpp"

namespace {

constexpr std::string_view help =
    "Plans every desired PLL output from FROM to TO hertz, both included, STEP\n"
    "hertz apart (default 1), and writes one CSV row per plan:\n"
    "desired_hz,ndiv,ftw,ddsout_hz,pllout_hz,error_hz\n"
    "FROM is at least 462813, TO at most 2147483647.\n";

bool put(std::string_view text, std::FILE* stream) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// Rows are gathered in one block and written a block at a time, so the
// memory stays the same however long the band.
constexpr std::size_t block_size = 1 << 17;

bool write_sweep(const synthplan::sweep_args& a) {
  char block[block_size];
  char* const start = block;
  char* const flush_at = start + block_size - synthplan::csv_row_max;
  char* out = start;
  if (!put(synthplan::csv_header, stdout)) {
    return false;
  }
  for (std::int64_t desired = a.from; desired <= a.to; desired += a.step) {
    out = synthplan::write_csv_row(out, *synthplan::make_plan(static_cast<std::int32_t>(desired)));
    if (out >= flush_at) {
      if (!put({start, static_cast<std::size_t>(out - start)}, stdout)) {
        return false;
      }
      out = start;
    }
  }
  return put({start, static_cast<std::size_t>(out - start)}, stdout);
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const synthplan::sweep_args a = synthplan::parse_sweep_args(args);
  bool written = true;
  switch (a.what) {
  case synthplan::sweep_args::action::error:
    put(a.error, stderr);
    put(synthplan::sweep_usage, stderr);
    return 2;
  case synthplan::sweep_args::action::help:
    written = put(synthplan::sweep_usage, stdout) && put(help, stdout);
    break;
  case synthplan::sweep_args::action::sweep:
    written = write_sweep(a);
    break;
  }
  // A full disk or a closed pipe may show only when the last block goes out.
  if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    put("synthplan-sweep: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}
