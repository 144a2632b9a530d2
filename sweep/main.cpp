// synthplan-sweep: the plan of every desired frequency in a band or a list,
// as CSV or as a C table on standard output. This file is the operating
// system's side of it: files, standard streams, the terminal and the clock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/stdio_sink.hpp"
#include "sweep/run.hpp"

#ifndef O_BINARY
#define O_BINARY 0 // only Windows tells text files from binary ones
#endif

namespace {

using synthplan::list_file;

bool flush_out(void*) { return synthplan::flush_stdout(); }

bool open_list(void*, const std::string& name, list_file& file, std::string& reason) {
  const bool standard_input = name == "-";
  const int fd = standard_input ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_BINARY);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat status = {};
  const bool known = fstat(fd, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    reason = std::strerror(EISDIR);
    if (!standard_input) {
      close(fd);
    }
    return false;
  }
  file.handle = fd;
  file.size = known && S_ISREG(status.st_mode) && status.st_size > 0
                  ? static_cast<std::uint64_t>(status.st_size)
                  : 0;
  return true;
}

std::ptrdiff_t read_list(void*, const list_file& file, char* into, std::size_t room,
                         std::string& reason) {
  for (;;) {
    const ssize_t n = read(static_cast<int>(file.handle), into, room);
    if (n >= 0 || errno != EINTR) {
      if (n < 0) {
        reason = std::strerror(errno);
      }
      return n;
    }
  }
}

void close_list(void*, const list_file& file) {
  if (file.handle != STDIN_FILENO) {
    close(static_cast<int>(file.handle));
  }
}

synthplan::progress_meter::clock::time_point now(void*) {
  return synthplan::progress_meter::clock::now();
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  synthplan::sweep_system system;
  system.out = synthplan::stdout_sink();
  system.err = synthplan::stderr_sink();
  system.flush_out = flush_out;
  system.open_list = open_list;
  system.read_list = read_list;
  system.close_list = close_list;
  system.err_is_terminal = isatty(STDERR_FILENO) == 1;
  system.now = now;
  return synthplan::run_sweep(args, system);
}
