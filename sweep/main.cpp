// synthplan-sweep: the plan of every desired frequency in a band or a list,
// as CSV or as a C table on standard output. This file is the operating
// system's side of it: files, standard streams, the terminal and the clock.
#include <fcntl.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/stdio_sink.hpp"
#include "sweep/run.hpp"

#ifndef O_BINARY
#define O_BINARY 0 // only Windows tells text files from binary ones
#endif

namespace {

using synthplan::list_file;

// A stream the rows go to. A write goes out whole or fails; after a failed
// write to a regular file the file is cut back to its last whole write, which
// the sweep always ends at a line's end, so no row is left cut off.
struct row_file {
  std::FILE* stream = nullptr;
  bool cut_back = false;   // a regular file, which can be cut
  std::int64_t start = 0;  // its offset before the first write
  std::uint64_t whole = 0; // bytes of the writes that went out whole
  bool failed = false;
};

void prepare(row_file& file, std::FILE* stream) {
  file.stream = stream;
#ifndef _WIN32
  const int fd = fileno(stream);
  struct stat status = {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    const int flags = fcntl(fd, F_GETFL);
    const off_t offset =
        flags >= 0 && (flags & O_APPEND) != 0 ? status.st_size : lseek(fd, 0, SEEK_CUR);
    file.cut_back = offset >= 0;
    file.start = offset;
  }
#endif
}

bool write_rows(void* context, std::string_view text) {
  auto& file = *static_cast<row_file*>(context);
  if (!file.failed && std::fwrite(text.data(), 1, text.size(), file.stream) == text.size()) {
    file.whole += text.size();
    return true;
  }
  if (!file.failed && file.cut_back) {
#ifndef _WIN32
    // A short write leaves part of it in the file.
    if (ftruncate(fileno(file.stream), static_cast<off_t>(file.start + file.whole)) != 0) {
      file.cut_back = false;
    }
#endif
  }
  file.failed = true;
  return false;
}

// What the run works with: standard output, or the --output file.
struct sweep_state {
  row_file standard_output;
  row_file output;
  std::string output_path;
  std::string temporary_path;
  row_file* current = &standard_output;
};

bool flush_out(void* context) {
  auto& state = *static_cast<sweep_state*>(context);
  row_file& file = *state.current;
  return !file.failed && std::fflush(file.stream) == 0 && !std::ferror(file.stream);
}

bool open_output(void* context, const std::string& path, synthplan::sink& out,
                 std::string& reason) {
  auto& state = *static_cast<sweep_state*>(context);
  // Beside the file, so that the rename at the end stays on its file system.
  std::string temporary = path + ".XXXXXX";
#ifdef _WIN32
  // In text mode, as standard output is: the same lines either way.
  const int fd = _mktemp_s(&temporary[0], temporary.size() + 1) == 0
                     ? open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666)
                     : -1;
  std::FILE* stream = fd >= 0 ? fdopen(fd, "w") : nullptr;
#else
  const int fd = mkstemp(&temporary[0]);
  std::FILE* stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
#endif
  if (stream == nullptr) {
    reason = std::strerror(errno);
    if (fd >= 0) {
      close(fd);
      std::remove(temporary.c_str());
    }
    return false;
  }
#ifndef _WIN32
  // mkstemp's file is its owner's alone; the table gets what any new file
  // would.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
#endif
  state.output.stream = stream;
  state.output_path = path;
  state.temporary_path = temporary;
  state.current = &state.output;
  out = {&state.output, write_rows};
  return true;
}

bool close_output(void* context, bool keep, std::string& reason) {
  auto& state = *static_cast<sweep_state*>(context);
  const bool closed = std::fclose(state.output.stream) == 0;
  state.current = &state.standard_output;
  if (keep && closed) {
#ifdef _WIN32
    std::remove(state.output_path.c_str()); // Windows renames onto no file
#endif
    if (std::rename(state.temporary_path.c_str(), state.output_path.c_str()) == 0) {
      return true;
    }
    reason = std::strerror(errno);
  } else if (keep) {
    reason = std::strerror(errno);
  }
  std::remove(state.temporary_path.c_str());
  return false;
}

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
  // Pipes, terminals and sockets wait for their writer; files and devices
  // such as /dev/zero answer at once.
  file.may_wait = !known || S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) ||
#ifdef S_ISSOCK
                  S_ISSOCK(status.st_mode) ||
#endif
                  false;
  return true;
}

std::ptrdiff_t read_list(void*, const list_file& file, char* into, std::size_t room,
                         std::string& reason) {
  for (;;) {
    const auto n = read(static_cast<int>(file.handle), into, static_cast<unsigned>(room));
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

// The CPUs the process may run on, as its affinity mask says.
unsigned cpu_count() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  return 1;
}

synthplan::progress_meter::clock::time_point now(void*) {
  return synthplan::progress_meter::clock::now();
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The sweep gathers its own blocks, and a write must reach the file whole
  // or fail whole, so standard output holds nothing back.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  sweep_state state;
  prepare(state.standard_output, stdout);
  synthplan::sweep_system system;
  system.context = &state;
  system.out = {&state.standard_output, write_rows};
  system.err = synthplan::stderr_sink();
  system.flush_out = flush_out;
  system.open_list = open_list;
  system.read_list = read_list;
  system.close_list = close_list;
  system.open_output = open_output;
  system.close_output = close_output;
  system.cpu_count = cpu_count();
  system.err_is_terminal = isatty(STDERR_FILENO) == 1;
  system.now = now;
  return synthplan::run_sweep(args, system);
}
